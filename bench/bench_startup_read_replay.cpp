// A startup read replayed from a capture: the emulated VOR 91's answers to a whole startup read
// and its metadata discovery, recorded once on a MIDI cable, fed back packet slice by packet slice
// at their captured times to a fresh session. Measured: the processor time the session takes for
// the whole read (the benchmark's own time), the virtual time the read lasted and what it moved.
#include "RecordedStartupRead.h"

#include "devicemap/ScratchFolder.h"
#include "editor/benchmarks/StartupReadTrafficReplay.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

struct RecordedCapture {
    testsupport::ScratchFolder root;
    std::filesystem::path traffic = benchmarks::recordStartupRead(root / "capture");
};

void BM_StartupReadReplay(benchmark::State& state)
{
    static const RecordedCapture capture;
    StartupReadTrafficReplay::Summary summary;
    Seconds lasted = 0;
    for (auto _ : state) {
        testsupport::ScratchFolder root;
        ManualMainQueue queue;
        auto replay = StartupReadTrafficReplay::create(benchmarks::benchmarkEnvironment(queue, root.path()),
                                                       capture.traffic.string());
        replay->start();
        while (!(summary = replay->summary()).isStartupReadComplete() && queue.now() < 300 && queue.runNext()) {
        }
        lasted = queue.now();
        replay.reset();
        queue.runUntilIdle();
        if (!summary.isStartupReadComplete()) {
            state.SkipWithError("the replayed startup read did not complete");
            return;
        }
    }
    int answers = 0;
    for (const auto& entry : summary.responsesByMessageID)
        answers += entry.second;
    state.counters["virtualSeconds"] = lasted;
    state.counters["answers"] = answers;
    state.counters["packets"] = summary.deliveredFragments;
    state.counters["ranges"] = summary.expectedParameterSpecificationCount;
}
BENCHMARK(BM_StartupReadReplay)->Unit(benchmark::kMillisecond);

} // namespace
