#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <map>
#include <ostream>
#include <string>

namespace ostrel::ResizeTrafficBenchmarkRunner {

// Measures how long the editor's window takes to follow live resizes while a session performs its
// startup read against replayed VOR 91 traffic, then the same resizes on the same session without
// traffic, for the Full and the Compact tier, and writes the report to `out`. Runs the message
// loop itself; throws on the first failure, after the editor's view settings are put back.
void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out);

} // namespace ostrel::ResizeTrafficBenchmarkRunner
