#pragma once

#include <map>
#include <string>

namespace ostrel::PCM91DeveloperEnvironment {

// The developer switches of the benchmarks and capture tools. Release builds carry none, and the
// process environment is deliberately not consulted, so every switch reads as not set.
const std::map<std::string, std::string>& current();

} // namespace ostrel::PCM91DeveloperEnvironment
