#pragma once

#include <map>
#include <string>

namespace ostrel::PCM91DeveloperEnvironment {

// The developer switches of the benchmarks and capture tools. A release build carries none: the
// process environment is deliberately not consulted, so every switch reads as not set. A developer
// build (the OSTREL_DEVELOPER_TOOLS option) reads them once from the process environment.
const std::map<std::string, std::string>& current();

// The switches among "NAME=value" entries: the names that begin with "PCM91_", and the update
// feed's address.
std::map<std::string, std::string> fromEnvironment(const char* const* entries);

} // namespace ostrel::PCM91DeveloperEnvironment
