#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The application's desktop entry as installed: the shipped entry with its Exec (and TryExec)
// program replaced by the installed program's absolute path, so the desktop starts the copy just
// installed wherever it went. The path is written as one quoted argument by the desktop entry
// rules, whatever characters the folder names hold; nothing in it is ever run by a shell.
struct DesktopEntry {
    // One Exec argument, quoted and escaped for the file. None for a path with control characters,
    // which an entry cannot hold.
    static std::optional<std::string> quotedExecArgument(std::string_view argument);

    // The entry with the program replaced; none when the path cannot be written into an entry.
    static std::optional<std::string> forProgram(std::string_view entryText, const std::filesystem::path& program);
};

} // namespace ostrel
