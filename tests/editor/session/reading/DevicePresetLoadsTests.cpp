/*
 * Checks the two ways of loading a preset in the device. Loading in the PCM sends the Program
 * Change and leaves the reading to the user, while loading for editing starts a new load
 * generation, waits 0.5 s after the output took the Program Change, and then reads the Current
 * Edit Buffer. That read comes from the device, from the factory map, or behind a wait for quiet
 * input, depending on the route and on what may still be arriving. The tests answer the Program
 * Change by hand and move the clock; the generation decides whether a late answer still counts.
 */
#include "editor/session/reading/DevicePresetLoads.h"

#include "FakeReadingHost.h"
#include "ReadingLanesSetup.h"
#include "midi/MIDITransportError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;
using Calls = std::vector<std::string>;

// Bank 1, program 5 appears as "P1 0.5" in the statuses and logs expected below.
const PCMLibraryPreset hall{1, 5, "Large Hall", "Halls"};
// One of the factory banks P5 to P8, which are addressed only once the route has proven to be a
// VOR 91.
const PCMLibraryPreset p6{6, 2, "Deep Space", "Spaces"};

PCMEffect effectNamed(const std::string& name)
{
    PCMEffect effect;
    effect.name = name;
    return effect;
}

// The settle delay is 0.5 s.
struct Fixture : ReadingLanesSetup {
    // Separate from the hosts inside the lanes: Program Changes are found on selectionEditor,
    // buffer requests on readingEditor, and what the loads themselves ask of the editor in this
    // host's calls.
    FakeReadingHost editor{context};
    DevicePresetLoads loads{context, editor, editor, lanes};

    // A device ID other than zero, so the test of the factory map can see that the dump it builds
    // carries the configured ID.
    Fixture() { context.device = 3; }

    // The output takes the newest Program Change (or refuses it).
    void answerProgramChange(MIDISendResult result = {})
    {
        // Copied out before the call: if the completion sends another Program Change, the vector
        // may reallocate and destroy the function while it runs.
        auto done = selectionEditor.selectionWire.back().done;
        done(result);
    }
    bool showed(const std::string& status) const
    {
        // Searches the whole history, because a later step may already have replaced the status in
        // question.
        return std::find(context.statuses.begin(), context.statuses.end(), status) != context.statuses.end();
    }
    bool called(const std::string& call) const
    {
        return std::find(editor.calls.begin(), editor.calls.end(), call) != editor.calls.end();
    }
};

const MIDISendResult refused = MIDISendResult::failure(MIDITransportError::destinationNotFound());

TEST(DevicePresetLoads, LoadInPCMSelectsTheSlotOnTheChannelAndLeavesItsReadToReadPCM)
{
    Fixture f;
    // Set beforehand to show that it outlives the load, unlike the start-up read scheduled next.
    f.selection.setAmbiguousSelection(PendingAmbiguousProgramSelection{5, 3});
    f.startup.readinessChanged(); // a start-up read is scheduled
    f.loads.loadInDevice(hall);

    // The complete list in order, so an added, missing or moved call fails as well.
    EXPECT_EQ(f.editor.calls, (Calls{"cancel startup: the user chose another Library preset", "drop library load",
                                     "forget register"}));
    EXPECT_EQ(f.context.snapshotsLeft, 1);
    EXPECT_FALSE(f.startup.operation()) << "the start-up read is retired";
    EXPECT_TRUE(
        f.context.logged("Retired startup Current Edit Buffer read: the user chose P1 0.5 Large Hall from Library"));
    EXPECT_EQ(f.selectionEditor.supersessionCount, 1);
    EXPECT_EQ(f.selection.ambiguousSelection(), (PendingAmbiguousProgramSelection{5, 3}))
        << "the ambiguous bank is still known";
    // Before the output has answered, the selection already records that the device is to play a
    // preset the editor has not read; the wait for a read-back holds until Read PCM.
    EXPECT_EQ(f.selection.deviceOnlySelection(), hall);
    EXPECT_TRUE(f.selection.isAwaitingReadback());
    ASSERT_EQ(f.selectionEditor.selectionWire.size(), 1u);
    EXPECT_EQ(f.selectionEditor.selectionWire[0].bank, 1);
    EXPECT_EQ(f.selectionEditor.selectionWire[0].program, 5);

    f.answerProgramChange();
    EXPECT_EQ(f.context.statuses.back(), "Sent MIDI Bank Select + Program Change for P1 0.5 Large Hall. Press Read PCM "
                                         "before starting Random FX or Wild FX.");
    EXPECT_TRUE(f.context.logged("Loaded P1 0.5 with channel MIDI"));
    EXPECT_TRUE(f.selection.isAwaitingReadback());
    // This way of loading arms no read of its own, even after the Program Change went out.
    EXPECT_FALSE(f.reads.token()) << "Read PCM reads it";

    // When the output refuses, the device still plays its old program, so both the recorded
    // selection and the wait for its read-back must be undone.
    Fixture failed;
    failed.loads.loadInDevice(hall);
    failed.answerProgramChange(refused);
    EXPECT_FALSE(failed.selection.isAwaitingReadback());
    EXPECT_FALSE(failed.selection.deviceOnlySelection());
    EXPECT_EQ(failed.context.errors, Calls{refused.errorDescription()});
}

TEST(DevicePresetLoads, LoadInPCMSendsNothingWhenItCannotGoNow)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        PCMLibraryPreset preset;
        Calls calls;
        Calls errors;
    };
    // The expected calls show the order of the checks. Offline mode and a busy device stop the
    // load before the start-up actions are cancelled; a missing output or an unproven bank is
    // found only afterwards, so that call is already recorded.
    const Case cases[] = {
        {"Offline mode", [](Fixture& f) { f.editor.offline = true; }, hall, {"open offline Large Hall"}, {}},
        {"another operation owns the device", [](Fixture& f) { f.context.operationsAllowed = false; }, hall, {}, {}},
        {"no MIDI output",
         [](Fixture& f) { f.editor.destination.reset(); },
         hall,
         {"cancel startup: the user chose another Library preset"},
         {"The preset was not loaded in the PCM because no route out."}},
        {"P6 on a route not proven a VOR 91",
         [](Fixture&) {},
         p6,
         {"cancel startup: the user chose another Library preset"},
         {"Factory banks P5–P8 cannot be addressed safely until this connected MIDI route returns a VOR 91 device "
          "response. Press Read PCM, then try again."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        f.loads.loadInDevice(c.preset);
        EXPECT_TRUE(f.selectionEditor.selectionWire.empty());
        EXPECT_EQ(f.editor.calls, c.calls);
        EXPECT_EQ(f.context.errors, c.errors);
        // None of the refusals may supersede the channel selection that is in place.
        EXPECT_EQ(f.selectionEditor.supersessionCount, 0);
    }
}

TEST(DevicePresetLoads, LoadInPCMOfARegisterWaitsForItsNameFirst)
{
    Fixture f;
    // The host takes over to look up the register's name and keeps the continuation, so the load
    // returns without sending a Program Change.
    f.editor.probesName = true;
    const PCMLibraryPreset r0{9, 4, "", ""};
    f.loads.loadInDevice(r0);
    EXPECT_TRUE(f.selectionEditor.selectionWire.empty());
    ASSERT_TRUE(f.editor.probed);

    // Switched off before continuing, because the load asks the host again; left on, it would
    // start another probe and still send nothing.
    f.editor.probesName = false;
    f.selectionEditor.vor91 = true;
    f.editor.probed(PCMLibraryPreset{9, 4, "Vocal Plate", "Plates"});
    ASSERT_EQ(f.selectionEditor.selectionWire.size(), 1u);
    EXPECT_EQ(f.selectionEditor.selectionWire[0].bank, 9);
    // The selection holds the preset that came back from the probe, not the nameless one that was
    // passed in.
    EXPECT_EQ(f.selection.deviceOnlySelection()->name, "Vocal Plate");
}

TEST(DevicePresetLoads, ALoadForEditingReadsTheLoadedPresetOnceTheDeviceSettled)
{
    for (const bool creative : {false, true}) {
        SCOPED_TRACE(creative ? "a Creative load" : "a Library load");
        Fixture f;
        f.context.sound = effectNamed("Before");
        // An older wait for another preset's read-back, which the new load has to end.
        f.selection.awaitReadbackOf(p6);
        bool completed = false;
        f.loads.loadForEditing(hall, creative, [&] { completed = true; });

        // Taken after the call, since the load starts its own generation; the later checks compare
        // against it to show that the read belongs to this load.
        const uint64_t generation = f.generations.current();
        EXPECT_EQ(f.generations.inFlight(), generation);
        EXPECT_FALSE(f.selection.isAwaitingReadback());
        ASSERT_EQ(f.editor.supersessions.size(), 1u);
        // A Creative load is itself part of the creative work, so cancelling that work would end
        // the action that asked for the load. A Library load replaces it.
        EXPECT_EQ(f.editor.supersessions[0].cancelsCreativeWork, !creative);
        EXPECT_TRUE(f.editor.supersessions[0].disarmsCommittedRecall);
        EXPECT_FALSE(f.editor.supersessions[0].preservesStartupActions);
        if (creative) {
            EXPECT_TRUE(f.editor.remembered.empty()) << "a Creative load is part of its action's undo step";
        } else {
            ASSERT_EQ(f.editor.remembered.size(), 1u);
            EXPECT_EQ(f.editor.remembered[0].generation, generation);
            EXPECT_EQ(f.editor.remembered[0].label, "Load P1 0.5 Large Hall");
        }
        // The order is part of the check: the old preset's discovery ends and its display values
        // go before the load is superseded and the new one takes over.
        Calls calls{"end discovery: Ended the metadata discovery of the replaced preset before loading P1 0.5",
                    "forget display values", "supersede", "device sound"};
        if (creative)
            calls.push_back("forget undo step");
        calls.push_back("forget register");
        EXPECT_EQ(f.editor.calls, calls);
        EXPECT_EQ(f.context.snapshotsLeft, 1);
        EXPECT_EQ(f.context.statuses.back(), "Loading P1 0.5 Large Hall in the VOR 91…");
        EXPECT_FALSE(f.quiescence.pending()) << "a quiet input: no wait";
        ASSERT_EQ(f.selectionEditor.selectionWire.size(), 1u);
        EXPECT_EQ(f.selectionEditor.selectionWire[0].bank, 1);

        // Emptied so that the next comparison sees only what the Program Change's answer and the
        // settle delay bring about.
        f.editor.calls.clear();
        f.answerProgramChange();
        // The recall counts as committed once the output has taken the Program Change, before
        // anything is read.
        EXPECT_EQ(f.generations.committedRecall(), generation);
        EXPECT_TRUE(f.context.logged("Loaded P1 0.5 in PCM before opening Editor"));
        // 0.49 s is just short of the settle delay and the next step reaches 0.51 s, so the read
        // may start neither at once nor late.
        f.queue.advance(0.49);
        EXPECT_FALSE(f.reads.token());
        f.queue.advance(0.02);
        ASSERT_TRUE(f.reads.token()) << "read after the settle delay";
        EXPECT_EQ(f.generations.read(), generation);
        EXPECT_EQ(f.editor.calls, Calls{"hold Large Hall"});
        // The host learns which token reads for which generation, which lets it match the reply to
        // the load.
        EXPECT_EQ(f.editor.armedLoads, (std::vector<std::pair<uint64_t, UUID>>{{generation, *f.reads.token()}}));
        EXPECT_TRUE(f.showed("Reading the loaded P1 0.5 Current Edit Buffer…"));
        ASSERT_TRUE(f.editor.heldCompletion);
        // The fake host kept the caller's completion; calling it here plays the arrival of the
        // buffer.
        f.editor.heldCompletion();
        EXPECT_TRUE(completed) << "the Library load holds the completion until the buffer is read";
    }
}

TEST(DevicePresetLoads, AFactoryPresetOnAProvenVOR91ComesFromTheDeviceMap)
{
    // Has the same name as the factory preset, and its slot is filled in the map below too, so
    // only its being a register can keep it from the map.
    const PCMLibraryPreset r0{9, 5, "Large Hall", "Registers"};
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        PCMLibraryPreset preset;
        bool fromMap;
    };
    const Case cases[] = {
        {"a proven VOR 91, a quiet input", [](Fixture&) {}, hall, true},
        {"the route not proven", [](Fixture& f) { f.editor.vor91 = false; }, hall, false},
        {"a slot the map does not hold", [](Fixture& f) { f.editor.factory.clear(); }, hall, false},
        {"a register", [](Fixture&) {}, r0, false},
        {"an expired read's tail quarantined", [](Fixture& f) { f.ingress.quarantineExpiredRead(); }, hall, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.editor.vor91 = true;
        f.selectionEditor.vor91 = true;
        // Filled before the case's own set-up, which would otherwise have nothing to clear in the
        // case of the missing slot.
        f.editor.factory[{c.preset.bank, c.preset.program}] = effectNamed("Large Hall");
        c.setUp(f);
        f.loads.loadForEditing(c.preset, false, {});
        const uint64_t generation = f.generations.current();
        f.answerProgramChange();
        f.queue.advance(0.51);
        ASSERT_EQ(f.editor.armedLoads.size(), 1u);
        EXPECT_EQ(f.editor.armedLoads[0].first, generation);
        // A read is armed whichever source is used, so the map's content is taken in under a token
        // just like a reply from the device.
        EXPECT_EQ(f.reads.token(), f.editor.armedLoads[0].second);
        EXPECT_EQ(f.editor.adoptedFromMap.size(), c.fromMap ? 1u : 0u);
        EXPECT_EQ(f.readingEditor.wire.empty(), c.fromMap) << "the map's content asks the device nothing";
        if (c.fromMap) {
            const auto& [dump, token] = f.editor.adoptedFromMap[0];
            EXPECT_EQ(token, *f.reads.token());
            // The dump is made to look like the device's own reply: the VOR 91 product, the
            // configured ID 3, and 127/127 for the Current Edit Buffer.
            EXPECT_EQ(dump.header.product, PCMProductID::pcm91);
            EXPECT_EQ(dump.header.deviceID, 3);
            EXPECT_EQ(dump.bank, 127);
            EXPECT_EQ(dump.program, 127);
            EXPECT_EQ(dump.effect.name, "Large Hall");
            EXPECT_TRUE(f.context.logged(
                "P1 0.5 Large Hall is a factory preset; its Current Edit Buffer comes from the device map"));
        }
    }
}

TEST(DevicePresetLoads, ALoadReadsBehindAQuietWaitWhenTheInputIsNotQuiet)
{
    struct Case {
        const char* what;
        // Two hooks, because the input can be unquiet when the load begins or become so only while
        // the device settles; the load has to look at both moments.
        std::function<void(Fixture&)> before;   // before the load
        std::function<void(Fixture&)> settling; // once the device took the Program Change
        bool waitsAtOnce;
    };
    // In the first two cases the wait exists as soon as the load starts. In the last two the load
    // begins as on a quiet input, and the change during the settle delay must still turn the read
    // into a wait.
    const Case cases[] = {
        {"a read still armed", [](Fixture& f) { f.reads.arm(std::nullopt, std::nullopt, false); }, [](Fixture&) {},
         true},
        {"unsolicited dumps still ignored",
         [](Fixture& f) { f.ingress.ignoreUnsolicitedEffectsUntil(f.queue.now() + 1); }, [](Fixture&) {}, true},
        {"a message arriving as the device settles", [](Fixture&) {},
         [](Fixture& f) { f.ingressEditor.receiving = true; }, false},
        {"a stale reply during the load", [](Fixture&) {},
         [](Fixture& f) { f.quiescence.setLoadRequiringQuiet(f.generations.inFlight()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.before(f);
        f.loads.loadForEditing(hall, false, {});
        const uint64_t generation = f.generations.current();
        EXPECT_EQ(f.quiescence.pending().has_value(), c.waitsAtOnce);
        f.answerProgramChange();
        // Only a wait that exists when the Program Change is answered is announced; in the other
        // cases the reason for it has not come up yet.
        if (c.waitsAtOnce) {
            EXPECT_EQ(f.context.statuses.back(),
                      "Loaded P1 0.5 · draining older Current Edit Buffer replies before a safe read…");
        }
        c.settling(f);
        f.queue.advance(0.51);
        const auto& waiting = f.quiescence.pending();
        ASSERT_TRUE(waiting);
        // All four cases end in the same wait, which carries the generation and the preset, so the
        // read can later be started for the right load.
        EXPECT_EQ(waiting->owner, Owner::generatedLoad);
        EXPECT_EQ(waiting->loadGeneration, generation);
        EXPECT_EQ(waiting->preset, hall);
        // In the first case this also shows that the read armed before the load has been ended.
        EXPECT_FALSE(f.reads.token());
    }
}

TEST(DevicePresetLoads, AFailedOrSupersededLoadReadsNothing)
{
    Fixture f;
    f.loads.loadForEditing(hall, false, {});
    f.answerProgramChange(refused);
    EXPECT_EQ(f.context.errors, Calls{refused.errorDescription()});
    // The first supersession came from starting the load and the second from its failure. The
    // second leaves the committed recall armed, since this Program Change was refused.
    ASSERT_EQ(f.editor.supersessions.size(), 2u) << "the failed load ends";
    EXPECT_FALSE(f.editor.supersessions[1].disarmsCommittedRecall);

    Fixture superseded;
    superseded.loads.loadForEditing(hall, false, {});
    const uint64_t generation = superseded.generations.current();
    // Superseded between sending and the answer, so the completion arrives with an outdated
    // generation: it is logged and no read follows.
    superseded.generations.supersede();
    superseded.answerProgramChange();
    EXPECT_TRUE(
        superseded.context.logged("Ignored stale preset-load completion for generation " + std::to_string(generation)));
    superseded.queue.advance(1);
    EXPECT_FALSE(superseded.reads.token());
    // Called directly to show that the read checks the generation itself and does not rely on the
    // completion having done so.
    superseded.loads.readLoadedPreset(hall, generation, {}, std::nullopt, std::nullopt, false);
    EXPECT_FALSE(superseded.reads.token()) << "a superseded load's read does not start";

    Fixture unrouted;
    // The output is still there, but editing needs the reply as well, so a missing input stops the
    // load before it starts a generation or sends a Program Change.
    unrouted.editor.source.reset();
    unrouted.loads.loadForEditing(hall, false, {});
    EXPECT_EQ(unrouted.context.errors, Calls{"The Library preset was not loaded because no route in out."});
    EXPECT_TRUE(unrouted.selectionEditor.selectionWire.empty());
    EXPECT_FALSE(unrouted.generations.inFlight());
}

TEST(DevicePresetLoads, CancellingAReadEndsOnlyTheCurrentLoad)
{
    Fixture f;
    const uint64_t generation = f.generations.startLoad();
    // One more than the current generation stands for another load, whose cancelled read must not
    // touch this one.
    f.loads.cancelRead(generation + 1, true);
    EXPECT_TRUE(f.editor.supersessions.empty()) << "another load's read";
    // The fake host only records the supersession, so the generation stays current and the second
    // round cancels the same load again. With the call after the loop, that makes three.
    for (const bool disarms : {true, false}) {
        f.loads.cancelRead(generation, disarms);
        ASSERT_FALSE(f.editor.supersessions.empty());
        EXPECT_EQ(f.editor.supersessions.back().disarmsCommittedRecall, disarms);
        EXPECT_TRUE(f.editor.supersessions.back().cancelsCreativeWork);
    }
    f.loads.cancelRead(std::nullopt, true);
    EXPECT_EQ(f.editor.supersessions.size(), 3u) << "no generation: whatever is loading";
}

TEST(DevicePresetLoads, AFailedReadAfterAProgramChangeDisarmsThePresetsIdentity)
{
    const std::string disarmed =
        "Preset changed in PCM, but its edit buffer was not received. Local sound preserved; Save current is disarmed.";
    // Everything that ties the edited sound to a slot is forgotten, in this order; otherwise a
    // save could write the old sound over the preset the device has just changed to.
    const Calls forgotten{"forget loaded preset", "forget device preset", "forget register", "forget factory base"};
    {
        SCOPED_TRACE("the program the device plays is not known");
        Fixture f;
        // Without a preset there is nothing to say about what plays, so no read-back is awaited
        // and the status has no second sentence.
        f.loads.disarmIdentityAfterFailedRead();
        EXPECT_EQ(f.editor.calls, forgotten);
        EXPECT_EQ(f.context.statuses.back(), disarmed);
        EXPECT_TRUE(f.context.logged("Disarmed preset identity after failed post-Program-Change read"));
        EXPECT_FALSE(f.selection.isAwaitingReadback());
    }
    {
        SCOPED_TRACE("the device plays the loaded program");
        Fixture f;
        // Given the program that plays, the editor also notes that its sound is not on the device
        // and keeps that program as the selection to be read back.
        f.loads.disarmIdentityAfterFailedRead(hall);
        Calls calls = forgotten;
        calls.push_back("sound not on the device");
        EXPECT_EQ(f.editor.calls, calls);
        EXPECT_EQ(f.context.statuses.back(), disarmed + " The PCM plays P1 0.5, which the editor has not read: edits "
                                                        "stay in the editor until Read PCM or Send to PCM.");
        EXPECT_TRUE(f.context.logged("Disarmed preset identity after failed post-Program-Change read; the PCM plays "
                                     "P1 0.5, not the edited sound, until Read PCM or Send to PCM"));
        EXPECT_TRUE(f.selection.isAwaitingReadback());
        EXPECT_EQ(f.selection.deviceOnlySelection(), hall) << "Read PCM reads the program that plays";
    }
}

} // namespace
} // namespace ostrel
