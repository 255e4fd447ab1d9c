/*
 * These tests hand decoded single-effect dumps to the adoption and check what it settles: the
 * edited sound and its place, the undo history, the modified flag, the live metadata, the read it
 * closes and the actions that were waiting. The fixture joins real lanes, replies, start-up read,
 * selection and baseline to separate fake hosts, so a check shows through which host an effect
 * arrived. Where a case needs a read or load, it is put in flight before adopt, which passes on
 * the token the lane holds at that moment. Follow-up work that was put off runs only when the test
 * advances the queue.
 */
#include "editor/session/reading/CurrentEditBufferAdoption.h"

#include "FakeReadingHost.h"
#include "QuietReadSetup.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/ReplyBaseline.h"
#include "editor/session/reading/StartupRead.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

// The mix sits at index 0 of the type 1 parameters, the place where the lock test expects a kept
// value to appear. Two sounds differ if their name, mix or algorithm differs, which is how the
// tests make "the same" and "another" sound.
PCMEffect sound(const std::string& name, uint16_t mix = 7, uint8_t algorithm = 1)
{
    PCMEffect effect;
    effect.name = name;
    effect.algorithmID = algorithm;
    effect.type1Parameters.resize(4);
    effect.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(mix);
    return effect;
}

// Bank and program 127 mark the dump as the Current Edit Buffer. The message number is the same
// 0x02 that storedProgram uses, so the place alone tells the two apart.
PCMSingleEffectDump bufferOf(const PCMEffect& effect, PCMProductID product = pcm91, uint8_t deviceID = 0)
{
    return {{product, deviceID, 0x02}, 127, 127, effect};
}

// A real bank and program make this a stored program, which the adoption must not take for the
// device's present buffer.
PCMSingleEffectDump storedProgram(const PCMEffect& effect, uint8_t bank = 2, uint8_t program = 3)
{
    return {{pcm91, 0, 0x02}, bank, program, effect};
}

const PCMLibraryPreset p34{3, 4, "Big Hall", "Halls"};
// Bank 9 is a register bank in these tests: adopting from it sets the confirmed register and
// leaves no factory base.
const PCMLibraryPreset r02{9, 2, "Mine", "Hall"};
const PCMLibraryPreset p07{0, 7, "Hall", "Halls"};
const PCMLibraryPreset deepBlue = *PCMLibraryPreset::builtInFactoryPreset(0, 0); // the one of its name

// Every collaborator has its own fake host. Declaration order is construction order: replies needs
// startup, baseline needs both, and adoption needs them all, so a member moved up would be used
// before it exists.
struct Fixture : QuietReadSetup {
    FakeReadingHost startupEditor{context};
    StartupRead startup{context, startupEditor, startupEditor, reads, quiescence, ingress};
    FakeReadingHost repliesEditor{context};
    CurrentEditBufferReplies replies{context, repliesEditor, repliesEditor, reads, generations, startup};
    FakeLinkHost selectionEditor;
    ProgramSelection selection{context, selectionEditor, selectionEditor, ingress};
    FakeReadingHost baselineEditor{context};
    ReplyBaseline baseline{context, baselineEditor, startup, replies};
    FakeReadingHost editor{context};
    CurrentEditBufferAdoption adoption{
        context, editor, editor, {replies, reads, startup, generations, selection, ingress, baseline}};
    // This is Read PCM's token; startupReadInFlight replaces it with the one the start-up read
    // armed itself.
    UUID token = context.makeToken();

    // A read is in flight until a reply's adoption says otherwise.
    Fixture() { editor.reading = true; }

    // Read PCM waits for the buffer.
    void readInFlight() { reads.setToken(token); }
    // The start-up read waits for the buffer.
    void startupReadInFlight()
    {
        // Readiness only schedules the read. The clock has to pass the automatic delay before a
        // token exists, and the line after that dereferences it.
        startup.readinessChanged();
        queue.advance(1);
        token = *startup.token();
    }
    // The Library load of `preset`, generation `generation`, waits for the buffer its read asks for.
    void loadInFlight(const PCMLibraryPreset& preset, uint64_t generation = 7)
    {
        // A load is a read plus a pending preset. The preset is told to repliesEditor, not to
        // editor, because the replies object works out what a reply answers. The generation comes
        // back later in loadsRead, as {7, p34}.
        readInFlight();
        repliesEditor.loading = true;
        repliesEditor.pendingLoad = preset;
        generations.readStarted(generation);
    }
    void adopt(const PCMSingleEffectDump& dump, bool fromDeviceMap = false)
    {
        // With no read in flight the token is empty, and the dump counts as one nobody asked for.
        // The 2345 is the message length that the status and the ingress line quote.
        adoption.adopt(dump, 2345, reads.token(), fromDeviceMap);
    }
};

// The closing steps are the same for all three origins; the wording and the device facts differ.
// Only a buffer that came over the wire gets the ingress line, and only a stored program leaves
// the sound in the editor alone.
TEST(CurrentEditBufferAdoption, AReplyBecomesTheEditedSoundAndClosesTheReadItAnswers)
{
    struct Case {
        const char* name;
        PCMSingleEffectDump dump;
        bool fromDeviceMap;
        std::string status;
        std::string closing;
        bool editorOnly;
        std::optional<int> deviceID;
        bool ingressLine;
    };
    const auto hall = sound("Hall");
    const Case cases[] = {
        {"Read PCM's buffer", bufferOf(hall, pcm91, 3), false, "Loaded Hall from VOR 91 (2345 bytes).",
         "Received Current Edit Buffer", false, 3, true},
        {"a stored program", storedProgram(hall), false, "Loaded Hall from VOR 91 (2345 bytes).",
         "Received bank 2, program 3", true, 0, false},
        {"the device map's factory buffer, to all devices", bufferOf(hall, pcm91, 127), true,
         "Loaded Hall · factory content from the device map, no PCM read.",
         "Used the factory Current Edit Buffer from the device map; no PCM read", false, std::nullopt, false},
    };
    const std::string ingressLine = "Accepted Current Edit Buffer ingress · packets=20, MIDI-bytes=1000, "
                                    "complete-SysEx=3, decoded-message=2345; route=test";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The order is bytes, packets, complete messages; the expected log line puts the packets
        // first, so 20 and 1000 appear swapped there.
        f.editor.totals = {1000, 20, 3};
        f.readInFlight();
        f.adopt(c.dump, c.fromDeviceMap);
        EXPECT_EQ(f.context.effect(), hall);
        EXPECT_FALSE(f.reads.token());
        EXPECT_FALSE(f.editor.reading);
        EXPECT_EQ(f.editor.libraryLoadsClosed, 1);
        ASSERT_FALSE(f.context.statuses.empty());
        EXPECT_EQ(f.context.statuses.back(), c.status);
        // The closing line has to be the very last one logged, after the ingress line and whatever
        // else the adoption reports.
        EXPECT_EQ(f.context.logLines.back(), c.closing);
        EXPECT_EQ(f.context.logged(ingressLine), c.ingressLine);
        EXPECT_EQ(f.editor.editorOnly, c.editorOnly);
        EXPECT_EQ(f.editor.deviceID, c.deviceID);
        EXPECT_EQ(f.editor.sourceProducts, std::vector{pcm91});
        EXPECT_EQ(f.editor.dirty, false);
        EXPECT_EQ(f.editor.snapshotsLeft, 1);
        EXPECT_FALSE(f.editor.provenanceInvalidated);
        EXPECT_EQ(f.editor.snapshotRefreshes, 1);
        EXPECT_EQ(f.baselineEditor.baseline, hall);
        // The device's own feedback to the sound is not followed for a moment.
        EXPECT_DOUBLE_EQ(f.ingress.hardwareFeedbackIgnoredUntil(), f.queue.now() + 1.25);
    }
}

// An editor state kept before the load turns the load into one recorded step. With nothing kept,
// the history is reset, since older steps would lead back across the load. A Creative action's
// load does neither here. In each case the kept state is consumed, the preset is noted and the
// completion runs.
TEST(CurrentEditBufferAdoption, ALoadKeepsItsUndoAndBecomesOneUndoableStep)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setUp;
        int resets;
        int stepsRecorded;
        bool keptUndo;
    };
    const std::vector<Case> cases = {
        {"a load that kept the editor before it", [](Fixture& f) { f.editor.loadHistory = 7; }, 0, 1, true},
        {"a load that kept nothing", [](Fixture&) {}, 1, 0, false},
        {"the load of a Creative action",
         [](Fixture& f) {
             f.editor.loadHistory = 7;
             f.editor.creative = CreativeActionInFlight{f.context.makeToken(), false, false};
         },
         0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        bool completed = false;
        f.editor.completion = [&] { completed = true; };
        f.loadInFlight(p34);
        // The load comes first and the case only adds to it, so the three rows differ in nothing
        // but the history and the Creative action.
        c.setUp(f);
        f.adopt(bufferOf(sound("Hall")));
        EXPECT_EQ(f.editor.historyResets, c.resets);
        EXPECT_EQ(f.editor.loadStepsRecorded, c.stepsRecorded);
        EXPECT_EQ(f.editor.queuedStepsDropped, c.keptUndo ? 1 : 0);
        EXPECT_EQ(f.editor.undoReasonsCleared, c.keptUndo ? 1 : 0);
        EXPECT_FALSE(f.editor.loadHistory); // taken in every case
        EXPECT_EQ(f.editor.loadedPreset, p34);
        EXPECT_TRUE(completed);
        EXPECT_EQ(f.editor.loadsRead, (decltype(f.editor.loadsRead){{7, p34}}));
    }

    // Read PCM that brought back the editor's own sound changes no history and no modified flag.
    Fixture f;
    f.readInFlight();
    // The remembered sound and the reply are equal in name, algorithm and mix 7. The history
    // therefore stays and no new baseline is set, though the edited sound is still assigned once.
    f.replies.rememberSoundBeforeManualRead(sound("Hall"));
    f.adopt(bufferOf(sound("Hall")));
    EXPECT_EQ(f.editor.historyResets, 0);
    EXPECT_FALSE(f.editor.dirty);
    EXPECT_EQ(f.context.editedSoundChanges, 1);
    EXPECT_FALSE(f.baselineEditor.baseline);
}

// With the lock at 42, a Library preset of mix 7 ends at 42, unmodified, and the value is written
// back to the device. A preset that already holds 42 needs neither log nor write. A Creative load
// also ends at 42 but counts as modified. Read PCM reports the device as it is, so its 7 stands.
TEST(CurrentEditBufferAdoption, ALockedControlsMixSurvivesTheLoad)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setUp;
        uint16_t presetMix;
        uint16_t mix;
        bool dirty;
        bool kept; // logged and written back
    };
    const std::vector<Case> cases = {
        {"a Library load", [](Fixture& f) { f.loadInFlight(p34); }, 7, 42, false, true},
        {"a Library load with edits kept in the editor",
         [](Fixture& f) {
             f.loadInFlight(p34);
             // Without live editing the lock still wins and is still logged; only the write to the
             // device is left out.
             f.editor.live = false;
         },
         7, 42, false, true},
        {"a preset of the locked value", [](Fixture& f) { f.loadInFlight(p34); }, 42, 42, false, false},
        {"a Creative load, which the lock makes another sound",
         [](Fixture& f) {
             f.readInFlight();
             f.editor.creative = CreativeActionInFlight{f.context.makeToken(), true, false};
         },
         7, 42, true, false},
        {"Read PCM", [](Fixture& f) { f.readInFlight(); }, 7, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The lock has to be in place before adopt, which decides on the mix while it takes the
        // sound.
        f.editor.lock = PCMParameterValue::fromAbsoluteValue(42);
        c.setUp(f);
        f.adopt(bufferOf(sound("Loaded", c.presetMix)));
        ASSERT_TRUE(f.context.effect());
        EXPECT_EQ(f.context.effect()->type1Parameters[0].absoluteValue(), c.mix);
        EXPECT_EQ(f.editor.dirty, c.dirty);
        EXPECT_EQ(f.context.logged("Library preset kept locked Controls Mix at 42"), c.kept);
        const bool written = c.kept && f.editor.live;
        EXPECT_EQ(f.editor.liveWrites.size(), written ? 1u : 0u);
        if (written) {
            // Offset 0 among the patchable parameters is the same mix that is checked at index 0
            // of the effect.
            EXPECT_EQ(f.editor.liveWrites[0], std::make_tuple(PCMParameterType::patchable, 0, uint16_t(42)));
        }
        // The kept value is the baseline: the load is not a modification.
        if (c.kept) {
            EXPECT_EQ(f.baselineEditor.baseline, f.context.effect());
        }
    }

    // The Creative action takes the sound its load brought, before the lock.
    Fixture f;
    f.readInFlight();
    f.editor.creative = CreativeActionInFlight{f.context.makeToken(), true, false};
    f.adopt(bufferOf(sound("Random")));
    EXPECT_EQ(f.editor.creativeLoads, std::vector<std::string>{"Random"});
}

// A place is believed only when the reply answers a read and the device's program is known.
// Otherwise an exact factory match can still give the sound a base, and whatever older location
// the editor held must go.
TEST(CurrentEditBufferAdoption, TheSoundsPlaceGivesItsIdentity)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setUp;
        PCMSingleEffectDump dump;
        std::optional<PCMLibraryPreset> loaded;
        std::optional<PCMLibraryPreset> device;
        std::optional<PCMLibraryPreset> register_; // the confirmed register snapshot preset
        std::optional<std::string> restore;        // the Creative restore location's id
        bool exactUnlocated;
        std::optional<PCMLibraryPreset> factoryBase;
        std::optional<PCMLibraryPreset> named;
    };
    const auto hall = sound("Hall");
    const std::vector<Case> cases = {
        {"Read PCM of the device's program",
         [](Fixture& f) {
             // The device's known program places the sound, so p34 becomes loaded preset, device
             // preset, factory base and restore location "3:4" at once.
             f.readInFlight();
             f.repliesEditor.playing = p34;
         },
         bufferOf(hall),
         p34,
         p34,
         {},
         "3:4",
         false,
         p34,
         {}},
        {"Read PCM of a register",
         [](Fixture& f) {
             // The same path as for p34, but a register also becomes the confirmed register and
             // has no factory base.
             f.readInFlight();
             f.repliesEditor.playing = r02;
         },
         bufferOf(hall),
         r02,
         r02,
         r02,
         "9:2",
         false,
         {},
         {}},
        {"Read PCM of an unchanged factory preset, its program unknown",
         [](Fixture& f) {
             // No program is known, so the match on content gives only a base and an inferred
             // name; loaded and device preset stay empty rather than guessed.
             f.readInFlight();
             f.editor.factoryMatch = deepBlue;
         },
         bufferOf(sound(deepBlue.name)),
         {},
         {},
         {},
         {},
         true,
         deepBlue,
         deepBlue},
        {"the start-up read of a device that moved",
         [](Fixture& f) {
             // The kept edit is "Room" at p34, but the device answers "Hall", so p34 no longer
             // describes it. The factory match p07 becomes device preset and base, without
             // counting as loaded.
             f.startupReadInFlight();
             f.repliesEditor.playing = p34;
             f.startup.keepEdit({sound("Room"), sound("Room"), p34}, PCMStateRecovery::Reason::reconnected);
             f.editor.factoryMatch = p07;
             // This restore location and the register below are leftovers from before the read;
             // the row expects both to be cleared.
             f.editor.creativeRestore = p34;
             f.editor.confirmedRegister = r02;
         },
         bufferOf(hall),
         {},
         p07,
         {},
         {},
         true,
         p07,
         {}},
        {"an unasked stored program", [](Fixture&) {}, storedProgram(hall), {}, {}, {}, {}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setUp(f);
        f.adopt(c.dump);
        EXPECT_EQ(f.editor.loadedPreset, c.loaded);
        EXPECT_EQ(f.editor.playing, c.device);
        EXPECT_EQ(f.editor.confirmedRegister, c.register_);
        EXPECT_EQ(f.editor.creativeRestore ? std::optional(f.editor.creativeRestore->id()) : std::nullopt, c.restore);
        EXPECT_EQ(f.editor.exactUnlocatedRestore, c.exactUnlocated);
        EXPECT_EQ(f.editor.factoryBase, c.factoryBase);
        EXPECT_EQ(f.editor.nameInferred, c.named);
        // An unplaced sound that is a factory preset has it as its base.
        const std::string prefix = "The PCM holds factory preset ";
        std::vector<std::string> factoryLogs;
        // The adoption logs other lines as well, so only those with the prefix are compared.
        for (const auto& line : f.context.logLines)
            if (line.starts_with(prefix))
                factoryLogs.push_back(line);
        std::vector<std::string> expectedLogs;
        // Both conditions count: the first row has p34 as its base but a known place, and so
        // expects no such line.
        if (c.exactUnlocated && c.factoryBase)
            expectedLogs.push_back(prefix + PCMLibraryPreset::locationLabel(c.factoryBase->bank, c.factoryBase->program) +
                                   " " + c.factoryBase->name + " unchanged");
        EXPECT_EQ(factoryLogs, expectedLogs);
    }
}

// Without a place of its own, an unasked program keeps the old restore location if it equals the
// sound being edited. If it differs, that location would bring back something else, and the
// snapshot's base takes over.
TEST(CurrentEditBufferAdoption, AnUnplacedSoundKeepsItsRestoreLocationOnlyWhileItIsTheSameSound)
{
    const PCMLibraryPreset kept{2, 2, "Kept", "Rooms"};
    const PCMLibraryPreset snapshots{4, 4, "Snap", "Plates"};
    for (const bool sameSound : {true, false}) {
        SCOPED_TRACE(sameSound ? "the same sound" : "another sound");
        Fixture f;
        // The dump below is always "Hall" with mix 7, so this name alone decides whether the two
        // are equal.
        f.context.sound = sound(sameSound ? "Hall" : "Room");
        f.editor.creativeRestore = kept;
        f.editor.snapshotBase = snapshots;
        f.adopt(storedProgram(sound("Hall")));
        EXPECT_EQ(f.editor.creativeRestore, sameSound ? kept : snapshots);
    }
}

// Bank 5 as sent over channel MIDI means different banks on the two products, so the choice waits
// for a reply that names the product. With pcm90 it becomes bank 9, with pcm91 it stays 5; the
// program stays 3 either way.
TEST(CurrentEditBufferAdoption, AChannelBankIsTheBankTheRepliesProductNames)
{
    struct Case {
        const char* name;
        PCMProductID product;
        std::vector<PCMLibraryPreset> library;
        std::optional<PCMLibraryPreset> resolved;
    };
    const PCMLibraryPreset listed{9, 3, "Listed", "Hall"};
    const Case cases[] = {
        {"R0 on a PCM 90, as the Library lists it", pcm90, {listed}, listed},
        {"R0 on a PCM 90, not listed", pcm90, {}, PCMLibraryPreset{9, 3, "", ParameterCatalog::algorithmName(1)}},
        {"P5 on a VOR 91", pcm91, {listed}, PCMLibraryPreset{5, 3, "", ParameterCatalog::algorithmName(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.readInFlight();
        f.editor.library = c.library;
        // The open selection must be gone after the reply, or a later one could resolve it a
        // second time.
        f.selection.setAmbiguousSelection(PendingAmbiguousProgramSelection{5, 3});
        f.adopt(bufferOf(sound("Hall"), c.product));
        EXPECT_EQ(f.editor.playing, c.resolved);
        EXPECT_EQ(f.editor.loadedPreset, c.resolved);
        EXPECT_FALSE(f.selection.ambiguousSelection());
        EXPECT_TRUE(f.context.logged("Resolved channel-MIDI wire bank to " +
                                     PCMLibraryPreset::locationLabel(c.resolved->bank, 3) + " from product 0x" +
                                     (c.product == pcm90 ? "08" : "11")));
    }
}

// Live metadata belongs to one algorithm, product, device ID and route. If the reply's context
// equals the one before, only the preset's own metadata is forgotten; otherwise the live metadata
// and the Soft Row go as well. The reply's context becomes the current one in all three rows, with
// a single rebuild.
TEST(CurrentEditBufferAdoption, LiveMetadataStaysForTheSameContextOnly)
{
    const LiveParameterMetadataContext context{1, pcm91, 0, "in", "out"};
    struct Case {
        const char* name;
        std::optional<LiveParameterMetadataContext> before;
        bool specifications;
        bool keptLive;
        std::string status;
    };
    auto otherAlgorithm = context;
    // One differing field is enough to lose the live metadata, even with device and route
    // unchanged.
    otherAlgorithm.algorithmID = 2;
    const Case cases[] = {
        {"the same context", context, true, true, "Using confirmed PCM parameter catalog"},
        {"another algorithm", otherAlgorithm, false, false, "Using offline parameter catalog"},
        {"none before", std::nullopt, false, false, "Using offline parameter catalog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.liveContext = c.before;
        f.editor.replyContext = context;
        f.editor.specifications = c.specifications;
        f.adopt(storedProgram(sound("Hall")));
        EXPECT_EQ(f.editor.liveContext, context);
        EXPECT_EQ(f.editor.presetMetadataForgotten, c.keptLive ? 1 : 0);
        EXPECT_EQ(f.editor.liveMetadataForgotten, c.keptLive ? 0 : 1);
        EXPECT_EQ(f.editor.softRowsCleared, c.keptLive ? 0 : 1);
        EXPECT_EQ(f.editor.rebuilds, 1);
        EXPECT_EQ(f.editor.metadataStatuses, std::vector{c.status});
        EXPECT_EQ(f.editor.devicesOwnValues, false); // a stored program's values are the editor's
    }
}

// One reply can release several waiting parties. Random Parameters and the copy go on within
// adopt, while the Creative action is put off to a later turn of the queue.
TEST(CurrentEditBufferAdoption, WhatWaitedForTheDevicesStateGoesOn)
{
    Fixture f;
    f.readInFlight();
    f.editor.startupAction = "Random FX";
    // The waiting action is tied to this very read; in the loop below no read is set, and the
    // Creative action does not start.
    f.editor.startupActionRead = f.token;
    const UUID parameters = f.context.makeToken();
    f.editor.randomParameters = StartupActionRead{parameters, f.token};
    f.editor.copyWaits = true;
    f.adopt(bufferOf(sound("Hall")));
    EXPECT_EQ(f.context.statuses.back(),
              "Current PCM state captured · starting Random FX with its first Undo available…");
    EXPECT_EQ(f.editor.randomParametersStarted, std::vector{parameters});
    EXPECT_EQ(f.editor.copiesWritten, std::vector<std::string>{"Hall"});
    EXPECT_TRUE(f.editor.creativeStarts.empty()) << "the Creative action starts on a later turn";
    // Advancing by zero runs what is already due without letting time pass, which shows that the
    // start was deferred but not delayed.
    f.queue.advance(0);
    EXPECT_EQ(f.editor.creativeStarts, (std::vector<std::optional<UUID>>{f.token}));

    // Random Parameters that waits for no read of its own takes the read of a load, not another read.
    for (const bool load : {true, false}) {
        Fixture g;
        load ? g.loadInFlight(p34) : g.readInFlight();
        // With no read of its own it accepts the sound a load brings; a plain Read PCM belongs to
        // someone else and must not start it.
        g.editor.randomParameters = StartupActionRead{parameters, std::nullopt};
        g.editor.startupAction = "Random FX"; // waiting for another read
        g.adopt(bufferOf(sound("Hall")));
        EXPECT_EQ(g.editor.randomParametersStarted.size(), load ? 1u : 0u);
        g.queue.advance(1);
        EXPECT_TRUE(g.editor.creativeStarts.empty());
    }
}

// The load is not complete when its sound arrives, because the new algorithm's ranges are still to
// come. Live ranges complete it and stop the discovery, their absence leads to recovery with a
// reason, and an answer for a replaced action does nothing.
TEST(CurrentEditBufferAdoption, WildFXFinishesItsLoadOnceTheNewAlgorithmsRangesAreRead)
{
    struct Case {
        const char* name;
        bool live;
        bool replaced; // another action by the time the ranges come
        bool completed;
        bool recovered;
    };
    const Case cases[] = {
        {"live ranges", true, false, true, false},
        {"no live ranges", false, false, false, true},
        {"the action replaced", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const UUID wildFX = f.context.makeToken();
        // The last flag is what holds the completion back; the Creative load in the undo test
        // leaves it false and completes within adopt.
        f.editor.creative = CreativeActionInFlight{wildFX, false, true};
        bool completed = false;
        f.editor.completion = [&] { completed = true; };
        f.loadInFlight(p34);
        f.adopt(bufferOf(sound("Wild")));
        EXPECT_FALSE(completed);
        ASSERT_EQ(f.editor.metadataRefreshes.size(), 1u);
        if (c.replaced)
            f.editor.creative->id = f.context.makeToken();
        // The fake keeps the refresh callback, and calling it by hand plays the arrival of the
        // ranges.
        f.editor.metadataRefreshes[0](c.live);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(f.editor.discoveryStops, c.completed ? 1 : 0);
        EXPECT_EQ(f.editor.metadataRecoveries,
                  c.recovered ? std::vector<std::string>{"the PCM did not provide live 0x16 ranges for the selected "
                                                         "algorithm"}
                              : std::vector<std::string>{});
        // A second is well past the moment at which an ordinary reply starts its refresh, so a
        // doubled request would show up here.
        f.queue.advance(1);
        EXPECT_EQ(f.editor.metadataRefreshes.size(), 1u) << "Wild FX plans no refresh of its own";
    }
}

// The refresh is planned by adopt but judged when it falls due: it is skipped if the generation or
// the algorithm has changed by then, or if a discovery is already running. Each skip is logged.
TEST(CurrentEditBufferAdoption, TheMetadataIsReadAMomentAfterTheReplyUnlessItIsStale)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> meanwhile;
        bool refreshed;
    };
    const std::vector<Case> cases = {
        {"nothing came since", [](Fixture&) {}, true},
        {"another load since", [](Fixture& f) { f.generations.supersede(); }, false},
        {"another algorithm since", [](Fixture& f) { f.context.sound = sound("Other", 7, 2); }, false},
        {"a discovery already runs", [](Fixture& f) { f.editor.discoveryRuns = true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.readInFlight();
        f.adopt(bufferOf(sound("Hall")));
        // This runs after adopt, while the refresh is pending; the same change made earlier would
        // not test the later check.
        c.meanwhile(f);
        // The delay is bracketed: nothing may have started at 0.34, and by 0.34 + 0.02 = 0.36 the
        // refresh must have been requested or skipped.
        f.queue.advance(0.34);
        EXPECT_TRUE(f.editor.metadataRefreshes.empty());
        f.queue.advance(0.02);
        EXPECT_EQ(f.editor.metadataRefreshes.size(), c.refreshed ? 1u : 0u);
        EXPECT_EQ(f.context.logged("Skipped obsolete post-CEB metadata refresh after its state or owner changed"),
                  !c.refreshed);
    }

    // A register program of an algorithm the device map knows takes its Soft Row from the map.
    for (const bool mapped : {true, false}) {
        Fixture f;
        f.editor.mappedAlgorithms = {1};
        // Algorithm 1 is in the map in both rounds; only this flag changes. When it is false the
        // Soft Row comes from the map and nothing is asked of the device; when it is true the
        // ordinary refresh runs.
        f.editor.factoryBaseMapped = !mapped;
        f.loadInFlight(r02);
        // Bank 9, program 2 is the place of r02, so the dump matches the load that is in flight.
        f.adopt(storedProgram(sound("Mine"), 9, 2));
        f.queue.advance(1);
        EXPECT_EQ(f.editor.softRowsFromMap, mapped ? 1 : 0);
        EXPECT_EQ(f.editor.metadataRefreshes.size(), mapped ? 0u : 1u);
    }
}

// The reply equals the kept edit, "Hall" with mix 7, so the edit is still what the device holds.
// The baseline is then the preset it came from, with mix 3, and the edit goes on counting as a
// modification. The kept edit is used up, and the start-up operation ends with it.
TEST(CurrentEditBufferAdoption, TheEditKeptForTheStartupReadIsComparedOnce)
{
    Fixture f;
    f.startupReadInFlight();
    f.startup.keepRestoredEdit({sound("Hall"), sound("Hall", 3), p34});
    f.adopt(bufferOf(sound("Hall")));
    EXPECT_TRUE(f.context.logged(
        "Startup read matches the restored edit; kept the preset it was modified from as the baseline"));
    EXPECT_EQ(f.baselineEditor.baseline, sound("Hall", 3));
    EXPECT_FALSE(f.startup.restoredEdit());
    EXPECT_FALSE(f.startup.operation());
}

} // namespace
} // namespace ostrel
