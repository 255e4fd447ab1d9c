/*
 * Arranges an algorithm's parameter records into the rows and cells of the front-panel matrix,
 * working from the soft-row dictionary's names and positions. The build sorts both inputs, splits
 * every row name into a row word and a cell label, then fills "Mod" rows by matching row names and
 * other rows by cutting the list 0 group into consecutive runs. Names pass through one whitespace
 * normalisation before they are compared, so labels and table keys must be in that form. A final
 * check on the placed keys rejects the whole layout instead of returning a partial one.
 */
#include "editor/catalog/PCMMatrixLayout.h"

#include "platform/UnicodeText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {
namespace {

using Records = std::vector<EditorParameterMetadata>;

// The device's matrix has rows 0-13; the dictionary's higher rows are not matrix positions.
constexpr int matrixRowCount = 14;

// Names compare with their whitespace collapsed: "Sw  1\n" is "Sw 1".
std::string normalized(std::string_view text)
{
    std::string out;
    std::string piece;
    // Ends the current word. An empty piece adds nothing, so leading, trailing and repeated
    // whitespace never leaves a space in the result.
    const auto flush = [&] {
        if (piece.empty())
            return;
        if (!out.empty())
            out += ' ';
        out += piece;
        piece.clear();
    };
    for (char32_t c : decodeUtf8(text)) {
        if (isWhitespaceOrNewline(c))
            flush();
        else
            appendUtf8(piece, c);
    }
    // The last word has no whitespace after it, so it must be flushed here or it would be lost.
    flush();
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Collects one modulation cell: list 1 parameters first, in the order the caller sorted them, then
// the Type 2 parameters by offset. Both are chosen by row name alone, so a label that nothing
// matches gives an empty cell, not a failure.
Records modulationMembers(const std::string& label, const Records& patchable, const Records& nonPatchable)
{
    Records members;
    for (const auto& record : patchable)
        if (record.destinationListID == 1 && normalized(record.rowName) == label)
            members.push_back(record);
    Records others;
    for (const auto& record : nonPatchable)
        if (normalized(record.rowName) == label)
            others.push_back(record);
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.key.offset < b.key.offset; });
    members.insert(members.end(), others.begin(), others.end());

    const auto& order = PCMMatrixLayout::modulationCellOrder();
    const auto preferred = order.find(label);
    if (preferred == order.end())
        return members;
    // A name missing from the preferred list makes std::find return end, so its rank is the list's
    // size and it sorts after the listed ones. For "Latch", "Src" ranks 0, "Low" ranks 2 and an
    // unlisted name ranks 3.
    const auto rank = [&](const EditorParameterMetadata& record) {
        const auto& names = preferred->second;
        return std::find(names.begin(), names.end(), normalized(record.parameterName)) - names.begin();
    };
    // The sort has to be stable: parameters of equal rank keep the patchable-then-offset order
    // built above.
    std::stable_sort(members.begin(), members.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return members;
}

// Where a cell's run of parameters begins within its row's group, or none.
std::optional<size_t> cellStart(const std::string& label, const Records& group)
{
    const auto find = [&](auto&& matches) -> std::optional<size_t> {
        for (size_t i = 0; i < group.size(); ++i)
            if (matches(normalized(group[i].parameterName)))
                return i;
        return std::nullopt;
    };
    // An exact name wins over the abbreviated forms below, even when an abbreviated match stands
    // earlier in the group.
    if (auto exact = find([&](const std::string& name) { return name == label; }))
        return exact;
    if (label == "Master")
        return find([](const std::string& name) { return startsWith(name, "Mstr"); });
    // Takes the first name with the suffix. In a group "Mstr Dly", "Dly L", "Dly R", the label
    // "Left" starts at 1 and "Right" at 2.
    if (label == "Left")
        return find([](const std::string& name) { return endsWith(name, " L"); });
    if (label == "Right")
        return find([](const std::string& name) { return endsWith(name, " R"); });
    return std::nullopt;
}

} // namespace

std::string PCMMatrixLayout::Cell::id() const
{
    return fmt::format("{}.{}", row, column);
}

const std::map<std::string, std::vector<std::string>>& PCMMatrixLayout::modulationCellOrder()
{
    // Keys are looked up with normalised labels and values compared with normalised parameter
    // names, so entries need single spaces and none at the ends.
    static const std::map<std::string, std::vector<std::string>> order = {
        {"AR Env", {"Attack", "Release", "T Lvl", "T Src", "Mode"}},
        {"Sw 1", {"Rate", "P Width", "Mode", "T Lvl", "T Src"}},
        {"Sw 2", {"Rate", "P Width", "Mode", "T Lvl", "T Src"}},
        {"Latch", {"Src", "High", "Low"}},
        {"Delay", {"DlyTime", "Src"}},
        {"S&Hold", {"Src", "Trigger", "T Lvl"}},
    };
    return order;
}

// Returns no layout when no dictionary entry lies in the matrix, a row's names don't share their
// first word, a cell's start can't be found or is out of order, a parameter lands in two places,
// or a patchable one is left over.
std::optional<PCMMatrixLayout> PCMMatrixLayout::build(const std::vector<DeviceMapSoftRowDictionaryEntry>& rowRecords,
                                                      const Records& parameterRecords)
{
    std::vector<DeviceMapSoftRowDictionaryEntry> positions;
    for (const auto& entry : rowRecords)
        if (entry.row < matrixRowCount)
            positions.push_back(entry);
    if (positions.empty())
        return std::nullopt;
    // The row loop below relies on this order: entries of one row must be adjacent, and their
    // columns must ascend so that cells can be matched to runs from left to right.
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });

    Records patchable;
    Records nonPatchable;
    for (const auto& record : parameterRecords) {
        // Type 1 parameters outside lists 0 and 1, and types other than 1 and 2, are dropped here
        // and so can't make the layout incomplete.
        if (record.key.type == 1 && record.destinationListID < 2)
            patchable.push_back(record);
        else if (record.key.type == 2)
            nonPatchable.push_back(record);
    }
    // List order matters beyond appearance, because the cells of an ordinary row are cut out of
    // this sequence as unbroken runs. The offset settles equal list positions.
    std::stable_sort(patchable.begin(), patchable.end(), [](const auto& a, const auto& b) {
        if (a.destinationListID != b.destinationListID)
            return a.destinationListID < b.destinationListID;
        if (a.destinationListIndex != b.destinationListIndex)
            return a.destinationListIndex < b.destinationListIndex;
        return a.key.offset < b.key.offset;
    });

    PCMMatrixLayout layout;
    std::vector<PCMParameterKey> placed;
    for (size_t first = 0; first < positions.size();) {
        const int rowNumber = positions[first].row;
        size_t end = first;
        std::vector<std::string> names;
        std::vector<int> columns;
        // Takes in at least the entry at first, so names is never empty and the outer loop always
        // advances.
        for (; end < positions.size() && positions[end].row == rowNumber; ++end) {
            names.push_back(normalized(positions[end].name));
            columns.push_back(positions[end].column);
        }
        first = end;

        // The first word of the row's names is the row's own name ("Mod", "Time", ...).
        const std::string rowWord = names.front().substr(0, names.front().find(' '));
        if (rowWord.empty())
            return std::nullopt;
        // "Time Master" and "Time Left" give row word "Time" and labels "Master" and "Left". A
        // name that is only the row word has no space after it and fails the prefix test.
        std::vector<std::string> labels;
        for (const auto& name : names) {
            if (!startsWith(name, rowWord + " "))
                return std::nullopt;
            labels.push_back(name.substr(rowWord.size() + 1));
        }

        Row row{rowNumber, rowWord, {}};
        if (rowWord == "Mod") {
            for (size_t i = 0; i < labels.size(); ++i)
                row.cells.push_back(
                    {rowNumber, columns[i], labels[i], modulationMembers(labels[i], patchable, nonPatchable)});
        } else {
            Records group;
            for (const auto& record : patchable)
                if (record.destinationListID == 0 && normalized(record.rowName) == rowWord)
                    group.push_back(record);
            // The first cell must start at 0 and each later one beyond its predecessor. That way
            // no parameter falls before the first cell and no run is empty.
            std::vector<size_t> starts;
            for (const auto& label : labels) {
                const auto start = cellStart(label, group);
                if (!start)
                    return std::nullopt;
                if (starts.empty() ? *start != 0 : *start <= starts.back())
                    return std::nullopt;
                starts.push_back(*start);
            }
            for (size_t i = 0; i < labels.size(); ++i) {
                // A run ends where the next begins, and the last takes the rest: starts 0, 3, 5 in
                // a group of 8 give 0-2, 3-4 and 5-7.
                const size_t stop = i + 1 < starts.size() ? starts[i + 1] : group.size();
                row.cells.push_back(
                    {rowNumber, columns[i], labels[i],
                     Records(group.begin() + std::ptrdiff_t(starts[i]), group.begin() + std::ptrdiff_t(stop))});
            }
        }
        for (const auto& cell : row.cells)
            for (const auto& record : cell.parameters)
                placed.push_back(record.key);
        layout.rows.push_back(std::move(row));
    }

    // Catches a key placed twice, for instance when two "Mod" positions carry the same label.
    std::unordered_set<PCMParameterKey> seen;
    for (const auto& key : placed)
        if (!seen.insert(key).second)
            return std::nullopt;
    // Only patchable records must all be placed; a Type 2 parameter that no modulation cell claims
    // doesn't prevent a layout.
    for (const auto& record : patchable)
        if (!seen.count(record.key))
            return std::nullopt;
    return layout;
}

} // namespace ostrel
