#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {
using namespace e2e;

using Choice = StartupCreativeRandomChoice;

// The device holds the map's factory programs and "Device Sound"; the window has opened and its
// start-up read is under way.
struct StartupStage {
    EmulatorSession h{EmulatorSession::Route::usbInterface, testsupport::sharedCompleteMap()};
    EditorSessionView& v = h.view();
    const PCMEffect deviceSound = VOR91Emulator::makeEffect("Device Sound");
    StartupStage()
    {
        holdFactoryPrograms(h, *testsupport::sharedCompleteMap());
        h.device.currentEditBuffer = deviceSound;
        h.openWindow();
        h.advanceUntil([&] { return v.isReadingCurrentBuffer(); }, 15);
    }
};

// Random FX asked for while the start-up read runs stops the read and asks the user first,
// superseding a Random Parameters request that waited for the read; until the answer nothing is
// read, edited or started. Reading the state first gives the action its Undo; starting now gives
// the first Undo up; cancelling leaves the read stopped. A second answer changes nothing.
TEST(CreativeStartupE2E, AStartDuringTheStartupReadAsksTheUserFirst)
{
    struct Case {
        Choice choice;
        std::string answered; // the status the answer leaves at once
    };
    const Case cases[] = {
        {Choice::cancel, "Random FX was cancelled; startup Read PCM remains stopped."},
        {Choice::readStateThenStart, "Waiting for older Current Edit Buffer replies to become quiet before reading PCM…"},
        {Choice::startNowWithoutUndo, "Loading "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        StartupStage stage;
        auto& v = stage.v;
        auto& h = stage.h;
        ASSERT_TRUE(v.isReadingCurrentBuffer());
        v.randomParameters(ParameterRandomizationIntensity::wild, 0);

        v.randomFX(1.5);
        const auto decision = v.pendingStartupCreativeRandomDecision();
        ASSERT_TRUE(decision);
        EXPECT_EQ(decision->actionTitle, "Random FX");
        EXPECT_EQ(v.readStatus(), "Startup Read PCM stopped · choose whether Random FX should read the current state "
                                  "for Undo or start immediately.");
        EXPECT_FALSE(v.isReadingCurrentBuffer()) << "the start-up read is stopped";
        EXPECT_TRUE(v.isCreativeRandomBusy());
        EXPECT_TRUE(h.logged("Cancelled startup-deferred Random Parameters: Random FX superseded it"));
        EXPECT_TRUE(h.logged("Random FX is waiting for the user's startup-state decision"));
        EXPECT_FALSE(v.canEditParameters());
        EXPECT_EQ(v.readStatus(),
                  "Choose how the pending Creative action should handle startup Read PCM before editing parameters.");
        v.wildFX(0);
        EXPECT_EQ(v.readStatus(), "Random FX is waiting for the startup-state choice; Wild FX has not started.");
        EXPECT_EQ(v.pendingStartupCreativeRandomDecision(), decision);
        const size_t reads = h.editBufferRequests();
        const size_t heard = h.heard().size();
        h.advance(2);
        EXPECT_EQ(h.editBufferRequests(), reads) << "nothing is read until the user answers";
        EXPECT_TRUE(programSelections(h, heard).empty());

        v.resolveStartupCreativeRandomDecision(c.choice);
        EXPECT_FALSE(v.pendingStartupCreativeRandomDecision());
        ASSERT_TRUE(v.readStatus());
        EXPECT_EQ(v.readStatus()->rfind(c.answered, 0), 0u) << *v.readStatus();
        h.advance(30);
        const auto settled = v.readStatus();
        v.resolveStartupCreativeRandomDecision(Choice::startNowWithoutUndo);
        EXPECT_EQ(v.readStatus(), settled) << "a second answer";
        switch (c.choice) {
        case Choice::cancel:
            EXPECT_TRUE(h.logged("Cancelled Random FX at the startup-state decision"));
            EXPECT_EQ(h.editBufferRequests(), reads);
            EXPECT_TRUE(programSelections(h, heard).empty());
            EXPECT_EQ(v.effect(), std::nullopt) << "nothing was read or loaded";
            break;
        case Choice::readStateThenStart:
            EXPECT_EQ(h.editBufferRequests(), reads + 1);
            ASSERT_TRUE(v.canUndo());
            EXPECT_EQ(v.undoActionName(), "Random FX");
            v.undo();
            EXPECT_EQ(v.effect(), stage.deviceSound) << "Undo returns to the state read first";
            break;
        case Choice::startNowWithoutUndo:
            EXPECT_FALSE(v.canUndo());
            EXPECT_EQ(v.undoUnavailableReason(), "Random FX started before the PCM state was read");
            EXPECT_FALSE(programSelections(h, heard).empty());
            break;
        }
    }
}

} // namespace
} // namespace ostrel
