// Loading the device map at start-up: reading, proving by SHA-256, decoding, validating and
// indexing a map of the real one's size (15 algorithms, 1,500 parameters, 450 factory presets,
// some three thousand value-text tables, the layers). The map is synthetic; only its size is real.
#include "BenchmarkGoals.h"
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace ostrel;

struct RealisticMap {
    testsupport::ScratchFolder folder;
    testsupport::SyntheticDeviceMap::Bundle bundle;

    RealisticMap()
    {
        testsupport::SyntheticDeviceMap map({.parametersPerAlgorithm = 100, .extraTablesPerAlgorithm = 100});
        map.addAllLayers();
        map.recount();
        bundle = map.writeBundle(folder.path());
    }
};

// loadDurationMilliseconds: the map's own figure, as its information shows it, which stops before
// the indexes are built; wholeLoadMilliseconds: the whole load, from the call to the map ready for
// use, indexes included (goal < 20).
void BM_DeviceMapLoad(benchmark::State& state)
{
    static const RealisticMap fixture;
    double milliseconds = 0, whole = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto map = DeviceMap::load(fixture.bundle.mapPath, fixture.bundle.manifestPath, fixture.bundle.constants);
        whole += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!map->status().isAvailable()) {
            state.SkipWithError(map->degradationReason()->c_str());
            break;
        }
        milliseconds += map->loadDurationMilliseconds();
        benchmark::DoNotOptimize(map);
    }
    state.counters["loadDurationMilliseconds"] = benchmark::Counter(milliseconds, benchmark::Counter::kAvgIterations);
    state.counters["wholeLoadMilliseconds"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
    state.counters["mapBytes"] = double(fixture.bundle.mapBytes.size());
    bench::labelGoals(state, {bench::atMost("wholeLoadMilliseconds", whole / double(state.iterations()), 20)});
}
BENCHMARK(BM_DeviceMapLoad)->Unit(benchmark::kMillisecond);

} // namespace
