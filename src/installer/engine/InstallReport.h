#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What an install did, in the order of the work: one line per installed component (its title,
// ": ", its destination) and one per removed older copy.
struct InstallReport {
    std::vector<std::string> lines;
    // Where the application was installed, when the install included it.
    std::optional<std::filesystem::path> application;

    friend bool operator==(const InstallReport&, const InstallReport&) = default;
};

} // namespace ostrel
