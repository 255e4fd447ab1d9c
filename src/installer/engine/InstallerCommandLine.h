#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// What the installer does, decided from its arguments before any window exists.
enum class InstallerStart {
    window,   // no mode option: the installer window
    help,     // --help: print the usage and exit
    install,  // --install: install without a window and exit with its status
    snapshot, // --snapshot FILE: render the window into a PNG file and exit
};

// The reading of the installer's arguments (program path first). All options are exact and
// case-sensitive.
struct InstallerCommandLine {
    std::vector<std::string> arguments;

    // The argument directly after the option's first occurrence, unchanged even when it begins
    // with "--"; none when the option is absent or the last argument.
    std::optional<std::string> value(std::string_view option) const;
    bool contains(std::string_view option) const;

    InstallerStart start() const;

    static std::string usage();
};

} // namespace ostrel
