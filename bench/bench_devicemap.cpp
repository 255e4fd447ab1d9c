// Loading the device map at start-up: reading, proving by SHA-256, decoding, validating and
// indexing a map of the real one's size (15 algorithms, 1,500 parameters, 450 factory presets,
// some three thousand value-text tables, the layers). The map is synthetic; only its size is real.
#include "BenchmarkGoals.h"
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <malloc.h>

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

// The least any reading of the map can cost: a fresh simdjson parser reading the same file into
// its own buffer and parsing it into its tree, with nothing read out of it, proved or indexed.
double freshParseMilliseconds(const std::filesystem::path& file)
{
    const auto start = std::chrono::steady_clock::now();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.load(file.string()).get(root))
        return -1;
    benchmark::DoNotOptimize(root);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The fresh parse and the load, alternately in the same run, so that both see the same machine.
// loadDurationMilliseconds: the map's own figure, as its information shows it, which stops before
// the indexes are built; wholeLoadMilliseconds: the whole load, from the call to the map ready for
// use, indexes included (goal < 20); parseMilliseconds: the fresh parse; parseRatio: the whole
// load over the parse, the median of the iterations' own ratios (goal ≤ 1.5).
void BM_DeviceMapLoad(benchmark::State& state)
{
    static const RealisticMap fixture;
    double milliseconds = 0, whole = 0, parse = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        // Each starts with the free memory given back to the system, as in a process that has
        // freed nothing yet, where the application loads the map: what one leaves behind in the
        // allocator (memory to reuse, or to fault in anew) otherwise moves the other's time by a
        // quarter or more.
        ::malloc_trim(0);
        const double parsed = freshParseMilliseconds(fixture.bundle.mapPath);
        if (parsed <= 0) {
            state.SkipWithError("simdjson could not parse the map");
            break;
        }
        ::malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        auto map = DeviceMap::load(fixture.bundle.mapPath, fixture.bundle.manifestPath, fixture.bundle.constants);
        const double loaded =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!map->status().isAvailable()) {
            state.SkipWithError(map->degradationReason()->c_str());
            break;
        }
        milliseconds += map->loadDurationMilliseconds();
        benchmark::DoNotOptimize(map);
        map.reset();
        whole += loaded;
        parse += parsed;
        ratios.push_back(loaded / parsed);
    }
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    const double ratio = ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    const double iterations = double(ratios.size());
    state.counters["loadDurationMilliseconds"] = milliseconds / iterations;
    state.counters["wholeLoadMilliseconds"] = whole / iterations;
    state.counters["parseMilliseconds"] = parse / iterations;
    state.counters["parseRatio"] = ratio;
    state.counters["mapBytes"] = double(fixture.bundle.mapBytes.size());
    bench::labelGoals(state, {bench::atMost("wholeLoadMilliseconds", whole / iterations, 20),
                              bench::atMost("parseRatio", ratio, 1.5)});
}
BENCHMARK(BM_DeviceMapLoad)->Unit(benchmark::kMillisecond);

} // namespace
