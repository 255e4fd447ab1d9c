// What a user waits on the cable for: the session on the VOR 91 emulator, on the virtual clock,
// with every byte taking its time on a MIDI cable at 31,250 baud (320 µs a byte, each way). Each
// figure is the session's time beside the least the cable allows for the same bytes.
#include "BenchmarkGoals.h"
#include "devicemap/ScratchFolder.h"
#include "editor/session/EditorSession.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "emulator/VOR91Emulator.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "protocol/PCM91SysEx.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace ostrel;

struct WiredSession {
    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    VOR91Emulator device{queue};
    std::shared_ptr<FakePCM91Transport> wire;
    std::shared_ptr<EditorSession> session;

    WiredSession()
    {
        device.wireSecondsPerByte = VOR91Emulator::midiWireSecondsPerByte;
        device.currentEditBuffer = VOR91Emulator::makeEffect("Wired Hall", 3);
        for (int program = 0; program < 50; program += 7) {
            device.programs[{9, program}] = VOR91Emulator::makeEffect("R0 Sound " + std::to_string(program), 2);
            device.programs[{10, program}] = VOR91Emulator::makeEffect("R1 Sound " + std::to_string(program), 4);
        }
        wire = device.transport();
    }

    void start()
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.wallClock = [] { return TimePoint{}; };
        env.paths = AppPaths::underRoot(root.path());
        env.random = std::make_shared<std::mt19937_64>(91);
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        session = EditorSession::create(env, wire);
    }

    // Runs the clock one piece of work at a time until `done` holds; the time it first held.
    template <class Condition> std::optional<Seconds> runUntil(Condition done, Seconds limit)
    {
        while (!done()) {
            if (!queue.runNext() || queue.now() > limit)
                return std::nullopt;
        }
        return queue.now();
    }

    // When the first request for the given message was sent, and its size.
    std::optional<std::pair<Seconds, size_t>> sentRequest(uint8_t messageID, int first) const
    {
        const auto& sent = wire->sentSysEx();
        for (size_t i = 0; i < sent.size(); ++i) {
            const auto& m = sent[i];
            if (m.size() >= 7 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == messageID && m[6] == first)
                return std::pair{double(wire->sentSysExEnqueueNanoseconds()[i]) / 1e9, m.size()};
        }
        return std::nullopt;
    }
};

constexpr Seconds byteTime = VOR91Emulator::midiWireSecondsPerByte;

// The start-up read. fromRequestMilliseconds: from its request for the Current Edit Buffer (made
// after the start delay) to the session holding the effect that answered it; wireMilliseconds: the
// request and the 2,345-byte dump on the cable; fromRequestOverWireMilliseconds: the session's
// time beyond that (goal ≤ 50); fromSessionStartMilliseconds: what the user waits for, from the
// session's start with the window's opening, the start delay included.
void BM_StartupReadOnTheWire(benchmark::State& state)
{
    double taken = 0, wire = 0, fromStart = 0;
    for (auto _ : state) {
        WiredSession s;
        const Seconds started = s.queue.now();
        s.start();
        // What the start-up's routing coordinator does once the route is ready.
        s.session->parts().reading.startupRead().readinessChanged();
        const auto adopted =
            s.runUntil([&] { return s.session->effect() && s.session->effect()->name == "Wired Hall"; }, 60.0);
        const auto request = s.sentRequest(PCM91SysEx::singleEffectMessageID, PCM91SysEx::currentEditBuffer);
        if (!adopted || !request) {
            state.SkipWithError("the start-up read did not adopt the device's effect");
            return;
        }
        const auto reply = PCM91SysEx::singleEffectDump(s.device.currentEditBuffer, 0, PCMProductID::pcm91, 127, 127);
        taken = *adopted - request->first;
        wire = double(request->second + reply.size()) * byteTime;
        fromStart = *adopted - started;
    }
    state.counters["fromRequestMilliseconds"] = 1000 * taken;
    state.counters["wireMilliseconds"] = 1000 * wire;
    state.counters["fromRequestOverWireMilliseconds"] = 1000 * (taken - wire);
    state.counters["fromSessionStartMilliseconds"] = 1000 * fromStart;
    state.counters["wireRatio"] = taken / wire;
    bench::labelGoals(state, {bench::atMost("fromRequestOverWireMilliseconds", 1000 * (taken - wire), 50)});
}
BENCHMARK(BM_StartupReadOnTheWire)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reading R0 with R1 chained behind it, from the R0 request to both banks received. wireSeconds:
// two requests and two 116,919-byte dumps on the cable; wireRatio: the session's time over that
// (goal ≤ 1.05).
void BM_RegisterBanksOnTheWire(benchmark::State& state)
{
    double taken = 0, wire = 0;
    for (auto _ : state) {
        WiredSession s;
        s.start();
        s.runUntil([&] { return s.session->effect().has_value(); }, 60.0);
        s.queue.advance(10.0); // the start-up's own traffic over
        const Seconds asked = s.queue.now();
        s.session->parts().library.bankReads().read(9, {10}, {});
        const auto received = s.runUntil(
            [&] {
                const auto& banks = s.session->parts().library.bankCache().receivedBanks();
                return banks.count(9) && banks.count(10);
            },
            asked + 600.0);
        const auto r0 = s.sentRequest(PCM91SysEx::effectBankMessageID, 9);
        const auto r1 = s.sentRequest(PCM91SysEx::effectBankMessageID, 10);
        if (!received || !r0 || !r1) {
            state.SkipWithError("the R0 and R1 banks did not both arrive");
            return;
        }
        taken = *received - r0->first;
        wire = double(r0->second + r1->second + 2 * size_t(PCM91SysEx::effectBankDumpByteCount)) * byteTime;
    }
    state.counters["sessionSeconds"] = taken;
    state.counters["wireSeconds"] = wire;
    state.counters["wireRatio"] = taken / wire;
    bench::labelGoals(state, {bench::atMost("wireRatio", taken / wire, 1.05)});
}
BENCHMARK(BM_RegisterBanksOnTheWire)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
