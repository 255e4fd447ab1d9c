#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <map>
#include <ostream>
#include <string>

namespace ostrel::LibraryWindowBenchmarkRunner {

// The Library's search in the real window: PCM91_LIBRARY_BENCHMARK_FILES (10,000) Native Preset
// files in the Native Presets folder of a scratch home (removed after), the Library page on the desktop, and each
// keystroke of a search timed from the key to the display server holding the new rows. Writes
// the report to `out`; throws on the first failure.
void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out);

} // namespace ostrel::LibraryWindowBenchmarkRunner
