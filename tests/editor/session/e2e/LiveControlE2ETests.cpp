#include "LiveStage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel {
namespace {
using namespace e2e;

using ControlValues = std::vector<std::pair<int, int>>;

// A slider burst reaches the device as its first value and then its latest; each control is a
// lane of its own, and the burst is an undo step.
TEST(LiveControlE2E, ASliderBurstSendsTheFirstAndTheLatestValueOnly)
{
    LiveStage stage;
    auto& v = stage.v;
    const size_t steps = stage.steps();
    for (uint8_t value : {10, 11, 12}) {
        v.setControlValue(0, value);
        v.sendControlValueLive(0, value);
        stage.h.advance(0.005);
    }
    EXPECT_EQ(stage.controlValues(), (ControlValues{{0, 10}}));
    stage.h.advance(0.03); // 0.04 s after the first send
    EXPECT_EQ(stage.controlValues(), (ControlValues{{0, 10}, {0, 12}}));
    EXPECT_TRUE(stage.h.logged("Sent Custom 1 12 ("));
    // ADJUST goes at once.
    v.sendControlValueLive(4, 64);
    EXPECT_EQ(stage.controlValues().back(), (std::pair<int, int>{4, 64}));
    // The send is logged once the output confirms it.
    EXPECT_TRUE(stage.h.advanceUntil([&] { return stage.h.logged("Sent ADJUST 64 ("); }, 1));
    EXPECT_GT(stage.steps(), steps);
    EXPECT_EQ(v.effect()->customControls[0].lastValue, 12);
    EXPECT_EQ(stage.h.device.currentEditBuffer.customControls[0].lastValue, 12);
}

// A send the output never confirms holds its control for a second, and then the newest value
// goes; a value the message cannot carry is reported and dropped, and holds its control as long.
TEST(LiveControlE2E, AnUnconfirmedSendBlocksItsControlForOneSecond)
{
    LiveStage stage;
    auto& v = stage.v;
    stage.h.midiSystem->heldSysExReachesPeer = true;
    stage.h.midiSystem->holdsSysEx = [](const Bytes& m) {
        return m.size() > 4 && m[4] == PCM91SysEx::customControlValueMessageID;
    };
    v.sendControlValueLive(1, 20);
    stage.h.advance(0.5);
    v.sendControlValueLive(1, 21);
    EXPECT_EQ(stage.controlValues().size(), 1u);
    stage.h.advance(0.6);
    v.sendControlValueLive(1, 22); // the waiting value is replaced and the lane moves on
    EXPECT_EQ(stage.controlValues(), (ControlValues{{1, 20}, {1, 22}}));

    LiveStage b;
    b.v.sendControlValueLive(2, 200);
    EXPECT_TRUE(b.controlValues().empty());
    ASSERT_TRUE(b.v.errorText());
    EXPECT_EQ(b.v.errorText()->rfind("Control: ", 0), 0u);
    EXPECT_TRUE(b.h.logged("Control failed: "));
    b.v.sendControlValueLive(2, 30);
    EXPECT_TRUE(b.controlValues().empty());
    b.h.advance(1.0);
    b.v.sendControlValueLive(2, 31);
    EXPECT_EQ(b.controlValues(), (ControlValues{{2, 31}}));
}

// A local edit of a control is one undo step and sends nothing; a control the user turns on the
// device changes the sound without a step and differs from the loaded preset; Offline, a live
// send reaches nothing.
TEST(LiveControlE2E, LocalEditsAndValuesFromTheDevice)
{
    LiveStage stage;
    auto& v = stage.v;
    const size_t steps = stage.steps();
    v.setControlValue(1, 50);
    v.setControlValue(1, 50); // unchanged: no second step
    v.setControlValue(5, 50); // no such control
    EXPECT_EQ(stage.steps(), steps + 1);
    EXPECT_EQ(v.effect()->customControls[1].lastValue, 50);
    stage.h.advance(1.0);
    EXPECT_TRUE(stage.controlValues().empty()); // the local edit sends nothing

    stage.h.device.turnControlOnFrontPanel(4, 77);
    stage.h.advance(0.1);
    EXPECT_EQ(v.effect()->adjust.lastValue, 77);
    EXPECT_TRUE(stage.h.logged("Follow PCM · ADJUST = 77"));
    EXPECT_TRUE(v.controlDiffersFromBaseline(4));
    EXPECT_FALSE(v.controlDiffersFromBaseline(0));
    EXPECT_FALSE(v.controlDiffersFromBaseline(3));
    EXPECT_EQ(stage.steps(), steps + 1);

    // Not editing live, the control changes locally and nothing goes out, now or later.
    v.setOfflineMode(true);
    v.setControlValue(0, 3);
    v.sendControlValueLive(0, 3);
    EXPECT_EQ(v.effect()->customControls[0].lastValue, 3);
    stage.h.advance(2.0);
    EXPECT_TRUE(stage.controlValues().empty());
}

// Typing a control's name uploads it once, half a second after the last key; Undo puts the old
// text back on the device at once and drops the upload still waiting.
TEST(LiveControlE2E, TypingUploadsOnceAfterAPause)
{
    LiveStage stage;
    auto& v = stage.v;
    const size_t steps = stage.steps();
    std::string name;
    for (char c : std::string("Wash")) {
        name += c;
        v.setControlText(0, &PCMCustomControl::name, name);
        stage.h.advance(0.1);
    }
    EXPECT_TRUE(stage.heard(PCM91SysEx::customControlNameMessageID).empty());
    stage.h.advance(0.39);
    EXPECT_TRUE(stage.heard(PCM91SysEx::customControlNameMessageID).empty());
    stage.h.advance(0.02);
    const auto names = stage.heard(PCM91SysEx::customControlNameMessageID);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0][5], 0);
    EXPECT_EQ(std::get<PCMCustomControlName>(PCM91SysEx::decode(names[0])).name, "Wash");
    EXPECT_TRUE(stage.h.advanceUntil([&] { return stage.h.logged("Sent Custom 1 name ("); }, 1));
    EXPECT_GT(stage.steps(), steps);

    stage.h.advance(1.0); // an undo step of its own
    v.setControlText(4, &PCMCustomControl::lowLabel, "Dry");
    v.undo();
    stage.h.advance(1.0);
    const auto adjust = stage.heard(PCM91SysEx::customControlNameMessageID);
    ASSERT_EQ(adjust.size(), 2u);
    EXPECT_EQ(adjust[1][5], 4);
    EXPECT_EQ(std::get<PCMCustomControlName>(PCM91SysEx::decode(adjust[1])).lowLabel, "");
    EXPECT_TRUE(stage.h.logged("Sent ADJUST name ("));
    EXPECT_EQ(v.effect()->adjust.lowLabel, "");
}

// An unchanged text records nothing; Offline, a text changes the sound as one step and nothing
// reaches the device.
TEST(LiveControlE2E, UnchangedAndOfflineTextsSendNothing)
{
    LiveStage stage;
    auto& v = stage.v;
    const size_t steps = stage.steps();
    v.setControlText(1, &PCMCustomControl::name, ""); // already empty
    EXPECT_EQ(stage.steps(), steps);
    v.setOfflineMode(true);
    v.setControlText(2, &PCMCustomControl::highLabel, "Far");
    EXPECT_EQ(stage.steps(), steps + 1);
    EXPECT_EQ(v.effect()->customControls[2].highLabel, "Far");
    stage.h.advance(1.0);
    EXPECT_TRUE(stage.heard(PCM91SysEx::customControlNameMessageID).empty());
}

} // namespace
} // namespace ostrel
