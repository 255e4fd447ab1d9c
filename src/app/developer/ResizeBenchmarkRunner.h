#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <map>
#include <ostream>
#include <string>

namespace ostrel::ResizeBenchmarkRunner {

// Hosts the real editor views for a session on a simulated route, drives them through the
// scenarios whose views the window has (repeated zoom transitions, the Device page's diagnostic
// log) and writes the report to `out`. Runs the message loop itself; throws on the
// first failure, after the editor's view settings are put back.
void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out);

} // namespace ostrel::ResizeBenchmarkRunner
