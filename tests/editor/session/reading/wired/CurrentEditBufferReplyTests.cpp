/*
 * Runs Current Edit Buffer replies through a wired editor session with a simulated device behind
 * it. A test prepares the editor's sound, its baseline and what the device holds, then starts a
 * read and advances time, or hands a dump straight to the adoption. The reply's meaning depends on
 * what was waiting for it: a Creative transaction, a manual read, a kept edit, a library load or a
 * live metadata context. The outcome is read from the session's parts, which share the current
 * sound and baseline, and from the log. Expectations must be in place before the reply arrives,
 * because adoption uses them up.
 */
#include "ReadingTestSupport.h"
#include "library/wired/PresetLoadsOf.h"
#include "link/wired/LinkOf.h"
#include "metadata/wired/MetadataOf.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <functional>

namespace ostrel {
namespace {
using namespace sessiontest;

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;
using Reason = PCMStateRecovery::Reason;

// A loaded synthetic device map with factory edit buffers, shared by the tests that need one.
std::shared_ptr<const DeviceMap> factoryMap()
{
    return testsupport::sharedCompleteMap();
}

// The calls here leave bank and program at their defaults, so the Creative cases are decided by
// the wire bank bound to the transaction together with the product in the header, not by a
// location in the dump.
PCMSingleEffectDump dumpOf(const PCMEffect& effect, PCMProductID product = pcm91, uint8_t deviceID = 0,
                           uint8_t bank = 127, uint8_t program = 127)
{
    return {{product, deviceID, 0x02}, bank, program, effect};
}

// Works on its own copy, so calls can be stacked: an edit of #2 followed by one of #7 leaves the
// first sound untouched and gives one that differs from it in both. The offset is the number that
// shows up in difference texts such as "Type 1 #7", and must lie within the type 1 parameters.
PCMEffect edited(PCMEffect effect, int type1Offset, uint16_t value)
{
    effect.type1Parameters[size_t(type1Offset)] = PCMParameterValue::fromAbsoluteValue(value);
    return effect;
}

// ---- The Creative Random gate

struct CreativeLoad {
    // The reply has to be adopted under this token, which is also set as the current one in the
    // reads object.
    UUID token;
    // Ties the recall, the bound transaction and the expected read to the same load.
    uint64_t generation = 0;
};

// A Random FX transaction that loaded R0 0.3 (or `pending`) and waits for its read.
CreativeLoad pendCreativeLoad(EditorSession& s, uint8_t wireBank, uint8_t expectedDeviceID = 127,
                              PCMLibraryPreset pending = {9, 3, "Mine", "User register"})
{
    // Its Program Change went out and its read stands for its generation.
    auto& generations = partsOf(s).reading.generations();
    // The token is made before the load is started, as the initializers of a braced list run from
    // left to right. The generation is then passed to each step below; a different one in any of
    // them would describe another load.
    CreativeLoad load{s.makeToken(), generations.startLoad()};
    generations.commitRecall(load.generation, pending);
    generations.readStarted(load.generation);
    auto& creative = partsOf(s).creative.actions();
    // The state before the load is captured here, while the editor still has its old sound, so it
    // must come before any reply is adopted.
    const UUID id = creative.beginTransaction(
        CreativeRandomKind::randomFX, partsOf(s).history.historyRestore().currentState(), false, expectedDeviceID);
    // Binding names the preset and wire bank the reply will be checked against; the next call adds
    // the generation and token of the read.
    creative.bindTransaction(id, pending, wireBank, load.generation);
    creative.expectRead(load.generation, load.token);
    // Without an awaited buffer the gate treats even a reply with the right token as unrelated, as
    // the last part of the next test shows by dropping it.
    PresetLoadsOf(s).awaitBuffer(pending, {});
    // The token is set directly instead of arming a read, so the test itself supplies the reply.
    partsOf(s).reading.reads().setToken(load.token);
    return load;
}

// The gate checks the Device ID and then which preset the wire bank means for the replying
// product. A foreign device is ignored and the transaction goes on waiting, while a wrong preset
// ends the whole action with an error.
TEST(CurrentEditBufferReply, TheCreativeGateTakesOnlyItsOwnPreset)
{
    struct Case {
        const char* name;
        uint8_t wireBank;
        PCMProductID product;
        // The value 127 matches any device on either side: expected 127 takes a reply from 0, and
        // expected 3 takes a reply carrying 127. Expected 3 against a reply from 4 is refused.
        uint8_t expectedDeviceID;
        uint8_t replyDeviceID;
        PCMLibraryPreset pending;
        bool adopted;
        std::string text; // log line, or the reason within the error text
    };
    // Bank 9, program 3 appears in texts as R0 0.3. The program is written as tens and ones, so
    // program 12 of bank 0 below reads P0 1.2.
    const PCMLibraryPreset r0{9, 3, "Mine", "User register"};
    // The same wire bank means different banks for different products: 5 resolves to bank 9 on
    // pcm90, which is R0, but stays 5 on pcm91. The mapping therefore has to use the product of
    // the reply.
    const Case cases[] = {
        {"R0 on a PCM 90 is wire bank 5", 5, pcm90, 127, 0, r0, true, ""},
        {"a reply to all devices", 5, pcm90, 3, 127, r0, true, ""},
        {"another Device ID", 5, pcm90, 3, 4, r0, false, "Ignored Creative Current Edit Buffer from another Device ID"},
        {"no such bank on a PCM 90", 7, pcm90, 127, 0, r0, false,
         "(the selected wire bank resolves to an unsupported bank under product 0x08, not R0 0.3)"},
        {"the PCM 90's R0 is not P0", 5, pcm90, 127, 0, PCMLibraryPreset{0, 12, "Hall", "Halls"}, false,
         "(the selected wire bank resolves to 9 under product 0x08, not P0 1.2)"},
        {"wire bank 5 of a VOR 91 is P5", 5, pcm91, 127, 0, r0, false,
         "(the selected wire bank resolves to 5 under product 0x11, not R0 0.3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        auto& s = h.s();
        const auto load = pendCreativeLoad(s, c.wireBank, c.expectedDeviceID, c.pending);
        const PCMEffect answer = effectNamed("Random Pick", 3);
        partsOf(s).reading.adoption().adopt(dumpOf(answer, c.product, c.replyDeviceID), 2345, load.token, false);
        EXPECT_EQ(s.effect().has_value(), c.adopted);
        if (c.adopted) {
            EXPECT_EQ(partsOf(s).identity.soundIdentity().loadedLibraryPreset(), c.pending);
            EXPECT_EQ(partsOf(s).creative.actions().transaction()->loadedPCMEffect, answer);
            continue;
        }
        // The start of the expected text selects the outcome: "Ignored" is a full log line for a
        // reply that changes nothing, anything else is the reason inside an error text.
        if (c.text.rfind("Ignored", 0) == 0) {
            EXPECT_EQ(newestLog(s), c.text);
            EXPECT_TRUE(partsOf(s).creative.actions().transaction());
        } else {
            // The wrong preset ends the Creative action with its own texts.
            EXPECT_FALSE(partsOf(s).creative.actions().transaction());
            ASSERT_TRUE(s.errorText());
            EXPECT_NE(s.errorText()->find("Random FX could not read its selected preset " + c.text), std::string::npos)
                << *s.errorText();
            EXPECT_EQ(s.readStatus(), "Random FX stopped because its selected preset could not be read.");
        }
    }

    ReadingHarness h;
    auto& s = h.s();
    const auto load = pendCreativeLoad(s, 9, 127);
    // Removes the awaited buffer while the transaction stays pending. The token still matches, yet
    // the dump must not become the editor's sound.
    PresetLoadsOf(s).dropAwaitedBuffer();
    partsOf(s).reading.adoption().adopt(dumpOf(effectNamed("Stray")), 2345, load.token, false);
    EXPECT_EQ(newestLog(s), "Ignored unrelated Single Effect Dump while Creative Random recall is pending");
    EXPECT_FALSE(s.effect());
}

// ---- Reads the user asked for

TEST(CurrentEditBufferReply, AManualReadComparesTheDeviceWithTheEditor)
{
    ReadingHarness h;
    auto& s = h.s();
    const PCMEffect baseline = effectNamed("Deep Blue");
    // The editor and the device hold this same sound, one parameter away from the baseline. The
    // first read therefore finds no difference, although the sound counts as edited.
    const PCMEffect sound = edited(baseline, 5, 300);
    h.device.currentEditBuffer = sound;
    s.setEffect(sound);
    partsOf(s).identity.soundIdentity().setLoadedEffectBaseline(baseline);
    // Puts one entry in the undo list, so the test can tell a read that keeps the history from one
    // that clears it.
    partsOf(s).history.historyRestore().record(EditorHistoryState{}, partsOf(s).history.historyRestore().currentState(),
                                               HistoryScope::effectOnly, "Edit", "edit");
    partsOf(s).reading.manualRead().read();
    h.advance(1);
    EXPECT_TRUE(logContains(s, "Read PCM matches the editor"));
    EXPECT_EQ(partsOf(s).identity.soundIdentity().loadedEffectBaseline(),
              baseline); // the edit still counts against its preset
    EXPECT_TRUE(s.isDirty());
    EXPECT_EQ(partsOf(s).history.editHistory().undoEntries().size(), 1u);
    // The sound remembered for the comparison is gone once the reply has used it, so the second
    // read below starts with a fresh one.
    EXPECT_FALSE(partsOf(s).reading.replies().soundBeforeManualRead());

    // Built on the sound already in the editor, so #3 is the only difference reported; the earlier
    // edit of #5 is on both sides.
    h.device.currentEditBuffer = edited(sound, 3, 99); // turned on the front panel
    partsOf(s).reading.manualRead().read();
    h.advance(1);
    EXPECT_TRUE(logContains(s, "Read PCM differs from the editor (in: Type 1 #3)"));
    // The editor's sound gives way to the device's, which becomes its own baseline. Nothing counts
    // as edited any more, and undo steps that led to the old sound are dropped.
    EXPECT_EQ(partsOf(s).identity.soundIdentity().loadedEffectBaseline(), h.device.currentEditBuffer);
    EXPECT_FALSE(s.isDirty());
    EXPECT_TRUE(partsOf(s).history.editHistory().undoEntries().empty());
}

TEST(CurrentEditBufferReply, TheSecondRequestOfAFollowRetryIsQuarantined)
{
    ReadingHarness h;
    auto& s = h.s();
    // The first request goes unanswered, so the adopted reply belongs to the retry. Two requests
    // have then gone out for one accepted reply, and an answer to the other could still turn up.
    h.device.dropNextReplies(1);
    partsOf(s).reading.reads().arm(pcm91, 0, true);
    // Long enough to take in the retry and its reply, which the expectations below place at 1.755
    // s.
    h.advance(2);
    ASSERT_TRUE(s.effect());
    EXPECT_TRUE(logContains(s, "Quarantined the duplicate tail after the external Follow CEB retry"));
    // Counted from the same 1.755 s as the feedback window below: 1.755 + 3.5 gives 5.255 s here
    // and 1.755 + 1.25 gives 3.005 s there. Stray effects are kept out 2.25 s longer than
    // feedback.
    EXPECT_DOUBLE_EQ(IngressOf(s).unsolicitedEffectsIgnoredUntil(), 1.75 + 0.005 + 3.5);
    // After any accepted reply the device's own feedback is ignored for a moment.
    EXPECT_DOUBLE_EQ(IngressOf(s).hardwareFeedbackIgnoredUntil(), 1.75 + 0.005 + 1.25);
}

// ---- The startup read and reconnection

struct KeptCase {
    const char* name;
    bool restored; // a launch that restored the last session, else a reconnection
    // Used only when restored is false; a restored edit is kept without a reason.
    Reason lossReason;
    // Decides whether the kept sound differs from its own baseline, and with it whether losing the
    // sound means losing work.
    bool unsavedEdits;
    bool deviceStillHoldsIt;
    std::string log;
    // The reason attached to the recovery offer, or empty when the device still holds the sound
    // and there is nothing to recover.
    std::optional<Reason> offered;
};

// The reply is compared with the kept sound, not with the preset it came from. If they match, the
// old baseline stays; if not, the device's content is taken over and the kept sound is offered for
// recovery.
TEST(CurrentEditBufferReply, TheStartupReadComparesWithTheKeptSound)
{
    const std::string diff = "(in: Type 1 #7)";
    // With reconnected as the loss reason, the offer depends on unsaved edits: with them it is
    // launched for a restored edit and reconnected otherwise, without them it is differs. The
    // launched reason given in the last case is passed on even though that sound has no edits.
    const KeptCase cases[] = {
        {"restored and still held", true, Reason::reconnected, true, true,
         "Startup read matches the restored edit; kept the preset it was modified from as the baseline", std::nullopt},
        {"restored with unsaved edits, lost", true, Reason::reconnected, true, false,
         "Startup read differs from the restored edit " + diff + "; the PCM content is the new baseline",
         Reason::launched},
        {"restored without edits, other sound", true, Reason::reconnected, false, false,
         "Startup read differs from the restored edit " + diff + "; the PCM content is the new baseline",
         Reason::differs},
        {"reconnected and still held", false, Reason::reconnected, true, true,
         "VOR 91 still holds the edited state after reconnecting", std::nullopt},
        {"reconnected, edits lost", false, Reason::reconnected, true, false,
         "VOR 91 lost the edited state while disconnected " + diff, Reason::reconnected},
        {"reconnected, no edits, other sound", false, Reason::reconnected, false, false,
         "VOR 91 holds another sound than the editor " + diff, Reason::differs},
        {"the offline sound", false, Reason::offlineSound, true, false,
         "VOR 91 does not hold the offline sound " + diff, Reason::offlineSound},
        {"after a launch", false, Reason::launched, false, false,
         "VOR 91 lost the edited state while disconnected " + diff, Reason::launched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        auto& s = h.s();
        const PCMEffect baseline = effectNamed("Kept");
        const PCMEffect sound = c.unsavedEdits ? edited(baseline, 2, 500) : baseline;
        // Parameter 7 is changed on top of the kept sound. An unsaved edit of #2 is therefore the
        // same on both sides and does not appear in the difference text, which names #7 alone.
        h.device.currentEditBuffer = c.deviceStillHoldsIt ? sound : edited(sound, 7, 700);
        const KeptEdit kept{sound, baseline, PCMLibraryPreset{1, 4, "Kept", "Rooms"}};
        // A kept edit goes into one of two slots, and the slot decides the wording of the log as
        // well as the reason for the offer.
        if (c.restored)
            partsOf(s).reading.startupRead().keepRestoredEdit(kept);
        else
            partsOf(s).reading.startupRead().keepEdit(kept, c.lossReason);
        partsOf(s).reading.startupRead().readinessChanged(); // the route is ready: the start-up read goes after its
                                                             // delay
        h.advance(0.75 + 1);                                 // the automatic-read delay, then the read
        ASSERT_TRUE(s.effect());
        EXPECT_TRUE(logContains(s, c.log)) << newestLog(s);
        // If the sound is still held, its edits go on counting against the original preset;
        // otherwise the sound just read is the new reference.
        EXPECT_EQ(partsOf(s).identity.soundIdentity().loadedEffectBaseline(),
                  c.deviceStillHoldsIt ? baseline : h.device.currentEditBuffer);
        const auto& offer = partsOf(s).history.editedSoundRecovery().offer();
        EXPECT_EQ(offer.has_value(), c.offered.has_value());
        // Both sides are tested because the expectation above does not stop the test when they
        // disagree, and an empty optional must not be read.
        if (offer && c.offered) {
            EXPECT_EQ(offer->reason, *c.offered);
            // The offer carries the kept sound with its own baseline, not the one adopted from the
            // device, so restoring it brings back its edited state.
            EXPECT_EQ(offer->effect, sound);
            EXPECT_EQ(offer->baseline, baseline);
            EXPECT_EQ(offer->differences, "Type 1 #7");
        }
        // One-shot expectations: the next reply finds none.
        EXPECT_FALSE(partsOf(s).reading.startupRead().restoredEdit());
        EXPECT_FALSE(partsOf(s).reading.startupRead().editBeforeConnectionLoss());
        EXPECT_EQ(partsOf(s).reading.startupRead().lossReason(), Reason::reconnected);
        EXPECT_FALSE(partsOf(s).reading.startupRead().token());
        EXPECT_FALSE(partsOf(s).reading.startupRead().operation());
    }
}

// Both slots are filled here, and the edit kept at the lost connection must win over the one
// restored at launch, because it was made later.
TEST(CurrentEditBufferReply, TheEditKeptOverALostConnectionIsNewerThanTheRestoredOne)
{
    struct Case {
        const char* name;
        bool deviceStillHoldsIt;
        std::string log;
    };
    const Case cases[] = {
        {"the device still holds the edit", true, "VOR 91 still holds the edited state after reconnecting"},
        {"the device lost it", false, "VOR 91 lost the edited state while disconnected (in: Type 1 #7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        auto& s = h.s();
        const PCMEffect baseline = effectNamed("Kept");
        // Changes #2 only. The newer sound adds #3, so a comparison with this older one would
        // report #3 as a difference even when the device held everything.
        const PCMEffect restored = edited(baseline, 2, 500);
        partsOf(s).reading.startupRead().keepRestoredEdit(
            {restored, baseline, PCMLibraryPreset{1, 4, "Kept", "Rooms"}});
        // The sound was edited further before the route went away, and the editor kept it then.
        const PCMEffect newer = edited(restored, 3, 300);
        // connectionLost takes the edit from the session, so the sound and its baseline have to be
        // in place before that call.
        s.setEffect(newer);
        partsOf(s).identity.soundIdentity().setLoadedEffectBaseline(baseline);
        partsOf(s).reading.startupRead().connectionLost();
        // In the lost case #7 is the only change from the newer sound. The expected text "(in:
        // Type 1 #7)" without #3 is what shows that the right edit was compared.
        h.device.currentEditBuffer = c.deviceStillHoldsIt ? newer : edited(newer, 7, 700);
        partsOf(s).reading.startupRead().readinessChanged(); // the route is back: the start-up read goes after its
                                                             // delay
        h.advance(0.75 + 1);
        EXPECT_TRUE(logContains(s, c.log)) << newestLog(s);
        EXPECT_EQ(partsOf(s).identity.soundIdentity().loadedEffectBaseline(),
                  c.deviceStillHoldsIt ? baseline : h.device.currentEditBuffer);
        EXPECT_EQ(s.isDirty(), false);
        const auto& offer = partsOf(s).history.editedSoundRecovery().offer();
        // Asserted in both directions: an offer appears when the device lost the edit and none
        // when it still holds it.
        ASSERT_EQ(offer.has_value(), !c.deviceStillHoldsIt);
        if (offer) {
            EXPECT_EQ(offer->reason, Reason::reconnected);
            EXPECT_EQ(offer->effect, newer); // Restore to PCM puts back the newer edit
            EXPECT_EQ(offer->baseline, baseline);
        }
    }
}

// The remembered program number can be out of date, so the sound that was read decides. Here the
// editor believes in program 1 while the device holds the factory sound of program 2.
TEST(CurrentEditBufferReply, AStartupReadOfAnotherProgramTakesItsNumberFromTheSound)
{
    ReadingHarness h(false, factoryMap());
    auto& s = h.s();
    // The product is recorded before the read starts, so the session already knows which device it
    // is dealing with.
    ProductProofOf(s).record(pcm91);
    const auto factory = *h.map->factoryEffect(0, 2);
    // An unchanged copy of a factory sound from the map, which lets its content be matched back to
    // bank 0, program 2.
    h.device.currentEditBuffer = factory;
    // Deliberately one program away from the sound on the device; this is the P0 0.1 named in the
    // log line below.
    partsOf(s).identity.soundIdentity().setDevicePreset(PCMLibraryPreset{0, 1, "", ""});
    partsOf(s).reading.startupRead().readinessChanged(); // the route is ready: the start-up read goes after its delay
    h.advance(0.75 + 1);                                 // the automatic-read delay, then the read
    EXPECT_TRUE(logContains(s, "The PCM may be on another program than P0 0.1; its number comes from the sound read"));
    ASSERT_TRUE(partsOf(s).identity.soundIdentity().devicePreset());
    EXPECT_EQ(partsOf(s).identity.soundIdentity().devicePreset()->id(), "0:2");
    // Finding the number from the sound corrects the device preset and the factory base, but does
    // not count as having loaded a library preset.
    EXPECT_FALSE(partsOf(s).identity.soundIdentity().loadedLibraryPreset());
    EXPECT_TRUE(partsOf(s).identity.soundIdentity().exactUnlocatedRestoreAvailable());
    EXPECT_EQ(partsOf(s).identity.soundIdentity().activeFactoryBaseBank(), 0);
    EXPECT_EQ(partsOf(s).identity.soundIdentity().activeFactoryBaseProgram(), 2);
    EXPECT_TRUE(logContains(s, "The PCM holds factory preset P0 0.2 "));
}

// ---- The Controls Mix lock

TEST(CurrentEditBufferReply, ALockedControlsMixSurvivesALibraryLoad)
{
    // The device map measures the mix's range of the factory preset's algorithm, without which
    // nothing is written live.
    ReadingHarness h(false, factoryMap());
    auto& s = h.s();
    partsOf(s).creative.actions().setControlsMixLocked(true);
    // The value to be kept is the one in the editor when the load arrives: 42 in parameter 0,
    // which the lock covers.
    s.setEffect(edited(effectNamed("Before"), 0, 42));
    // The loaded effect below is built with algorithm 6. If the map had another algorithm for this
    // preset, the range used for the write would not fit the sound, so the test stops here.
    ASSERT_EQ(factoryMap()->preset(1, 1)->algorithmID, 6);
    // The preset brings its own mix of 7, which differs from 42 so that the lock has something to
    // override.
    h.device.currentEditBuffer = edited(effectNamed("Loaded", 6), 0, 7);
    partsOf(s).reading.devicePresetLoads().readLoadedPreset(PCMLibraryPreset{1, 1, "Loaded", "Rooms"}, std::nullopt,
                                                            nullptr, std::nullopt, std::nullopt, false);
    h.advance(1);
    ASSERT_TRUE(s.effect());
    EXPECT_EQ(s.effect()->type1Parameters[0].absoluteValue(), 42);
    // The locked value is put into the baseline as well as the sound. If only the sound had it, a
    // preset that was just loaded would count as edited.
    EXPECT_FALSE(s.isDirty());
    EXPECT_EQ(partsOf(s).identity.soundIdentity().loadedEffectBaseline(), s.effect());
    EXPECT_TRUE(logContains(s, "Library preset kept locked Controls Mix at 42"));
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[0].absoluteValue(), 42); // written back live

    // A Creative load keeps the value too, but the sound then differs from the preset's.
    ReadingHarness c;
    auto& cs = c.s();
    partsOf(cs).creative.actions().setControlsMixLocked(true);
    cs.setEffect(edited(effectNamed("Before"), 0, 42));
    // Wire bank 9 matches the default pending preset in bank 9 because the dump below comes from
    // pcm91; pcm90 would need wire bank 5.
    const auto load = pendCreativeLoad(cs, 9);
    partsOf(cs).reading.adoption().adopt(dumpOf(edited(effectNamed("Random"), 0, 7)), 2345, load.token, false);
    ASSERT_TRUE(cs.effect());
    EXPECT_EQ(cs.effect()->type1Parameters[0].absoluteValue(), 42);
    // Here 42 goes into the sound while the baseline is not adjusted to it, the opposite of the
    // library load above.
    EXPECT_TRUE(cs.isDirty());
    EXPECT_FALSE(logContains(cs, "kept locked Controls Mix"));
}

// ---- Metadata after the reply

TEST(CurrentEditBufferReply, LiveMetadataStaysForTheSameContextOnly)
{
    ReadingHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Same", 1));
    // Built for the same product and device as the reads armed below, so the algorithm is the only
    // part of the context that changes in this test.
    partsOf(s).metadata.context().setLive(partsOf(s).metadata.context().forReply(pcm91, 0));
    PCMParameterSpecification described;
    // Type and offset together form the key, so this entry is found as {1, 5} in the catalog, the
    // same key as the display text shown below.
    described.type = PCMParameterType::patchable;
    described.offset = 5;
    partsOf(s).metadata.catalog().putSpecification(described);
    DisplayTextsOf(s).show({1, 5}, "5 dB");
    // Another name but the same algorithm number 1, so the sound changes while its parameter
    // descriptions remain valid.
    h.device.currentEditBuffer = effectNamed("Same Algo", 1);
    // The request waits for the stopped discovery's replies to fall quiet.
    const auto readUntilAdopted = [&] {
        // Advances in steps of 0.01 s, at most 300 of them or 3 s, and stops as soon as the reply
        // is adopted. One large step could also run the metadata refresh planned after the reply,
        // which the end of this test needs to be still waiting.
        for (int step = 0; step < 300 && s.isReadingCurrentBuffer(); ++step)
            h.advance(0.01);
    };
    partsOf(s).reading.reads().arm(pcm91, 0, false);
    readUntilAdopted();
    EXPECT_TRUE(partsOf(s).metadata.catalog().specifications().count({1, 5}));
    // Display texts go even when the specifications stay: a text such as "5 dB" describes a value
    // of the previous sound, not the parameter itself.
    EXPECT_TRUE(DisplayTextsOf(s).shown().empty());
    EXPECT_EQ(s.metadataStatus(), "Using confirmed PCM parameter catalog");

    // Algorithm 2 in place of 1 breaks the context, so the descriptions learned for algorithm 1 no
    // longer apply.
    h.device.currentEditBuffer = effectNamed("Other Algo", 2);
    partsOf(s).reading.reads().arm(pcm91, 0, false);
    readUntilAdopted();
    EXPECT_TRUE(partsOf(s).metadata.catalog().specifications().empty());
    EXPECT_EQ(s.metadataStatus(), "Using offline parameter catalog");

    // A refresh planned for a load that another one has replaced is skipped.
    s.supersedePresetOperations({});
    h.advance(1);
    EXPECT_TRUE(logContains(s, "Skipped obsolete post-CEB metadata refresh after its state or owner changed"));
}

} // namespace
} // namespace ostrel
