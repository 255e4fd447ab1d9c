#include "editor/preview/FavoritePresets.h"

#include <algorithm>
#include <vector>

namespace ostrel {

std::string togglingFavoritePreset(std::string_view identifier, std::string_view favorites)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= favorites.size()) {
        const auto end = std::min(favorites.find('\n', start), favorites.size());
        if (end > start)
            lines.push_back(favorites.substr(start, end - start));
        start = end + 1;
    }
    if (const auto found = std::find(lines.begin(), lines.end(), identifier); found != lines.end())
        lines.erase(found);
    else
        lines.push_back(identifier);

    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace ostrel
