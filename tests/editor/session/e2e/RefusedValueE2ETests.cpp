#include "LiveStage.h"
#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The device takes a value in silence and refuses one with a Failure that names no message. Each
// case has the device refuse one value; once the session is quiet, the editor shows what the
// device holds, the failure is told, and Undo and Redo offer what the device's position allows.

namespace ostrel {
namespace {
using namespace e2e;

// The editor's values are the device's: every Type 1 and Type 2 value, the custom controls and ADJUST.
void expectShowsWhatTheDeviceHolds(const EmulatorSession& h)
{
    const auto& shown = h.view().effect();
    ASSERT_TRUE(shown);
    const PCMEffect& held = h.device.currentEditBuffer;
    EXPECT_EQ(shown->type1Parameters, held.type1Parameters);
    EXPECT_EQ(shown->type2Parameters, held.type2Parameters);
    ASSERT_EQ(shown->customControls.size(), held.customControls.size());
    for (size_t i = 0; i < held.customControls.size(); ++i)
        EXPECT_EQ(shown->customControls[i].lastValue, held.customControls[i].lastValue) << "Custom " << i + 1;
    EXPECT_EQ(shown->adjust.lastValue, held.adjust.lastValue);
}

// Runs the clock until the failure is shown, then until the device has heard nothing for 3 s.
void awaitRefusal(EmulatorSession& h)
{
    EXPECT_TRUE(h.advanceUntil([&] { return h.view().errorText().has_value(); }, 60)) << logText(h);
    h.advanceUntil([&] { return h.queue.now() - h.device.receivedAt.back() >= 3; }, 60);
}

// The device refuses the value write that `taken` others come before.
void refuseAfter(EmulatorSession& h, int taken)
{
    h.device.refuseValueWrite([taken](const PCM91Message&, int before) { return before == taken; });
}

// A value written live as the cards and the control sliders write it.
TEST(RefusedValue, ALiveValueShowsWhatTheDeviceKeptAndLeavesNoStep)
{
    struct Case {
        const char* name;
        std::function<void(EditorSessionView&)> edit;
        std::string named;
    };
    const Case cases[] = {
        {"a Type 1 value", [](EditorSessionView& v) { v.setType1Value(12, plain(70)); }, "Level \u00B7 Reverb"},
        {"a Type 2 value", [](EditorSessionView& v) { v.setType2Value(3, plain(150)); }, "Mode \u00B7 Reverb"},
        {"a custom control",
         [](EditorSessionView& v) {
             v.setControlValue(0, 90);
             v.sendControlValueLive(0, 90);
         },
         "Custom Control 1"},
        {"ADJUST",
         [](EditorSessionView& v) {
             v.setControlValue(4, 77);
             v.sendControlValueLive(4, 77);
         },
         "ADJUST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveStage stage;
        auto& h = stage.h;
        auto& v = stage.v;
        const std::string step = v.undoActionName();
        const PCMEffect before = h.device.currentEditBuffer;
        h.device.refuseNextValueWrites(1);

        c.edit(v);
        awaitRefusal(h);

        ASSERT_EQ(stage.values().size() + stage.controlValues().size(), 1u) << "the one write, nothing sent back";
        EXPECT_EQ(h.device.currentEditBuffer, before);
        expectShowsWhatTheDeviceHolds(h);
        EXPECT_EQ(v.errorText(), "PCM refused the new value of " + c.named + "; the editor shows the value the PCM kept.");
        EXPECT_TRUE(h.logged("PCM refused a live value write of " + c.named)) << logText(h);
        EXPECT_EQ(v.undoActionName(), step) << "the refused edit is no step";
        EXPECT_FALSE(v.canRedo());
    }
}

// Several values in quick succession, one refused: which one cannot be told, so each goes back to
// what the device held before, and the editor shows that.
TEST(RefusedValue, OneOfSeveralOpenLiveValuesSendsThemBack)
{
    LiveStage stage;
    auto& h = stage.h;
    auto& v = stage.v;
    refuseAfter(h, 1);
    v.setType1Value(12, plain(70));
    v.setType1Value(20, plain(80));
    awaitRefusal(h);

    const auto values = stage.values();
    ASSERT_EQ(values.size(), 4u) << "two edits, two values back";
    EXPECT_EQ(values[2].value, plain(30));
    EXPECT_EQ(values[3].value, plain(40));
    expectShowsWhatTheDeviceHolds(h);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[12], plain(30));
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[20], plain(40));
    EXPECT_EQ(v.errorText(), "PCM refused one of the new values of Level \u00B7 Reverb, Size \u00B7 Reverb; the editor "
                             "shows the values the PCM holds.");
}

// Snapshot 01 holds Mix 10, Size 20; the editor moved to Mix 90, Size 60. The morph over 2 s sends
// both values in each frame; the device refuses one value of the last frame or of a middle one.
TEST(RefusedValue, ASnapshotMorphStopsAtWhatTheDeviceSurelyTook)
{
    struct Case {
        const char* name;
        VOR91Emulator::ValueWriteChoice refuses;
    };
    const Case cases[] = {
        {"the final frame's last value",
         [](const PCM91Message& m, int) {
             const auto& write = std::get<PCMParameterValueMessage>(m);
             return write.offset == 1 && write.value == plain(20);
         }},
        {"a middle frame's first value", [](const PCM91Message&, int taken) { return taken == 8; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotStage stage;
        auto& h = stage.h;
        auto& v = stage.v;
        stage.captureThenMoveAway();
        h.advance(3);
        const size_t heard = h.heard().size();
        h.device.refuseValueWrite(c.refuses);

        v.recallComparisonSnapshot(0, 2.0);
        awaitRefusal(h);

        ASSERT_TRUE(h.device.refusedValueWrite);
        EXPECT_GT(stage.valueWrites(heard).size(), 8u);
        expectShowsWhatTheDeviceHolds(h);
        EXPECT_NE(h.device.currentEditBuffer.type1Parameters[1], plain(20)) << "the morph did not complete";
        EXPECT_EQ(v.errorText(), "Snapshot Snapshot 01 could not be sent: one of the parameter changes was not accepted");
        EXPECT_TRUE(h.logged("Failed while applying comparison Snapshot 1"));
        EXPECT_FALSE(h.logged("Recalled comparison Snapshot 1"));
        EXPECT_FALSE(h.logged("which has ended")) << logText(h);
        EXPECT_FALSE(v.canUndo()) << "a recall starts the history anew";
        EXPECT_FALSE(v.canRedo());
    }
}

// Random Parameters at once (each of the three values goes once; the last one is refused) and over
// a Fade of many values (the thirtieth is refused while the fade runs): the device is put back to
// the sound before, and the step is gone.
TEST(RefusedValue, RandomParametersEndsBackAtTheSoundBeforeWithoutItsStep)
{
    struct Case {
        const char* name;
        ParameterRandomizationIntensity intensity;
        double fade;
        bool manyValues;
        int taken;
    };
    const Case cases[] = {
        {"Subtle, its last value", ParameterRandomizationIntensity::subtle, 0, false, 2},
        {"Medium, its last value", ParameterRandomizationIntensity::medium, 0, false, 2},
        {"Wild, its last value", ParameterRandomizationIntensity::wild, 0, false, 2},
        {"Wild over 2 s, a value mid-fade", ParameterRandomizationIntensity::wild, 2.0, true, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotStage stage(c.manyValues ? testsupport::sharedCompleteMap() : nullptr);
        auto& h = stage.h;
        auto& v = stage.v;
        h.advance(3);
        const PCMEffect before = *v.effect();
        const std::string step = v.undoActionName();
        const size_t heard = h.heard().size();
        refuseAfter(h, c.taken);

        const Seconds startedAt = h.queue.now();
        v.randomParameters(c.intensity, c.fade);
        ASSERT_TRUE(h.advanceUntil([&] { return h.device.refusedValueWrite.has_value(); }, c.fade + 1));
        if (c.fade > 0)
            EXPECT_LT(h.queue.now() - startedAt, c.fade / 2) << "the refusal came while the fade ran";
        awaitRefusal(h);

        EXPECT_GT(stage.valueWrites(heard).size(), size_t(c.taken));
        expectShowsWhatTheDeviceHolds(h);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, before.type1Parameters);
        EXPECT_EQ(v.errorText(), "Random Parameters could not send every value: PCM returned Failure for one of the "
                                 "scalar values");
        EXPECT_FALSE(h.logged("which has ended")) << logText(h);
        EXPECT_EQ(v.undoActionName(), step) << "the refused step is gone";
        EXPECT_FALSE(v.canRedo());
    }
}

// Undo and Redo whose value the device refuses: the device stays where it was, and so does the
// step, ready to be asked for again.
TEST(RefusedValue, UndoAndRedoStayAtTheDevicesPosition)
{
    struct Case {
        const char* name;
        bool redo;
        bool severalValues;
    };
    const Case cases[] = {
        {"Undo of one value", false, false},
        {"Redo of one value", true, false},
        {"Undo of several values", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotStage stage;
        auto& h = stage.h;
        auto& v = stage.v;
        if (c.severalValues) {
            v.randomParameters(ParameterRandomizationIntensity::wild, 0);
            h.advance(3);
        } else {
            stage.edit(0, 90);
        }
        if (c.redo) {
            v.undo();
            h.advance(3);
            ASSERT_TRUE(v.canRedo());
        }
        const PCMEffect held = h.device.currentEditBuffer;
        const std::string undoName = v.undoActionName();
        const std::string redoName = v.redoActionName();
        const std::string step = c.redo ? redoName : undoName;
        ASSERT_FALSE(step.empty());
        refuseAfter(h, c.severalValues ? 1 : 0);

        if (c.redo)
            v.redo();
        else
            v.undo();
        awaitRefusal(h);

        ASSERT_TRUE(h.device.refusedValueWrite);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, held.type1Parameters);
        expectShowsWhatTheDeviceHolds(h);
        EXPECT_EQ(v.errorText(), fmt::format("{} {} could not send every value: PCM returned Failure for one of the "
                                             "scalar values",
                                             c.redo ? "Redo" : "Undo", step));
        EXPECT_EQ(v.undoActionName(), undoName);
        EXPECT_EQ(v.redoActionName(), redoName);
        EXPECT_EQ(v.canRedo(), c.redo);
    }
}

// Wild FX sends its final values to the preset it picked; the device refuses one in the middle.
// The action fails, and the editor and the device go back to the sound from before it.
TEST(RefusedValue, ACreativeFinalStateGoesBackToTheSoundBefore)
{
    SnapshotStage stage(testsupport::sharedCompleteMap());
    auto& h = stage.h;
    auto& v = stage.v;
    const PCMEffect start = *v.effect();
    const std::string step = v.undoActionName();
    v.wildFX(2.0);
    ASSERT_TRUE(h.advanceUntil([&] { return !stage.valueWrites().empty() || !v.isCreativeRandomBusy(); }, 20));
    refuseAfter(h, 20);
    awaitRefusal(h);

    ASSERT_TRUE(h.device.refusedValueWrite);
    EXPECT_EQ(v.errorText(), "Wild FX final scalar state was not accepted (PCM returned Failure for one of the scalar "
                             "values). The editor is restoring the exact state from before the action.");
    EXPECT_EQ(v.effect(), start);
    expectShowsWhatTheDeviceHolds(h);
    EXPECT_EQ(v.undoActionName(), step);
    EXPECT_FALSE(v.isCreativeRandomBusy());
}

} // namespace
} // namespace ostrel
