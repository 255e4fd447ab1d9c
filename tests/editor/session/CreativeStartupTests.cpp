#include "CreativeTestSupport.h"
#include "editor/session/EditorSessionParts.h"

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
        s.parts().startupRead.readinessChanged();
    }
};

TEST(CreativeStartup, AStartDuringTheStartupReadAsksTheUserFirst)
{
    StartupStage stage;
    auto& s = stage.s;
    const UUID parkedRandom = s.makeToken();
    s.parts().creativeActions.parkRandomParameters(
        PendingStartupRandomParametersAction{parkedRandom, ParameterRandomizationIntensity::wild, 0, {}});
    int loaded = 0;

    EXPECT_FALSE(s.parts().creativeActions.randomFX(1.5, [&] { ++loaded; }));
    const auto decision = s.parts().creativeActions.pendingStartupQuestion();
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->actionTitle, "Random FX");
    EXPECT_EQ(s.readStatus(), "Startup Read PCM stopped · choose whether Random FX should read the current state for "
                              "Undo or start immediately.");
    EXPECT_TRUE(s.parts().creativeActions.isBusy());
    EXPECT_FALSE(s.parts().startupRead.operation()) << "the start-up read is stopped";
    EXPECT_FALSE(s.parts().creativeActions.startupRandomParameters());
    EXPECT_TRUE(logContains(s, "Cancelled startup-deferred Random Parameters: Random FX superseded it"));
    EXPECT_TRUE(logContains(s, "Random FX is waiting for the user's startup-state decision"));
    EXPECT_FALSE(s.canEditParameters());
    EXPECT_EQ(s.readStatus(),
              "Choose how the pending Creative action should handle startup Read PCM before editing parameters.");

    s.parts().creativeActions.wildFX(0, {});
    EXPECT_EQ(s.readStatus(), "Random FX is waiting for the startup-state choice; Wild FX has not started.");
    EXPECT_EQ(s.parts().creativeActions.pendingStartupQuestion(), decision);
    stage.h.advance(2);
    EXPECT_TRUE(stage.h.bufferRequests().empty()) << "nothing is read until the user answers";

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
    EXPECT_TRUE(logContains(s, "Cancelled Random FX at the startup-state decision"));
    EXPECT_TRUE(s.parts().creativeActions.isBusy());
    s.parts().creativeStartup.answer(Choice::startNowWithoutUndo);
    EXPECT_EQ(s.readStatus(), "Random FX was cancelled; startup Read PCM remains stopped.") << "a second answer";
    EXPECT_EQ(loaded, 0);
}

TEST(CreativeStartup, ReadingTheStateFirstGivesTheActionItsUndo)
{
    StartupStage stage;
    auto& s = stage.s;
    s.parts().creativeActions.randomFX(0, {});
    s.parts().creativeStartup.answer(Choice::readStateThenStart);
    ASSERT_TRUE(s.parts().creativeActions.startupAction());
    EXPECT_TRUE(s.parts().currentEditBufferReads.token());
    EXPECT_EQ(s.parts().creativeActions.startupAction()->expectedReadToken, s.parts().currentEditBufferReads.token());
    EXPECT_TRUE(s.parts().creativeActions.isBusy());

    stage.h.advance(0.1);
    EXPECT_FALSE(s.parts().creativeActions.startupAction());
    EXPECT_EQ(s.parts().creativeActions.transaction() ? s.parts().creativeActions.transaction()->before->effect
                                                      : std::nullopt,
              effectNamed("Device Sound"))
        << s.readStatus().value_or("") << " / " << s.errorText().value_or("");
}

TEST(CreativeStartup, ReadingTheStateWaitsForAQuietLane)
{
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "unsolicited dumps still ignored" : "bytes arriving");
        StartupStage stage;
        auto& s = stage.s;
        s.parts().creativeActions.wildFX(0, {});
        if (window)
            s.parts().sysExIngress.ignoreUnsolicitedEffectsUntil(stage.h.queue.now() + 1);
        else
            stage.h.fromDevice({0xF0, 0x06});
        s.parts().creativeStartup.answer(Choice::readStateThenStart);
        EXPECT_TRUE(stage.h.bufferRequests().empty());
        ASSERT_TRUE(s.parts().readQuiescence.pending());
        EXPECT_EQ(s.parts().readQuiescence.pending()->owner, PresetReadQuiescenceOwner::startupCreativeRead);
        EXPECT_EQ(s.parts().readQuiescence.pending()->ownerID, s.parts().creativeActions.startupAction()->decision.id);
    }
}

TEST(CreativeStartup, StartingNowGivesUpTheFirstUndo)
{
    StartupStage stage;
    auto& s = stage.s;
    stage.h.advance(0);
    seedHistoryStep(s, "Parameter");
    s.parts().creativeActions.wildFX(2.5, {});
    s.parts().creativeStartup.answer(Choice::startNowWithoutUndo);
    ASSERT_TRUE(s.parts().creativeActions.transaction()) << s.readStatus().value_or("");
    EXPECT_EQ(s.parts().creativeActions.transaction()->kind, CreativeRandomKind::wildFX);
    EXPECT_FALSE(s.parts().creativeActions.transaction()->recordsHistory);
    EXPECT_TRUE(s.parts().editHistory.undoEntries().empty());
    EXPECT_EQ(s.parts().undoRedoAvailability.undoUnavailableReason(), "Wild FX started before the PCM state was read");
    EXPECT_EQ(stage.h.programChanges().size(), 1u);
}

TEST(CreativeStartup, AStartWaitsForTheLoadingLibraryPreset)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(0, 12), effectNamed("Start"));
    const auto target = factorySlot(2, 5);
    h.device.programs[{2, 5}] = effectNamed("Target");
    s.parts().devicePresetLoads.loadForEditing(target, false, {});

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
