/*
 * Drives the custom controls and ADJUST through a live session on the simulated transport and
 * checks what is sent, stored, logged and recorded for undo. Setting a value or text changes the
 * effect and the undo history, sending a value goes through a lane per control that limits the
 * rate, and applying a value stands for a change reported by the device. Names take a slower
 * route, uploaded once typing pauses. Time moves only when a test advances the harness queue, so
 * the order of edits and advances decides each result.
 */
#include "LiveTestSupport.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// (control ID, value) of every Custom Control Value message sent.
std::vector<std::pair<int, int>> controlValues(const LiveHarness& h)
{
    std::vector<std::pair<int, int>> result;
    // Byte 5 is the control ID and byte 6 its value. The filter in sent() guarantees just five
    // bytes, so this relies on value messages being complete.
    for (const auto& m : h.sent(PCM91SysEx::customControlValueMessageID))
        result.emplace_back(m[5], m[6]);
    return result;
}

TEST(ControlValues, ASliderBurstSendsTheFirstAndTheLatestValueOnly)
{
    LiveHarness h;
    auto& s = h.s();
    for (uint8_t value : {10, 11, 12}) {
        s.parts().soundEdits.setControlValue(0, value);
        s.parts().soundEdits.sendControlValue(0, value);
        h.queue.advance(0.005);
    }
    // The clock stands at 0.015 s. 10 went out at once, 11 was held back by the lane and then
    // replaced by 12, which is still waiting.
    EXPECT_EQ(controlValues(h), (std::vector<std::pair<int, int>>{{0, 10}}));
    h.queue.advance(0.03); // 0.04 s after the first send
    EXPECT_EQ(controlValues(h), (std::vector<std::pair<int, int>>{{0, 10}, {0, 12}}));
    EXPECT_TRUE(logContains(s, "Sent Custom 1 12 ("));
    // Each control is its own lane: ADJUST goes at once.
    s.parts().soundEdits.sendControlValue(4, 64);
    // IDs 0 to 3 are the custom controls, logged from 1 upwards, and ID 4 is ADJUST.
    EXPECT_EQ(controlValues(h).back(), (std::pair<int, int>{4, 64}));
    EXPECT_TRUE(logContains(s, "Sent ADJUST 64 ("));
    EXPECT_FALSE(s.parts().editHistory.undoEntries().empty());
    EXPECT_EQ(s.effect()->customControls[0].lastValue, 12);
}

TEST(ControlValues, AnUnconfirmedSendBlocksItsControlForOneSecond)
{
    LiveHarness h;
    auto& s = h.s();
    h.fake->sendCompletionDelay = 10.0; // the output never confirms in time
    s.parts().soundEdits.sendControlValue(1, 20);
    h.queue.advance(0.5);
    s.parts().soundEdits.sendControlValue(1, 21);
    EXPECT_EQ(controlValues(h).size(), 1u);
    // This brings the clock to 1.1 s, past the second for which the unconfirmed 20 holds the lane.
    // The waiting 21 is never sent, because 22 takes its place.
    h.queue.advance(0.6);
    s.parts().soundEdits.sendControlValue(1, 22); // the pending value is replaced and the lane moves on
    EXPECT_EQ(controlValues(h), (std::vector<std::pair<int, int>>{{1, 20}, {1, 22}}));

    // A value the message cannot carry is reported and dropped; its marker keeps the lane shut.
    LiveHarness b;
    // A MIDI data byte ends at 127, so 200 cannot be encoded and nothing reaches the transport.
    b.s().parts().soundEdits.sendControlValue(2, 200);
    EXPECT_TRUE(b.fake->sentSysEx().empty());
    ASSERT_TRUE(b.s().errorText());
    EXPECT_EQ(b.s().errorText()->rfind("Control: ", 0), 0u);
    EXPECT_TRUE(logContains(b.s(), "Control failed: "));
    b.s().parts().soundEdits.sendControlValue(2, 30);
    EXPECT_TRUE(controlValues(b).empty());
    b.queue.advance(1.0);
    // The passing second does not send the held 30 by itself. The next send reopens the lane, and
    // 31 replaces 30 before anything goes out.
    b.s().parts().soundEdits.sendControlValue(2, 31);
    EXPECT_EQ(controlValues(b), (std::vector<std::pair<int, int>>{{2, 31}}));
}

TEST(ControlValues, LocalEditsAndValuesFromTheDevice)
{
    LiveHarness h;
    auto& s = h.s();
    s.parts().soundEdits.setControlValue(1, 50);
    s.parts().soundEdits.setControlValue(1, 50); // unchanged: no second step
    s.parts().soundEdits.setControlValue(5, 50); // no such control
    // With three controls left, ID 3 is in range but has no entry in the effect, so the edit below
    // must be ignored without an undo step.
    PCMEffect three = *s.effect();
    three.customControls.resize(3);
    s.setEffect(three);
    s.parts().soundEdits.setControlValue(3, 9);
    EXPECT_EQ(s.parts().editHistory.undoEntries().size(), 1u);
    EXPECT_EQ(s.effect()->customControls[1].lastValue, 50);
    EXPECT_TRUE(h.fake->sentSysEx().empty()); // the local edit sends nothing

    // The baseline is taken after the edit to 50, so that control counts as unchanged and only the
    // ADJUST value applied next differs. Control 3, missing on both sides, does not count as
    // different.
    s.parts().soundIdentity.setLoadedEffectBaseline(three);
    s.parts().soundEdits.applyControlValue(4, 77);
    EXPECT_EQ(s.effect()->adjust.lastValue, 77);
    EXPECT_TRUE(s.parts().soundEdits.controlDiffersFromBaseline(4));
    EXPECT_FALSE(s.parts().soundEdits.controlDiffersFromBaseline(0));
    EXPECT_FALSE(s.parts().soundEdits.controlDiffersFromBaseline(3));
    const PCMEffect before = *s.effect();
    s.parts().soundEdits.applyControlValue(7, 1);
    EXPECT_EQ(s.effect(), before);
    // Still one step: values coming from the device change the effect without being recorded for
    // undo.
    EXPECT_EQ(s.parts().editHistory.undoEntries().size(), 1u);

    // Not editing live, the control changes locally and nothing is queued.
    s.parts().offline.restore(true);
    s.parts().soundEdits.setControlValue(0, 3);
    s.parts().soundEdits.sendControlValue(0, 3);
    EXPECT_TRUE(s.parts().liveEdits.state().pendingControlSends.empty());
}

TEST(ControlValues, AdjustEchoesAreConsumedInOrderWithinTheirWindow)
{
    LiveHarness h;
    auto& s = h.s();
    s.parts().soundEdits.sendControlValue(4, 64);
    // The pause is longer than the lane's spacing, so 70 is really sent and its echo expected, and
    // it does not wait as a pending value.
    h.queue.advance(0.05);
    s.parts().soundEdits.sendControlValue(4, 70);
    EXPECT_TRUE(s.parts().liveEdits.consumeAdjustEcho(64));
    EXPECT_TRUE(s.parts().liveEdits.consumeAdjustEcho(70));
    // Each expected echo can be matched once; a second 70 is treated as a move on the device.
    EXPECT_FALSE(s.parts().liveEdits.consumeAdjustEcho(70));

    // 70 first overtakes 64, which is then a front-panel move.
    h.queue.advance(0.05);
    s.parts().soundEdits.sendControlValue(4, 64);
    h.queue.advance(0.05);
    s.parts().soundEdits.sendControlValue(4, 70);
    // Matching 70 also discards the older 64 in front of it, so a late 64 is no longer taken for
    // an echo.
    EXPECT_TRUE(s.parts().liveEdits.consumeAdjustEcho(70));
    EXPECT_FALSE(s.parts().liveEdits.consumeAdjustEcho(64));

    h.queue.advance(0.05);
    s.parts().soundEdits.sendControlValue(4, 90);
    h.queue.advance(4.5);
    EXPECT_FALSE(s.parts().liveEdits.consumeAdjustEcho(90));
    // The expired expectation is removed as well as refused, so old entries do not pile up.
    EXPECT_TRUE(s.parts().liveEdits.state().expectedAdjustEchoes.empty());
}

TEST(ControlValues, AMovedControlRefreshesTheParametersItsPatchesDrive)
{
    LiveHarness h({measured(1, 12, 100, "Level", 0, 3, 7), measured(1, 20, 100, "Size", 0, 3, 8)});
    auto& s = h.s();
    PCMEffect e = *s.effect();
    e.patches[0].isConnected = true;
    e.patches[0].sourceIndex = 159; // custom control 2
    // List 3, index 7 is the destination given to the measured parameter at offset 12, and index 8
    // leads to offset 20. The patch reaches its parameter through this pair, not through the
    // offset.
    e.patches[0].destinationListID = 3;
    e.patches[0].destinationListIndex = 7;
    e.patches[1] = e.patches[0];
    e.patches[1].isConnected = false; // disconnected: skipped
    e.patches[1].destinationListIndex = 8;
    s.setEffect(e);
    // Stops the refresh under way, so the pending values counted below come from the control move
    // alone.
    s.parts().displayRefresh.stop();
    const auto generations = [&](int offset) {
        const auto& all = s.parts().parameterDisplayTexts.memory().valueGenerations();
        const auto it = all.find({e.algorithmID, PCMParameterKey{1, offset}});
        return it == all.end() ? 0 : it->second;
    };
    const int before = generations(12);
    s.parts().soundEdits.sendControlValue(1, 40);
    EXPECT_EQ(generations(12), before + 1);
    EXPECT_EQ(s.parts().displayRefresh.pendingValues().size(), 1u);
    // What is queued is the parameter's own stored value, not the control's 40.
    EXPECT_EQ(s.parts().displayRefresh.pendingValues().at({1, 12}), e.type1Parameters[12]);
    s.parts().soundEdits.applyControlValue(0, 5); // custom control 1 drives nothing
    EXPECT_EQ(s.parts().displayRefresh.pendingValues().size(), 1u);
}

TEST(ControlNames, TypingUploadsOnceAfterAPause)
{
    LiveHarness h;
    auto& s = h.s();
    std::string name;
    for (char c : std::string("Wash")) {
        name += c;
        s.parts().soundEdits.setControlText(0, &PCMCustomControl::name, name);
        h.queue.advance(0.1);
    }
    EXPECT_TRUE(h.sent(PCM91SysEx::customControlNameMessageID).empty());
    // The last key came at 0.3 s and the clock now reads 0.79 s, 0.49 s later. The next step makes
    // it 0.51 s, so the upload waits half a second from the last key, not the first.
    h.queue.advance(0.39);
    EXPECT_TRUE(h.sent(PCM91SysEx::customControlNameMessageID).empty());
    h.queue.advance(0.02);
    const auto names = h.sent(PCM91SysEx::customControlNameMessageID);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0][5], 0);
    const auto decoded = std::get<PCMCustomControlName>(PCM91SysEx::decode(names[0]));
    EXPECT_EQ(decoded.name, "Wash");
    EXPECT_TRUE(logContains(s, "Sent Custom 1 name ("));
    EXPECT_FALSE(s.parts().editHistory.undoEntries().empty());

    s.parts().soundEdits.setControlText(4, &PCMCustomControl::lowLabel, "Dry");
    s.parts().liveEdits.uploadControlName(4); // undo and redo send at once, and the pending upload is gone
    h.queue.advance(1.0);
    const auto adjust = h.sent(PCM91SysEx::customControlNameMessageID);
    // The earlier Wash upload plus one for ADJUST. A third message would mean the delayed upload
    // had survived the immediate one.
    ASSERT_EQ(adjust.size(), 2u);
    EXPECT_EQ(adjust[1][5], 4);
    EXPECT_TRUE(logContains(s, "Sent ADJUST name ("));
}

TEST(ControlNames, UnchangedMissingAndOfflineTextsSendNothing)
{
    LiveHarness h;
    auto& s = h.s();
    s.parts().soundEdits.setControlText(1, &PCMCustomControl::name, ""); // already empty
    PCMEffect three = *s.effect();
    three.customControls.resize(3);
    s.setEffect(three);
    s.parts().soundEdits.setControlText(3, &PCMCustomControl::name, "Gone");
    EXPECT_TRUE(s.parts().editHistory.undoEntries().empty());
    s.parts().offline.restore(true);
    s.parts().soundEdits.setControlText(2, &PCMCustomControl::highLabel, "Far");
    EXPECT_EQ(s.parts().editHistory.undoEntries().size(), 1u);
    EXPECT_EQ(s.effect()->customControls[2].highLabel, "Far");
    EXPECT_TRUE(s.parts().liveEdits.state().customControlNameUploads.empty());
    // Longer than the half-second typing pause, so an upload wrongly scheduled while offline would
    // show up here.
    h.queue.advance(1.0);
    EXPECT_TRUE(h.fake->sentSysEx().empty());
}

} // namespace
} // namespace ostrel
