#include "editor/presentation/PanelFileName.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

std::string panelFileName(const std::string& name, const std::string& fallback, std::string_view extension)
{
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(name.begin(), name.end(), isBlank);
    auto end = std::find_if_not(name.rbegin(), name.rend(), isBlank).base();
    std::string result = begin < end ? std::string(begin, end) : std::string();
    std::replace(result.begin(), result.end(), '/', '-');
    std::replace(result.begin(), result.end(), ':', '-');
    return (result.empty() ? fallback : result) + "." + std::string(extension);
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
