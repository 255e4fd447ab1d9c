#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The lists the library views keep in the user defaults, each one text with an entry a line,
// newest first where order matters: the favourites, the search history and the favourite searches.
// The library page and the Quick Library read and write the same keys.
struct LibraryStoredLists {
    static constexpr const char* favoritesKey = "pcm91FavoritePresets";
    static constexpr const char* searchHistoryKey = "pcm91LibrarySearchHistory";
    static constexpr const char* favoriteSearchesKey = "pcm91LibraryFavoriteSearches";
    static constexpr size_t historyLimit = 12;

    // The non-empty lines, in order.
    static std::vector<std::string> entries(std::string_view text);
    static std::set<std::string> favoriteIDs(std::string_view text);
    // The entries one after another, `separator` between two.
    static std::string joined(const std::vector<std::string>& entries, char separator = '\n');

    // The history with the trimmed query in front, earlier entries equal to it ignoring case and
    // accents gone, at most twelve; unchanged for a blank query.
    static std::string rememberingQuery(std::string_view history, std::string_view query);
    // Every entry exactly equal to `entry` removed.
    static std::string removingEntry(std::string_view text, std::string_view entry);
    // The favourites with the trimmed query in front; unchanged (same text) when it is blank or a
    // favourite already equal to it ignoring case and accents exists.
    static std::string addingFavoriteSearch(std::string_view favorites, std::string_view query);

    // "bank:program" in decimal: a slot's identity in lists, favourites and renames.
    static std::string slotID(unsigned bank, unsigned program);
    static std::string presetRowID(unsigned bank, unsigned program) { return "preset:" + slotID(bank, program); }
    static std::string nativeRowID(const std::string& path) { return "native:" + path; }
};

} // namespace ostrel
