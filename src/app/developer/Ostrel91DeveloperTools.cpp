/*
 * Turns the launch switches into at most one run from a fixed order of choices, so a launch that
 * sets several still gets a single tool. The guide branch prints its own progress and failure,
 * while the benchmarks share one wrapper that turns an exception into exit status 1. An empty
 * result means that nothing ran, which the caller can tell from the 0 of a run that succeeded. The
 * start probe stands outside that order: it needs an existing window and is handed back instead of
 * being run to its end.
 */
#include "app/developer/Ostrel91DeveloperTools.h"

#include "app/developer/FirstFrameProbe.h"
#include "app/developer/GuideScreenshotRenderer.h"
#include "app/developer/LibraryWindowBenchmarkRunner.h"
#include "app/developer/ResizeBenchmarkRunner.h"
#include "app/developer/ResizeTrafficBenchmarkRunner.h"

#include <functional>
#include <iostream>
#include <string>

namespace ostrel::Ostrel91DeveloperTools {

namespace {

// Keeps an absent switch (none) apart from one that is present with any value. Comparing the
// result with "1" is simply false for an absent switch, so callers need no separate test.
std::optional<std::string> setting(const std::map<std::string, std::string>& developer, const char* name)
{
    const auto it = developer.find(name);
    return it == developer.end() ? std::nullopt : std::optional(it->second);
}

// Runs a benchmark that reports on standard output: 0, or 1 with its failure on standard error.
int reporting(const char* name, const std::function<void()>& benchmark)
{
    try {
        benchmark();
        return 0;
    } catch (const std::exception& error) {
        // The report lines already printed are flushed first, so they come before the failure when
        // both streams go to one terminal.
        std::cout << std::flush;
        std::cerr << "PCM91 " << name << " failed: " << error.what() << '\n' << std::flush;
        return 1;
    }
}

} // namespace

std::optional<int> runRequested(const std::map<std::string, std::string>& developer, MainQueue& queue,
                                const AppPaths& paths)
{
    // Presence alone picks this branch, because the value is the folder itself; the benchmark
    // switches count only when they are exactly "1".
    if (const auto folder = setting(developer, "PCM91_GUIDE_CAPTURE_DIR")) {
        std::cerr << "Rendering Ostrel 91 guide artwork…\n" << std::flush;
        try {
            const auto file = [&](const char* name) -> std::optional<std::filesystem::path> {
                const auto path = setting(developer, name);
                return path ? std::optional<std::filesystem::path>(*path) : std::nullopt;
            };
            GuideScreenshotRenderer::run(*folder, file("PCM91_GUIDE_SESSION"), file("PCM91_GUIDE_REGISTER_BANKS"), queue,
                                         paths);
            return 0;
        } catch (const std::exception& error) {
            std::cerr << "Guide screenshot rendering failed: " << error.what() << '\n' << std::flush;
            return 1;
        }
    }
    if (setting(developer, "PCM91_LIBRARY_BENCHMARK") == "1")
        return reporting("Library benchmark",
                         [&] { LibraryWindowBenchmarkRunner::run(developer, queue, paths, std::cout); });
    // The traffic switch is read only past this test, so setting it alone runs nothing.
    if (setting(developer, "PCM91_RESIZE_BENCHMARK") != "1")
        return std::nullopt;
    return reporting("resize benchmark", [&] {
        if (setting(developer, "PCM91_RESIZE_BENCHMARK_TRAFFIC") == "1")
            ResizeTrafficBenchmarkRunner::run(developer, queue, paths, std::cout);
        else
            ResizeBenchmarkRunner::run(developer, queue, paths, std::cout);
    });
}

std::unique_ptr<juce::Component> startProbe(const std::map<std::string, std::string>& developer,
                                            juce::Component& window)
{
    if (setting(developer, "PCM91_START_BENCHMARK") != "1")
        return nullptr;
    const auto launched = setting(developer, "PCM91_START_BENCHMARK_LAUNCHED");
    // Without a launch time the probe gets 0. A given one must begin with a decimal integer that
    // fits a long long, since std::stoll throws otherwise.
    auto probe = std::make_unique<FirstFrameProbe>(launched ? std::stoll(*launched) : 0);
    // The window shows the probe but does not own it: the returned pointer is its only owner, and
    // destroying it takes the probe out of the window.
    window.addAndMakeVisible(*probe);
    return probe;
}

} // namespace ostrel::Ostrel91DeveloperTools
