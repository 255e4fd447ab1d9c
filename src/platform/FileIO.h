#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ostrel {

// Writes the whole file or nothing: a temporary file beside the target, flushed to disk, then
// renamed over it. Creates missing parent folders. Returns the error, or an empty code.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Makes `folder` and whichever of its parents are missing, each new one 0700: the user's settings,
// sessions and logs are nobody else's to read. A folder that already exists keeps its mode.
// Returns the error (not_a_directory when a file stands in the way), or an empty code.
std::error_code createPrivateFolders(const std::filesystem::path& folder);

// Reads a whole file; nullopt with `error` set when it cannot be read. `maximumBytes` guards
// against reading something unexpectedly huge into memory.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::error_code& error,
                                                  uintmax_t maximumBytes = uintmax_t(1) << 30);
std::optional<std::string> readFileText(const std::filesystem::path& path, std::error_code& error,
                                        uintmax_t maximumBytes = uintmax_t(1) << 30);

} // namespace ostrel
