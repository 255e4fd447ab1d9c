/*
 * Edits lists that are stored as one text with a line per entry. Each editing function splits the
 * text, changes the lines and returns a new text; nothing is kept here, so the caller must store
 * the result.
 */
#include "editor/presentation/LibraryStoredLists.h"
#include "platform/TextPieces.h"

#include "platform/TextFolding.h"
#include "platform/UnicodeText.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

std::vector<std::string> LibraryStoredLists::entries(std::string_view text)
{
    const auto pieces = nonEmptyPieces(text, '\n');
    return {pieces.begin(), pieces.end()};
}

std::set<std::string> LibraryStoredLists::favoriteIDs(std::string_view text)
{
    const auto lines = entries(text);
    return {lines.begin(), lines.end()};
}

std::string LibraryStoredLists::joined(const std::vector<std::string>& lines, char separator)
{
    std::string text;
    for (const auto& line : lines) {
        // The separator waits until there is text, so empty entries at the front add none.
        if (!text.empty())
            text += separator;
        text += line;
    }
    return text;
}

std::string LibraryStoredLists::rememberingQuery(std::string_view history, std::string_view query)
{
    const auto trimmed = trimmingWhitespaceAndNewlines(query);
    if (trimmed.empty())
        return std::string(history);
    auto lines = entries(history);
    // Older spellings go before the new one is inserted: "Hall" and "Plate" with the query " hall
    // " become "hall" and "Plate".
    std::erase_if(lines, [&](const std::string& line) { return equalsIgnoringCaseAndDiacritics(line, trimmed); });
    lines.insert(lines.begin(), trimmed);
    // The newest entry is in front, so cutting the end drops the oldest.
    if (lines.size() > historyLimit)
        lines.resize(historyLimit);
    return joined(lines);
}

std::string LibraryStoredLists::removingEntry(std::string_view text, std::string_view entry)
{
    auto lines = entries(text);
    // This match is exact, unlike the two functions that add a query: removing "hall" leaves
    // "Hall" in place.
    std::erase(lines, std::string(entry));
    return joined(lines);
}

std::string LibraryStoredLists::addingFavoriteSearch(std::string_view favorites, std::string_view query)
{
    const auto trimmed = trimmingWhitespaceAndNewlines(query);
    auto lines = entries(favorites);
    // An existing favourite keeps its place and spelling, whereas the history moves a repeated
    // query to the front.
    if (trimmed.empty() || std::ranges::any_of(lines, [&](const std::string& line) {
            return equalsIgnoringCaseAndDiacritics(line, trimmed);
        }))
        return std::string(favorites);
    lines.insert(lines.begin(), trimmed);
    return joined(lines);
}

std::string LibraryStoredLists::slotID(unsigned bank, unsigned program)
{
    return fmt::format("{}:{}", bank, program);
}

} // namespace ostrel
