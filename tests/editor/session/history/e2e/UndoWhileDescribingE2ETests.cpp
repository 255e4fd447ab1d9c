#include "EditorOnlyRandomStage.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// As in a history move after a whole sound: factory P2 0.3 "Start" randomized in the editor only,
// then P3 0.4 "Other" of another algorithm loaded. Here the user presses Undo twice. The first
// Undo puts the random sound whole into the device, which then describes the parameters of its
// algorithm again; the second Undo, typed at once, must bring the device back to Start. Its
// values cannot go singly before that description: they go once the device has described them,
// also when the device hears late; a device that describes nothing leaves the sound shown awaiting
// Send to PCM, and says so. Never "complete" for values that did not go.
TEST(UndoWhileDescribing, ItsValuesGoOnceTheDeviceDescribesThemOrTheSoundWaitsForSend)
{
    enum class Device { describes, hearsLate, describesNothing };
    for (const Device device : {Device::describes, Device::hearsLate, Device::describesNothing}) {
        SCOPED_TRACE(int(device));
        const bool describes = device != Device::describesNothing;
        EmulatorSession h;
        auto& v = h.view();
        EditorOnlyRandomStage stage;
        ASSERT_TRUE(stage.arrange(h));
        const PCMEffect& start = stage.start;
        const PCMEffect& before = stage.before;
        const PCMEffect& random = stage.random;
        if (!describes)
            h.device.algorithmParameterSpecifications[start.algorithmID].clear();
        const std::string undoRandom = "Undo Random Parameters · Medium";
        const size_t heard = h.device.received.size();

        v.undo();
        ASSERT_TRUE(h.advanceUntil([&] { return v.canUndo() && v.undoActionName().find("Random") == 0; }, 30))
            << logText(h);
        ASSERT_EQ(h.device.currentEditBuffer.type1Parameters, random.type1Parameters) << logText(h);
        if (device == Device::hearsLate)
            h.device.holdNextHeard(4.0);
        v.undo();
        const std::string complete = undoRandom + " · ";
        const std::string left = undoRandom + " is in the editor, but the PCM did not take it: sent ";
        ASSERT_TRUE(h.advanceUntil(
            [&] {
                const std::string status = v.readStatus().value_or("");
                return status.rfind(describes ? complete : left, 0) == 0 && status.find("…") == std::string::npos;
            },
            60))
            << v.readStatus().value_or("") << "\n"
            << logText(h);
        h.advance(5);

        int n = 0;
        for (size_t i = 0; i < random.type1Parameters.size(); ++i)
            n += random.type1Parameters[i] != before.type1Parameters[i];
        for (size_t i = 0; i < random.type2Parameters.size(); ++i)
            n += random.type2Parameters[i] != before.type2Parameters[i];
        const std::string status = v.readStatus().value_or("");
        EXPECT_EQ(v.effect()->type1Parameters, before.type1Parameters) << "the editor shows Start";
        EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 1u) << "only the first Undo's upload";
        EXPECT_TRUE(h.logged(fmt::format("{}: {} of {} parameter values cannot go singly before the PCM describes its "
                                         "parameters",
                                         undoRandom, n, n)))
            << logText(h);
        if (describes) {
            EXPECT_EQ(status, fmt::format("{} · {} parameter values complete once the PCM had described its "
                                          "parameters; preset unchanged.",
                                          undoRandom, n));
            EXPECT_TRUE(h.logged(fmt::format("{} · sent {} scalar messages", undoRandom, n))) << logText(h);
            EXPECT_FALSE(v.offlineSoundAwaitsSend());
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, before.type1Parameters) << logText(h);
            EXPECT_EQ(h.device.currentEditBuffer.type2Parameters, before.type2Parameters);
            continue;
        }
        EXPECT_EQ(status, fmt::format("{} is in the editor, but the PCM did not take it: sent 0 of {} scalar values; "
                                      "the PCM has not described the parameters of the other {}. Send to PCM puts "
                                      "the whole sound into the PCM.",
                                      undoRandom, n, n));
        EXPECT_FALSE(h.logged(undoRandom + " · sent " + std::to_string(n))) << "nothing went singly";
        EXPECT_TRUE(v.offlineSoundAwaitsSend());
        EXPECT_NE(h.device.currentEditBuffer.type1Parameters, before.type1Parameters) << "the device keeps the random sound";
        v.sendToPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << logText(h);
        h.advance(2);
        expectDevicePlaysTheSoundShown(h);
    }
}

} // namespace
} // namespace ostrel
