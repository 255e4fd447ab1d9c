#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

// The name a save panel proposes: slashes and colons become hyphens (neither may stand in a file
// name the user reads back), surrounding blanks go, `fallback` when nothing is left, then the
// extension; a name too long for the file system is cut to fit (at a character boundary).
std::string panelFileName(const std::string& name, const std::string& fallback, std::string_view extension);
// The chosen file, with the extension appended unless it already ends so in any letter case; a
// name ending in another extension keeps it before the new one.
std::filesystem::path withFileExtension(const std::filesystem::path& chosen, std::string_view extension);

} // namespace ostrel
