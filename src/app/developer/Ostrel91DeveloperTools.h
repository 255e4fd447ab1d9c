#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <map>
#include <optional>
#include <string>

namespace ostrel::Ostrel91DeveloperTools {

// What a developer build was asked for at launch: the guide's pictures (PCM91_GUIDE_CAPTURE_DIR),
// else the traffic resize benchmark (PCM91_RESIZE_BENCHMARK and PCM91_RESIZE_BENCHMARK_TRAFFIC
// both "1"), else the resize benchmark (PCM91_RESIZE_BENCHMARK "1"). Runs it and gives the
// process's exit status; none when nothing was asked, as always in a release build, whose
// developer switches are empty.
std::optional<int> runRequested(const std::map<std::string, std::string>& developer, MainQueue& queue,
                                const AppPaths& paths);

} // namespace ostrel::Ostrel91DeveloperTools
