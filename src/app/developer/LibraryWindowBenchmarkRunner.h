#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <map>
#include <ostream>
#include <string>

namespace ostrel::LibraryWindowBenchmarkRunner {

// The Library in the real window: PCM91_LIBRARY_BENCHMARK_FILES (10,000) Native Preset files in
// the Native Presets folder of a scratch home (removed after), laid out in twenty folders and then
// nine in ten in the top folder, the Library page on the desktop. Each keystroke of a search, the
// listing's first among them, is timed from the key to the display server holding the new rows;
// so are one file changed then the window activated, and the keystroke after it. Writes the report
// to `out`; throws on the first failure.
void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out);

} // namespace ostrel::LibraryWindowBenchmarkRunner
