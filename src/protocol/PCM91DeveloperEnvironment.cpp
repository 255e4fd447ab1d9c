/*
 * Picks the developer switches out of NAME=value entries; current() builds its map once and
 * returns that same map afterwards, empty unless the build reads the process environment.
 */
#include "protocol/PCM91DeveloperEnvironment.h"

#include <string_view>

#if OSTREL_DEVELOPER_ENVIRONMENT
extern char** environ;
#endif

namespace ostrel::PCM91DeveloperEnvironment {

const std::map<std::string, std::string>& current()
{
#if OSTREL_DEVELOPER_ENVIRONMENT
    // Filled at the first call, so a variable set later is not seen.
    static const std::map<std::string, std::string> switches = fromEnvironment(environ);
#else
    static const std::map<std::string, std::string> switches;
#endif
    return switches;
}

std::map<std::string, std::string> fromEnvironment(const char* const* entries)
{
    std::map<std::string, std::string> switches;
    for (; entries && *entries; ++entries) {
        const std::string_view entry(*entries);
        // The first '=' splits the entry, so PCM91_A=b=c gives the value b=c.
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        const auto name = entry.substr(0, equals);
        // emplace keeps the first entry when a name comes twice.
        if (name.starts_with("PCM91_") || name == "OSTREL_UPDATE_FEED")
            switches.emplace(name, entry.substr(equals + 1));
    }
    return switches;
}

} // namespace ostrel::PCM91DeveloperEnvironment
