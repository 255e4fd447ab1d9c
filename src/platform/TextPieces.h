#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace ostrel {

// The non-empty pieces of `text` between `separator`s ("a::b\n" by ':' -> "a", "b\n"). The pieces
// point into `text`.
inline std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace ostrel
