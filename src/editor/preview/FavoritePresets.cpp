/*
 * Splits the stored text into lines, removes or appends the identifier, and joins the lines again.
 */
#include "editor/preview/FavoritePresets.h"
#include "platform/TextPieces.h"

#include <algorithm>
#include <vector>

namespace ostrel {

std::string togglingFavoritePreset(std::string_view identifier, std::string_view favorites)
{
    // The pieces are views into the caller's text, so the result is copied into its own string
    // below.
    auto lines = nonEmptyPieces(favorites, '\n');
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
