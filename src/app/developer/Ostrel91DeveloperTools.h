#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ostrel::Ostrel91DeveloperTools {

// What a developer build was asked for at launch: the guide's pictures (PCM91_GUIDE_CAPTURE_DIR),
// else the Library's search in the real window (PCM91_LIBRARY_BENCHMARK "1"), else the traffic resize benchmark (PCM91_RESIZE_BENCHMARK and PCM91_RESIZE_BENCHMARK_TRAFFIC
// both "1"), else the resize benchmark (PCM91_RESIZE_BENCHMARK "1"). Runs it and gives the
// process's exit status; none when nothing was asked, as always in a release build, whose
// developer switches are empty.
std::optional<int> runRequested(const std::map<std::string, std::string>& developer, MainQueue& queue,
                                const AppPaths& paths);

// The start benchmark (PCM91_START_BENCHMARK "1", PCM91_START_BENCHMARK_LAUNCHED the launch in
// nanoseconds of the system clock): a probe in the window that prints the time to its first frame
// and quits. None when not asked; the caller keeps the probe until the window goes.
std::unique_ptr<juce::Component> startProbe(const std::map<std::string, std::string>& developer,
                                            juce::Component& window);

} // namespace ostrel::Ostrel91DeveloperTools
