/*
 * Runs a whole editor session against a fake device to check three things: what a settings change
 * resets, when and how a sound reverts to its loaded baseline, and how the device map decides
 * which parameters count. Each test builds its own SessionHarness, reaches the session's parts
 * through partsOf, and puts state in place by hand before the call under test. Delayed work runs
 * when the test advances h.queue, so no real time passes.
 */
#include "SessionTestSupport.h"
#include "editor/session/PlaceholderParameters.h"
#include "identity/wired/SoundIdentityOf.h"
#include "metadata/wired/MetadataOf.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/LoadedPresetRevert.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <algorithm>

namespace ostrel {
namespace {
using namespace sessiontest;

// Both the session's environment and the expectations below take their map from here, so the
// algorithm and offsets a test picks are ones the session's map knows.
std::shared_ptr<const DeviceMap> syntheticMap()
{
    return testsupport::sharedCompleteMap();
}

// ---- Device ID and settings

TEST(FilesDeviceID, ANewIDRestartsRouteProofAndForgetsWhatTheOldOneTaught)
{
    SessionHarness h;
    auto s = h.injected();
    // The token, the flag and the probe are planted directly, without a real discovery. They are
    // the state that a change of Device ID has to clear, and the calls in between must leave the
    // token alone.
    const UUID pass = s->makeToken();
    DiscoveryOf(*s).setToken(pass);
    DisplayTextsOf(*s).setValuesAreTheDevicesOwn(true);
    PendingCreativeProductProbe probe;
    probe.action = "Random FX";
    partsOf(*s).creative.actions().startProbe(probe);

    partsOf(*s).files.settings().setDeviceID(partsOf(*s).files.settings().deviceID()); // the same ID: nothing happens
    EXPECT_TRUE(h.fake->routeVerificationDeviceIDs().empty());
    EXPECT_EQ(DiscoveryOf(*s).token(), pass);
    EXPECT_TRUE(partsOf(*s).creative.actions().probe());

    // Settings that do not address the device reset nothing either.
    partsOf(*s).files.settings().setMidiChannel(4);
    partsOf(*s).files.settings().setAdjustFeedbackCC(12);
    partsOf(*s).files.settings().setOnlineEditing(false);
    EXPECT_EQ(partsOf(*s).files.settings().midiChannel(), 4);
    EXPECT_EQ(partsOf(*s).files.settings().adjustFeedbackCC(), 12);
    EXPECT_EQ(DiscoveryOf(*s).token(), pass);

    // A really different ID makes everything learned under the old one doubtful: one route check
    // goes out for 16, the planted state is gone, and the stopped probe is reported under its
    // action name.
    partsOf(*s).files.settings().setDeviceID(16);
    EXPECT_EQ(partsOf(*s).files.settings().deviceID(), 16);
    EXPECT_EQ(h.fake->routeVerificationDeviceIDs(), std::vector<uint8_t>{16});
    EXPECT_FALSE(DiscoveryOf(*s).token());
    EXPECT_FALSE(DisplayTextsOf(*s).valuesAreTheDevicesOwn());
    EXPECT_FALSE(partsOf(*s).creative.actions().probe());
    ASSERT_TRUE(s->errorText());
    EXPECT_EQ(s->errorText()->rfind("Random FX stopped while identifying VOR 91 because the Device ID changed", 0), 0u);
}

TEST(FilesDeviceID, AnIDThatIsNotOneByteIsNeverStored)
{
    SessionHarness h;
    auto s = h.injected();
    partsOf(*s).files.settings().setDeviceID(3);
    // The values -1 and 256 lie just outside one byte. Narrowed without a check, 256 would become
    // 0 and 900 would become 132, both plausible IDs, so the setter has to refuse before it
    // converts. The ID 3 set above shows that the old value is kept.
    for (int wrong : {-1, 256, 900}) {
        partsOf(*s).files.settings().setDeviceID(wrong);
        EXPECT_EQ(partsOf(*s).files.settings().deviceID(), 3) << wrong;
    }
    EXPECT_TRUE(logContains(*s, "Ignored Device ID 900; kept Device ID 3"));
}

TEST(FilesDeviceID, TurningFollowOffCancelsTheScheduledFollowRead)
{
    // The run with true is the control: setting follow on again must leave the waiting read in
    // place, which shows that turning it off is what cancels the read.
    for (bool on : {false, true}) {
        SessionHarness h;
        auto s = h.injected();
        partsOf(*s).files.settings().setFollowHardwareChanges(true);
        partsOf(*s).link.programSelection().follow(std::nullopt, "program 3", false);
        ASSERT_TRUE(partsOf(*s).link.programSelection().hasFollowReadWaiting());
        partsOf(*s).files.settings().setFollowHardwareChanges(on);
        h.queue.advance(2.0);
        EXPECT_EQ(logContains(*s, "Follow PCM · reading Current Edit Buffer after program 3"), on) << on;
        EXPECT_EQ(partsOf(*s).files.settings().followHardwareChanges(), on);
    }
}

// ---- Revert to the loaded preset

TEST(FilesRevert, PutsTheLoadedSoundBackAsOneUndoStep)
{
    SessionHarness h;
    auto s = h.injected();
    PCMEffect loaded = effectNamed("Loaded");
    loaded.softRowAssignments[2] = 255;
    s->setEffect(loaded);
    SoundIdentityOf(*s).setLoadedEffectBaseline(loaded);

    // The two sounds differ in one soft row, 255 against 127, and these values count as the same
    // sound. Revert then has nothing to do: it must leave 127 in place and add no undo step.
    PCMEffect sameSound = loaded;
    sameSound.softRowAssignments[2] = 127;
    s->setEffect(sameSound);
    EXPECT_FALSE(partsOf(*s).history.revert().canRevert());
    partsOf(*s).history.revert().revert();
    EXPECT_EQ(s->effect(), sameSound);
    EXPECT_TRUE(partsOf(*s).history.editHistory().undoEntries().empty());

    PCMEffect edited = loaded;
    edited.type2Parameters[1] += 3;
    s->setEffect(edited);
    partsOf(*s).snapshots.comparisonSnapshots().setActiveSlot(4);
    // A deferred random start blocks the revert. The read status is cleared first so that any text
    // found afterwards must come from the refusal.
    partsOf(*s).creative.actions().deferStart(PendingCreativeRandomStart{s->makeToken(), "Random FX"});
    s->setReadStatus(std::nullopt);
    partsOf(*s).history.revert().revert();
    EXPECT_TRUE(s->readStatus()); // refused, and says why
    EXPECT_EQ(s->effect(), edited);
    EXPECT_TRUE(partsOf(*s).history.editHistory().undoEntries().empty());

    // Taking the deferred start out lifts the block, and the same revert now goes through.
    partsOf(*s).creative.actions().takeDeferredStart();
    ASSERT_TRUE(partsOf(*s).history.revert().canRevert());
    partsOf(*s).history.revert().revert();
    EXPECT_EQ(s->effect(), loaded);
    ASSERT_EQ(partsOf(*s).history.editHistory().undoEntries().size(), 1u);
    EXPECT_EQ(partsOf(*s).history.editHistory().undoEntries()[0].after.effect, loaded);
    // Slot 4 was active before the revert. The reverted sound is no longer that snapshot's, so the
    // state after the step names no slot.
    EXPECT_FALSE(partsOf(*s).history.editHistory().undoEntries()[0].after.activeComparisonSnapshotSlot);
    EXPECT_EQ(partsOf(*s).history.editHistory().undoEntries()[0].before.effect, edited);
    EXPECT_FALSE(partsOf(*s).history.editHistory().isApplying());
}

// ---- Parameter placeholders, read routes and product texts

TEST(FilesComparisons, PlaceholderSlotsAreThoseTheMapDoesNotDescribeAsLive)
{
    SessionHarness h;
    auto env = h.environment();
    env.deviceMap = [] { return syntheticMap(); };
    auto s = EditorSession::create(env, h.fake);
    const uint8_t algorithm = syntheticMap()->document()->algorithms.front().id;
    struct Case {
        uint8_t algorithmID;
        PCMParameterType type;
        int offset;
        bool placeholder;
    };
    // False covers two situations: a live parameter, and input the map can't judge. Offset 80 fits
    // a byte and its algorithm is known, so its absence makes it a placeholder; offset 256 or
    // algorithm 200 gives no such ground.
    const Case cases[] = {
        {algorithm, PCMParameterType::patchable, 0, false},   // "Mix"
        {algorithm, PCMParameterType::system, 0, true},       // maximum 0
        {algorithm, PCMParameterType::patchable, 7, true},    // "?" / "?"
        {algorithm, PCMParameterType::patchable, 80, true},   // not in the map
        {algorithm, PCMParameterType::patchable, 256, false}, // not an offset
        {200, PCMParameterType::patchable, 0, false},         // an algorithm the map does not know
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlaceholderParameter(s->deviceMap().get(), c.algorithmID, c.type, c.offset), c.placeholder)
            << int(c.algorithmID) << " " << c.offset;
}

// The session judges a sound against its loaded baseline with the device map it was given.
TEST(FilesComparisons, AValueTheMapSaysIsUnusedLeavesTheSoundUnmodified)
{
    SessionHarness h;
    auto env = h.environment();
    env.deviceMap = [] { return syntheticMap(); };
    auto s = EditorSession::create(env, h.fake);
    const PCMEffect factory = *syntheticMap()->factoryEffect(3, 7);
    const auto unlisted = syntheticMap()->unlistedType1Offsets(factory.algorithmID);
    ASSERT_TRUE(unlisted && !unlisted->empty());
    int usedOffset = 0;
    // Finds the lowest offset the map does list. If 0, 1 and 3 were unlisted, the loop would stop
    // at 2.
    while (std::find(unlisted->begin(), unlisted->end(), usedOffset) != unlisted->end())
        ++usedOffset;
    SoundIdentityOf(*s).setLoadedEffectBaseline(factory);
    for (const bool used : {false, true}) {
        PCMEffect changed = factory;
        // The used case relies on 77 differing from the factory value at that offset; an equal
        // value would leave the sound unmodified and fail the check.
        changed.type1Parameters[size_t(used ? usedOffset : unlisted->front())] =
            PCMParameterValue::fromAbsoluteValue(77);
        s->setEffect(changed);
        SoundIdentityOf(*s).refreshDirtyState();
        EXPECT_EQ(s->isDirty(), used) << used;
        EXPECT_EQ(partsOf(*s).history.revert().canRevert(), used) << used;
    }
}

} // namespace
} // namespace ostrel
