#include "EditorOnlyRandomStage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// The user edits factory P2 0.3 "Start" and, on a route no longer proven, randomizes it in the
// editor only: the device keeps Start. A load of P3 0.4 of another algorithm then proves the
// route again. A move to the beginning of the history first undoes the load: without a device map
// the editor cannot know P2 0.3's algorithm, so the state before the load goes whole, and that
// state is the random sound, which the device now plays. Undoing Random Parameters must then
// bring the device back to Start, not count its values as gone while the device is still
// describing the parameters of the sound it just took. An output that fails that upload leaves
// the sound shown awaiting Send, and says so; a device that hears late still ends at Start.
TEST(MoveAfterWholeSound, AnEditorOnlyStepUndoneAfterAWholeSoundBringsTheDeviceToTheSoundShown)
{
    enum class Fault { none, outputFailsTheLastUpload, deviceHearsLate };
    for (const Fault fault : {Fault::none, Fault::outputFailsTheLastUpload, Fault::deviceHearsLate}) {
        SCOPED_TRACE(int(fault));
        EmulatorSession h;
        auto& v = h.view();
        EditorOnlyRandomStage stage;
        ASSERT_TRUE(stage.arrange(h));
        const PCMEffect& before = stage.before;
        const PCMEffect& random = stage.random;
        const auto steps = v.editHistorySteps();
        ASSERT_GE(steps.size(), 2u);
        const std::string undoLoad = "Undo " + v.undoActionName();
        const std::string undoRandom = "Undo Random Parameters · Medium";

        if (fault == Fault::outputFailsTheLastUpload)
            h.midiSystem->holdsSysEx = [n = 0](const Bytes& m) mutable { return isSingleEffectDump(m) && ++n == 2; };
        if (fault == Fault::deviceHearsLate)
            h.device.holdNextHeard(4.0);
        const size_t heard = h.device.received.size();
        // Back to the state before Random Parameters: the two newest steps.
        v.moveToHistoryPosition(int(steps.size()) - 2);
        if (fault == Fault::outputFailsTheLastUpload) {
            ASSERT_TRUE(h.advanceUntil([&] { return !h.midiSystem->pending.empty(); }, 30)) << logText(h);
            while (!h.midiSystem->pending.empty())
                h.midiSystem->completeSysEx(MidiSystemError{-5, "Input/output error"});
            h.midiSystem->holdsSysEx = nullptr;
        }
        ASSERT_TRUE(h.advanceUntil([&] { return v.canRedo() && v.redoActionName().find("Random") == 0; }, 40))
            << logText(h);
        h.advance(10);

        EXPECT_EQ(v.effect()->type1Parameters, before.type1Parameters) << "the editor shows Start";
        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{2, 3}}));
        EXPECT_TRUE(h.logged(undoLoad + " · whole Current Edit Buffer because the editor does not know which "
                                        "algorithm P2 0.3 holds"))
            << logText(h);
        const std::string why =
            undoRandom + " · whole Current Edit Buffer because a whole sound went into the PCM earlier in this move";
        EXPECT_TRUE(h.logged(why)) << logText(h);
        EXPECT_FALSE(h.logged(undoRandom + " · sent 0 scalar messages")) << "no step counts values it never sent";
        if (fault == Fault::outputFailsTheLastUpload) {
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 1u);
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, random.type1Parameters)
                << "the device keeps the random sound the first upload put there";
            const std::string status = v.readStatus().value_or("");
            EXPECT_EQ(status.rfind(undoRandom + " restored the editor, but the PCM did not take it: a whole sound "
                                                "went into the PCM earlier in this move and ",
                                   0),
                      0u)
                << status;
            EXPECT_NE(status.find("Send to PCM puts the whole sound into the PCM."), std::string::npos) << status;
            EXPECT_EQ(v.errorText(), undoRandom + " is restored locally, but its Current Edit Buffer was not "
                                                  "confirmed as sent to this hardware route.");
            EXPECT_TRUE(v.offlineSoundAwaitsSend());
            v.sendToPCM();
            ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << logText(h);
            h.advance(2);
        } else {
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 2u);
            EXPECT_EQ(v.readStatus(), undoRandom + " restored the PCM with its whole sound and no readback.");
        }
        EXPECT_EQ(h.device.currentEditBuffer.name, "Start");
        expectDevicePlaysTheSoundShown(h);
    }
}

} // namespace
} // namespace ostrel
