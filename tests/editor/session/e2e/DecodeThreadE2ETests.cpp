#include "EmulatorSession.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace ostrel {
namespace {
using namespace e2e;

// The program's decode thread, counting the work it holds so that the test knows when the
// virtual clock may move: a reply still decoding has, as far as the session knows, not arrived.
class CountedDecodeThread final : public SerialQueue {
public:
    CountedDecodeThread(std::string label, std::shared_ptr<std::atomic<int>> inFlight,
                        std::shared_ptr<std::atomic<int>> handed)
        : inner_(std::move(label)), inFlight_(std::move(inFlight)), handed_(std::move(handed))
    {
    }
    void async(std::function<void()> work) override
    {
        ++*handed_;
        ++*inFlight_;
        inner_.async([work = std::move(work), inFlight = inFlight_] {
            work();
            --*inFlight;
        });
    }
    const std::string& label() const override { return inner_.label(); }

private:
    ThreadSerialQueue inner_;
    std::shared_ptr<std::atomic<int>> inFlight_;
    std::shared_ptr<std::atomic<int>> handed_;
};

// A session whose SysEx decoding runs on a thread of its own, as in the program.
struct ThreadedSession {
    std::shared_ptr<std::atomic<int>> decoding = std::make_shared<std::atomic<int>>(0);
    // Every message the session handed to the thread.
    std::shared_ptr<std::atomic<int>> handed = std::make_shared<std::atomic<int>>(0);
    EmulatorSession h{EmulatorSession::Route::usbInterface, nullptr,
                      [decoding = decoding, handed = handed](std::string label) -> std::unique_ptr<SerialQueue> {
                          return std::make_unique<CountedDecodeThread>(std::move(label), decoding, handed);
                      }};

    // Moves the virtual clock in small steps until the condition holds, for at most `limit` virtual
    // seconds; while the decode thread holds work the clock stands and the main queue keeps
    // running. A decode thread that never finishes fails the wait at a real deadline.
    bool advanceUntil(const std::function<bool()>& condition, Seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (Seconds waited = 0; !condition();) {
            if (decoding->load() > 0) {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                h.queue.runUntilIdle();
                std::this_thread::yield();
                continue;
            }
            if (waited >= limit)
                return false;
            h.queue.advance(0.01);
            waited += 0.01;
        }
        return true;
    }
};

TEST(DecodeThread, ReadsTheDeviceAndItsRegisterBankOffTheMainThread)
{
    ThreadedSession t;
    auto& h = t.h;
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Cathedral", 2);
    for (uint8_t program = 0; program < 50; ++program)
        h.device.programs[{9, program}] = VOR91Emulator::makeEffect(fmt::format("User {}", program), 3);

    h.openWindow();
    ASSERT_TRUE(t.advanceUntil([&] { return h.s().effect().has_value() && !h.s().isReadingCurrentBuffer(); }, 15));
    EXPECT_EQ(h.s().effect(), h.device.currentEditBuffer);
    EXPECT_EQ(h.s().readStatus(), "Loaded Cathedral from VOR 91 (2345 bytes).");
    EXPECT_EQ(h.editBufferRequests(), 1u);

    // The Library's Read of all banks ends with the register banks' dumps, fifty programs in one
    // message each, decoded on the thread and taken on the main one.
    h.library().readLibrary(true);
    ASSERT_TRUE(t.advanceUntil([&] { return !h.library().isScanningLibrary(); }, 180));
    const int handedBeforeBank = t.handed->load();
    ASSERT_TRUE(t.advanceUntil([&] { return h.library().libraryStatus().starts_with("Loaded R1 ·"); }, 180))
        << h.library().libraryStatus();
    std::map<int, std::string> names, expected;
    for (const auto& preset : h.library().libraryPresets())
        if (preset.bank == 9)
            names[preset.program] = preset.name;
    for (int program = 0; program < 50; ++program)
        expected[program] = fmt::format("User {}", program);
    EXPECT_EQ(names, expected);
    EXPECT_GT(t.handed->load(), handedBeforeBank) << "the dump was decoded on the session's thread";

    // A sound chosen on the front panel is read fresh, its Program Change overtaking nothing lost.
    h.device.programs[{2, 7}] = VOR91Emulator::makeEffect("Vocal Plate", 3);
    h.device.selectFromFrontPanel(2, 7);
    ASSERT_TRUE(t.advanceUntil([&] { return h.s().effect() && h.s().effect()->name == "Vocal Plate"; }, 10));
    EXPECT_EQ(h.s().effect(), h.device.currentEditBuffer);
    EXPECT_FALSE(h.s().errorText());
}

} // namespace
} // namespace ostrel
