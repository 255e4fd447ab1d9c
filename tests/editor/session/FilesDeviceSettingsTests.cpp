/*
 * Drives a whole editor session through its parts and checks what a settings change, a revert or a
 * device map lookup does to state held elsewhere. A test arranges state in one part, acts through
 * another and then reads results such as the error text, the read status, the log or the undo
 * entries. Sessions come from the harness's injected(), or from EditorSession::create with an
 * edited environment where the device map matters.
 */
#include "SessionTestSupport.h"
#include "editor/session/PlaceholderParameters.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/LoadedPresetRevert.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>

namespace ostrel {
namespace {
using namespace sessiontest;

std::shared_ptr<const DeviceMap> syntheticMap()
{
    // The tests look up ids and offsets in this map and give the session a callback to the same
    // function, so expected values and session work from the same data.
    return testsupport::sharedCompleteMap();
}

// ---- Device ID and settings

TEST(FilesDeviceID, ANewIDRestartsRouteProofAndForgetsWhatTheOldOneTaught)
{
    SessionHarness h;
    auto s = h.injected();
    // The token, the display text flag and the probe belong to other parts than the settings. They
    // are set first so that their later loss can be put down to the ID change.
    const UUID pass = s->makeToken();
    s->parts().metadata.discovery().setToken(pass);
    s->parts().metadata.displayTexts().setValuesAreTheDevicesOwn(true);
    PendingCreativeProductProbe probe;
    probe.action = "Random FX";
    s->parts().creative.actions().startProbe(probe);

    s->parts().files.settings().setDeviceID(s->parts().files.settings().deviceID()); // the same ID: nothing happens
    EXPECT_TRUE(h.fake->routeVerificationDeviceIDs().empty());
    EXPECT_EQ(s->parts().metadata.discovery().token(), pass);
    EXPECT_TRUE(s->parts().creative.actions().probe());

    // Settings that do not address the device reset nothing either.
    s->parts().files.settings().setMidiChannel(4);
    s->parts().files.settings().setAdjustFeedbackCC(12);
    s->parts().files.settings().setOnlineEditing(false);
    EXPECT_EQ(s->parts().files.settings().midiChannel(), 4);
    EXPECT_EQ(s->parts().files.settings().adjustFeedbackCC(), 12);
    EXPECT_EQ(s->parts().metadata.discovery().token(), pass);

    // A real change, unlike the repeated ID above: one route verification goes out, addressed to
    // 16, and the token, the flag and the probe are all gone afterwards.
    s->parts().files.settings().setDeviceID(16);
    EXPECT_EQ(s->parts().files.settings().deviceID(), 16);
    EXPECT_EQ(h.fake->routeVerificationDeviceIDs(), std::vector<uint8_t>{16});
    EXPECT_FALSE(s->parts().metadata.discovery().token());
    EXPECT_FALSE(s->parts().metadata.displayTexts().valuesAreTheDevicesOwn());
    EXPECT_FALSE(s->parts().creative.actions().probe());
    ASSERT_TRUE(s->errorText());
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message free. The leading words are the action given to the probe.
    EXPECT_EQ(s->errorText()->rfind("Random FX stopped while identifying VOR 91 because the Device ID changed", 0), 0u);
}

TEST(FilesDeviceID, AnIDThatIsNotOneByteIsNeverStored)
{
    SessionHarness h;
    auto s = h.injected();
    s->parts().files.settings().setDeviceID(3);
    // The setter takes an int, so values outside 0 to 255 reach it. Narrowed to a byte, 256 would
    // turn into 0 and 900 into 132; the test demands that 3 stays instead.
    for (int wrong : {-1, 256, 900}) {
        s->parts().files.settings().setDeviceID(wrong);
        EXPECT_EQ(s->parts().files.settings().deviceID(), 3) << wrong;
    }
    EXPECT_TRUE(logContains(*s, "Ignored Device ID 900; kept Device ID 3"));
}

TEST(FilesDeviceID, TurningFollowOffCancelsTheScheduledFollowRead)
{
    // Setting the value that is already on must leave the waiting read alone, and switching to off
    // must drop it. Both rounds start from a fresh session with follow on.
    for (bool on : {false, true}) {
        SessionHarness h;
        auto s = h.injected();
        s->parts().files.settings().setFollowHardwareChanges(true);
        s->parts().link.programSelection().follow(std::nullopt, "program 3", false);
        // Without a read waiting here, the round for off would pass without having cancelled
        // anything.
        ASSERT_TRUE(s->parts().link.programSelection().hasFollowReadWaiting());
        s->parts().files.settings().setFollowHardwareChanges(on);
        // Moves the queue past the delay of the follow read, so a read that was not cancelled has
        // run and logged its line by the next check.
        h.queue.advance(2.0);
        EXPECT_EQ(logContains(*s, "Follow PCM · reading Current Edit Buffer after program 3"), on) << on;
        EXPECT_EQ(s->parts().files.settings().followHardwareChanges(), on);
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
    s->parts().identity.soundIdentity().setLoadedEffectBaseline(loaded);

    // Differs from the loaded sound only in soft row assignment 2, 127 against 255. Revert counts
    // the two as the same sound, so it leaves the 127 in place and records no undo step.
    PCMEffect sameSound = loaded;
    sameSound.softRowAssignments[2] = 127;
    s->setEffect(sameSound);
    EXPECT_FALSE(s->parts().history.revert().canRevert());
    s->parts().history.revert().revert();
    EXPECT_EQ(s->effect(), sameSound);
    EXPECT_TRUE(s->parts().history.editHistory().undoEntries().empty());

    PCMEffect edited = loaded;
    edited.type2Parameters[1] += 3;
    // A changed parameter value, unlike the soft row difference above, is a real edit and makes a
    // revert possible.
    s->setEffect(edited);
    s->parts().snapshots.comparisonSnapshots().setActiveSlot(4);
    // A deferred random start blocks the revert. The status is cleared next, so any text found
    // after the call was put there by the refusal.
    s->parts().creative.actions().deferStart(PendingCreativeRandomStart{s->makeToken(), "Random FX"});
    s->setReadStatus(std::nullopt);
    s->parts().history.revert().revert();
    EXPECT_TRUE(s->readStatus()); // refused, and says why
    EXPECT_EQ(s->effect(), edited);
    EXPECT_TRUE(s->parts().history.editHistory().undoEntries().empty());

    // Taking the deferred start out removes the block; the edited sound and the active slot 4 are
    // still as they were.
    s->parts().creative.actions().takeDeferredStart();
    ASSERT_TRUE(s->parts().history.revert().canRevert());
    s->parts().history.revert().revert();
    EXPECT_EQ(s->effect(), loaded);
    ASSERT_EQ(s->parts().history.editHistory().undoEntries().size(), 1u);
    EXPECT_EQ(s->parts().history.editHistory().undoEntries()[0].after.effect, loaded);
    // Slot 4 was active before the revert, but the recorded state after it has none, so redoing
    // this step does not bring the slot back.
    EXPECT_FALSE(s->parts().history.editHistory().undoEntries()[0].after.activeComparisonSnapshotSlot);
    EXPECT_EQ(s->parts().history.editHistory().undoEntries()[0].before.effect, edited);
    EXPECT_FALSE(s->parts().history.editHistory().isApplying());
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
    // An offset of 80 is valid but undescribed, which makes it a placeholder. An offset of 256 or
    // an unknown algorithm gives false, so a lack of knowledge about the algorithm does not hide
    // its parameters.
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
    // The loop below reads front(), which needs at least one unlisted offset.
    ASSERT_TRUE(unlisted && !unlisted->empty());
    // Finds the lowest offset the map does list: with 0, 1 and 3 unlisted it would stop at 2.
    int usedOffset = 0;
    while (std::find(unlisted->begin(), unlisted->end(), usedOffset) != unlisted->end())
        ++usedOffset;
    s->parts().identity.soundIdentity().setLoadedEffectBaseline(factory);
    for (const bool used : {false, true}) {
        // Starts from the factory sound in each round, so the second round differs from the
        // baseline at the used offset alone.
        PCMEffect changed = factory;
        changed.type1Parameters[size_t(used ? usedOffset : unlisted->front())] =
            PCMParameterValue::fromAbsoluteValue(77);
        s->setEffect(changed);
        // The dirty mark is brought up to date explicitly after setEffect, before it is compared
        // with what revert reports.
        s->parts().identity.soundIdentity().refreshDirtyState();
        EXPECT_EQ(s->isDirty(), used) << used;
        EXPECT_EQ(s->parts().history.revert().canRevert(), used) << used;
    }
}

} // namespace
} // namespace ostrel
