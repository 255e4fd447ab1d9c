#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ostrel {

// The longest file name, in bytes, that the file systems the program writes to take.
constexpr size_t fileNameByteLimit = 255;

// Writes the whole file or nothing: a temporary file beside the target, flushed to disk, then
// renamed over it. Creates missing parent folders. Returns the error, or an empty code.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Makes `folder` and whichever of its parents are missing, each new one 0700: the user's settings,
// sessions and logs are nobody else's to read. A folder that already exists keeps its mode.
// Returns the error (not_a_directory when a file stands in the way), or an empty code.
std::error_code createPrivateFolders(const std::filesystem::path& folder);

// Errors of our own file reads that the system has no code for.
enum class FileReadError { notRegularFile = 1 };
const std::error_category& fileReadCategory();
std::error_code make_error_code(FileReadError error);

// Reads a whole regular file; nullopt with `error` set when it cannot be read. The open never
// waits (a FIFO or a device in the file's place is refused at once with notRegularFile, a folder
// with is_a_directory), and a file over `maximumBytes` is refused before anything is read. With
// `trailingZeros`, that many zero bytes follow the file's in the result (for parsers that read
// past the end in wide steps), so that the file is its first size() - trailingZeros bytes.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::error_code& error,
                                                  uintmax_t maximumBytes = uintmax_t(1) << 30,
                                                  size_t trailingZeros = 0);
std::optional<std::string> readFileText(const std::filesystem::path& path, std::error_code& error,
                                        uintmax_t maximumBytes = uintmax_t(1) << 30);

// Whether the error of a read means that nothing at all is at `path`: a fresh start. A dangling
// link is something (the user's link, its target perhaps on a disk not mounted yet).
bool nothingAt(const std::filesystem::path& path, const std::error_code& readError);

// Renames `from` to `to` unless something (a dangling link included) is at `to` already:
// file_exists then, and nothing moves.
std::error_code renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file the program cannot use out of its way, keeping every earlier copy: to
// `nameFor(1)` beside it, or `nameFor(2)`, `nameFor(3)`... when that name is taken. Returns the
// new path, or nullopt with `error` set when the file stays where it is.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               const std::function<std::string(int number)>& nameFor,
                                               std::error_code& error);
// The aside name of a kept file: "Last Session.json" gives "Last Session (damaged).json", then
// "Last Session (damaged) 2.json"; the number is left out for the first copy.
std::string asideFileName(const std::filesystem::path& file, std::string_view label, int number);

// Removes what interrupted atomic writes of `file` left beside it: the temporary files of that
// name that are older than `age` (a younger one may be another copy's write in progress).
void removeStaleTemporaryFiles(const std::filesystem::path& file, std::chrono::seconds age);
// The age past which the kept files' temporaries count as left behind: no write of a settings or
// session file takes anything near it, the plug-in's in another process included.
constexpr std::chrono::seconds abandonedTemporaryFileAge = std::chrono::minutes(10);

} // namespace ostrel

template <>
struct std::is_error_code_enum<ostrel::FileReadError> : std::true_type {};
