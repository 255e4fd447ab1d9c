#include "editor/presentation/PanelFileName.h"

#include "platform/FileIO.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

std::string panelFileName(const std::string& name, const std::string& fallback, std::string_view extension)
{
    // A line break or another control character has no place in a file name: it becomes a space.
    std::string cleaned = name;
    std::replace_if(cleaned.begin(), cleaned.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, ' ');
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(cleaned.begin(), cleaned.end(), isBlank);
    auto end = std::find_if_not(cleaned.rbegin(), cleaned.rend(), isBlank).base();
    std::string result = begin < end ? std::string(begin, end) : std::string();
    std::replace(result.begin(), result.end(), '/', '-');
    std::replace(result.begin(), result.end(), ':', '-');
    // A leading dot would hide the file from the Library and from file managers.
    const auto firstShown = result.find_first_not_of(". ");
    result = firstShown == std::string::npos ? std::string() : result.substr(firstShown);
    if (result.empty())
        result = fallback;
    // A name the file system cannot take would only fail when saved: the end gives way, never
    // inside a character, and a space the cut leaves at the end goes too.
    result = std::string(utf8Prefix(result, fileNameByteLimit - 1 - extension.size()));
    result.erase(std::find_if_not(result.rbegin(), result.rend(), isBlank).base(), result.end());
    return result + "." + std::string(extension);
}

std::filesystem::path withFileExtension(const std::filesystem::path& chosen, std::string_view extension)
{
    auto current = chosen.extension().string();
    std::transform(current.begin(), current.end(), current.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (current == "." + std::string(extension))
        return chosen;
    auto file = chosen;
    file += "." + std::string(extension);
    return file;
}

} // namespace ostrel
