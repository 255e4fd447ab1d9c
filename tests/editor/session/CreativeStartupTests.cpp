#include "CreativeTestSupport.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {
namespace {
using namespace sessiontest;

using Choice = StartupCreativeRandomChoice;

// A session whose start-up read is scheduled, so a Creative start asks the user first.
struct StartupStage {
    CreativeHarness h;
    EditorSession& s = h.s();
    StartupStage()
    {
        h.device.currentEditBuffer = effectNamed("Device Sound");
        s.parts().reading.startupRead().readinessChanged();
    }
};

// The question, the answers and Undo after each are checked on the emulator
// (CreativeStartupE2ETests). An answer to a question no longer asked, and a cancel while another
// Creative action still waits, need the session's own questions arranged.
TEST(CreativeStartup, AStaleAnswerChangesNothingAndACancelLeavesOtherWorkRunning)
{
    StartupStage stage;
    auto& s = stage.s;
    int loaded = 0;
    EXPECT_FALSE(s.parts().creativeActions.randomFX(1.5, [&] { ++loaded; }));
    const auto decision = s.parts().creativeActions.pendingStartupQuestion();
    ASSERT_TRUE(decision);

    // An answer to a question that is no longer asked does nothing.
    s.parts().creativeActions.startupQuestion() = StartupCreativeRandomDecision{s.makeToken(), "Random FX"};
    s.parts().creativeStartup.answer(Choice::cancel);
    EXPECT_TRUE(s.parts().creativeActions.startupAction());
    s.parts().creativeActions.startupQuestion() = decision;

    // Another Creative action still runs: cancelling this one leaves the session busy.
    s.parts().creativeActions.deferStart(PendingCreativeRandomStart{s.makeToken(), "Wild FX", 1, {}, {}});
    s.parts().creativeStartup.answer(Choice::cancel);
    EXPECT_FALSE(s.parts().creativeActions.startupAction());
    EXPECT_FALSE(s.parts().creativeActions.pendingStartupQuestion());
    EXPECT_EQ(s.readStatus(), "Random FX was cancelled; startup Read PCM remains stopped.");
    EXPECT_TRUE(s.parts().creativeActions.isBusy());
    EXPECT_EQ(loaded, 0);
}

TEST(CreativeStartup, ReadingTheStateWaitsForAQuietLane)
{
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "unsolicited dumps still ignored" : "bytes arriving");
        StartupStage stage;
        auto& s = stage.s;
        s.parts().creativeActions.wildFX(0, {});
        if (window)
            s.parts().link.ingress().ignoreUnsolicitedEffectsUntil(stage.h.queue.now() + 1);
        else
            stage.h.fromDevice({0xF0, 0x06});
        s.parts().creativeStartup.answer(Choice::readStateThenStart);
        EXPECT_TRUE(stage.h.bufferRequests().empty());
        ASSERT_TRUE(s.parts().reading.quiescence().pending());
        EXPECT_EQ(s.parts().reading.quiescence().pending()->owner, PresetReadQuiescenceOwner::startupCreativeRead);
        EXPECT_EQ(s.parts().reading.quiescence().pending()->ownerID, s.parts().creativeActions.startupAction()->decision.id);
    }
}

TEST(CreativeStartup, AStartWaitsForTheLoadingLibraryPreset)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(0, 12), effectNamed("Start"));
    const auto target = factorySlot(2, 5);
    h.device.programs[{2, 5}] = effectNamed("Target");
    s.parts().reading.devicePresetLoads().loadForEditing(target, false, {});

    EXPECT_FALSE(s.parts().creativeActions.start(CreativeRandomKind::randomFX, 0, {}, false, true));
    ASSERT_TRUE(s.parts().creativeActions.deferredStart());
    EXPECT_EQ(s.readStatus(), "Random FX is waiting for the selected Library preset to finish loading…");
    EXPECT_TRUE(s.parts().creativeActions.isBusy());
    s.parts().creativeActions.wildFX(0, {});
    EXPECT_EQ(s.readStatus(), "Random FX is already waiting for the selected Library preset to finish loading.");

    // The load's request waits for the stopped discovery's replies to fall quiet.
    for (int step = 0; step < 300 && s.parts().creativeActions.deferredStart(); ++step)
        h.advance(0.01);
    EXPECT_FALSE(s.parts().creativeActions.deferredStart());
    ASSERT_TRUE(s.parts().creativeActions.transaction()) << s.readStatus().value_or("");
    EXPECT_TRUE(s.parts().creativeActions.transaction()->recordsHistory) << "resumed as an undoable action";
    EXPECT_EQ(s.parts().creativeActions.transaction()->before->loadedLibraryPreset, target);
    EXPECT_EQ(h.programChanges().size(), 2u);
}

} // namespace
} // namespace ostrel
