#include "RandomSession.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel {
namespace {
using namespace e2e;

// The seeds `make test` runs, each with and without a device map; OSTREL_RANDOM_SESSION_SEEDS (a
// comma-separated list) and OSTREL_RANDOM_SESSION_STEPS (per seed) run others, or longer;
// OSTREL_RANDOM_SESSION_KEEP_GOING=1 counts every broken promise instead of stopping at the first,
// OSTREL_RANDOM_SESSION_LOG=1 prints the session's last 200 log lines with a finding, and
// OSTREL_RANDOM_SESSION_LOG_DIR=folder keeps every line of the run in a log file there.
constexpr uint64_t defaultSeeds[] = {9101, 9102};
constexpr int defaultSteps = 750;

std::vector<uint64_t> seeds()
{
    const char* listed = std::getenv("OSTREL_RANDOM_SESSION_SEEDS");
    if (!listed || !*listed)
        return {std::begin(defaultSeeds), std::end(defaultSeeds)};
    std::vector<uint64_t> result;
    std::stringstream list(listed);
    for (std::string seed; std::getline(list, seed, ',');)
        if (!seed.empty())
            result.push_back(std::stoull(seed));
    return result;
}

int steps()
{
    const char* steps = std::getenv("OSTREL_RANDOM_SESSION_STEPS");
    return steps && *steps ? std::stoi(steps) : defaultSteps;
}

class RandomSessionE2E : public testing::TestWithParam<bool> {};

// A long session of random user actions, one step in eight given a fault of the device or of the
// wire, keeps every promise after every step (see RandomSession.h).
TEST_P(RandomSessionE2E, KeepsItsPromisesThroughFaults)
{
    for (const uint64_t seed : seeds()) {
        RandomSessionSettings settings;
        settings.seed = seed;
        settings.steps = steps();
        settings.withMap = GetParam();
        const char* keepGoing = std::getenv("OSTREL_RANDOM_SESSION_KEEP_GOING");
        settings.keepGoing = keepGoing && *keepGoing == '1';
        RandomSession session(settings, settings.withMap ? testsupport::sharedCompleteMap() : nullptr);
        const auto findings = session.run();
        if (!findings.empty())
            ADD_FAILURE() << findings.front().describe(settings);
        std::map<std::string, int> kinds;
        for (const auto& finding : findings)
            if (kinds[finding.kind]++ == 0 && &finding != &findings.front())
                ADD_FAILURE() << finding.describe(settings);
        for (const auto& finding : findings) {
            if (!settings.keepGoing)
                break;
            std::string promise = finding.promise.substr(0, 300);
            std::replace(promise.begin(), promise.end(), '\n', ' ');
            std::printf("finding %s at %llu/%d: %s\n    after %s\n", finding.kind.c_str(),
                        static_cast<unsigned long long>(seed), finding.step, promise.c_str(),
                        finding.trail.empty() ? "" : finding.trail.back().c_str());
        }
        for (const auto& [kind, count] : kinds)
            std::printf("seed %llu: %d broken promise(s) of kind %s\n", static_cast<unsigned long long>(seed), count,
                        kind.c_str());
        const auto& tally = session.tally();
        std::string actions;
        for (const auto& [name, count] : tally.actions)
            actions += fmt::format("{} {}, ", name, count);
        std::printf("seed %llu: %d steps, %d faults, %d register writes, %d Undo/Redo checks, %d differences "
                    "the window explained\n  %s\n",
                    static_cast<unsigned long long>(seed), tally.steps, tally.faults, tally.registerWrites,
                    tally.undoChecks, tally.excusedDifferences, actions.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, RandomSessionE2E, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "withMap" : "withoutMap"; });

} // namespace
} // namespace ostrel
