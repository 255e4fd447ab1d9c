#include "CreativeTestSupport.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "link/wired/LinkOf.h"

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
        partsOf(s).reading.startupRead().readinessChanged();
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
    EXPECT_FALSE(partsOf(s).creative.actions().randomFX(1.5, [&] { ++loaded; }));
    const auto decision = partsOf(s).creative.actions().pendingStartupQuestion();
    ASSERT_TRUE(decision);

    // An answer to a question that is no longer asked does nothing.
    partsOf(s).creative.actions().startupQuestion() = StartupCreativeRandomDecision{s.makeToken(), "Random FX"};
    partsOf(s).creative.startup().answer(Choice::cancel);
    EXPECT_TRUE(partsOf(s).creative.actions().startupAction());
    partsOf(s).creative.actions().startupQuestion() = decision;

    // Another Creative action still runs: cancelling this one leaves the session busy.
    partsOf(s).creative.actions().deferStart(PendingCreativeRandomStart{s.makeToken(), "Wild FX", 1, {}, {}});
    partsOf(s).creative.startup().answer(Choice::cancel);
    EXPECT_FALSE(partsOf(s).creative.actions().startupAction());
    EXPECT_FALSE(partsOf(s).creative.actions().pendingStartupQuestion());
    EXPECT_EQ(s.readStatus(), "Random FX was cancelled; startup Read PCM remains stopped.");
    EXPECT_TRUE(partsOf(s).creative.actions().isBusy());
    EXPECT_EQ(loaded, 0);
}

TEST(CreativeStartup, ReadingTheStateWaitsForAQuietLane)
{
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "unsolicited dumps still ignored" : "bytes arriving");
        StartupStage stage;
        auto& s = stage.s;
        partsOf(s).creative.actions().wildFX(0, {});
        if (window)
            IngressOf(s).ignoreUnsolicitedEffectsUntil(stage.h.queue.now() + 1);
        else
            stage.h.fromDevice({0xF0, 0x06});
        partsOf(s).creative.startup().answer(Choice::readStateThenStart);
        EXPECT_TRUE(stage.h.bufferRequests().empty());
        ASSERT_TRUE(partsOf(s).reading.quiescence().pending());
        EXPECT_EQ(partsOf(s).reading.quiescence().pending()->owner, PresetReadQuiescenceOwner::startupCreativeRead);
        EXPECT_EQ(partsOf(s).reading.quiescence().pending()->ownerID,
                  partsOf(s).creative.actions().startupAction()->decision.id);
    }
}

TEST(CreativeStartup, AStartWaitsForTheLoadingLibraryPreset)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(0, 12), effectNamed("Start"));
    const auto target = factorySlot(2, 5);
    h.device.programs[{2, 5}] = effectNamed("Target");
    partsOf(s).reading.devicePresetLoads().loadForEditing(target, false, {});

    EXPECT_FALSE(partsOf(s).creative.actions().start(CreativeRandomKind::randomFX, 0, {}, false, true));
    ASSERT_TRUE(partsOf(s).creative.actions().deferredStart());
    EXPECT_EQ(s.readStatus(), "Random FX is waiting for the selected Library preset to finish loading…");
    EXPECT_TRUE(partsOf(s).creative.actions().isBusy());
    partsOf(s).creative.actions().wildFX(0, {});
    EXPECT_EQ(s.readStatus(), "Random FX is already waiting for the selected Library preset to finish loading.");

    // The load's request waits for the stopped discovery's replies to fall quiet.
    for (int step = 0; step < 300 && partsOf(s).creative.actions().deferredStart(); ++step)
        h.advance(0.01);
    EXPECT_FALSE(partsOf(s).creative.actions().deferredStart());
    ASSERT_TRUE(partsOf(s).creative.actions().transaction()) << s.readStatus().value_or("");
    EXPECT_TRUE(partsOf(s).creative.actions().transaction()->recordsHistory) << "resumed as an undoable action";
    EXPECT_EQ(partsOf(s).creative.actions().transaction()->before->loadedLibraryPreset, target);
    EXPECT_EQ(h.programChanges().size(), 2u);
}

} // namespace
} // namespace ostrel
