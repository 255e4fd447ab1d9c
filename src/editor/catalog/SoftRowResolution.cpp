// Which parameter a Soft Row slot controls: from its assignment code (row times 16 plus column),
// helped by the position's label, or from a slot name alone.

#include "editor/catalog/EditorParameterMetadata.h"

#include "platform/UnicodeText.h"
#include "protocol/PCMEffect.h"

#include <algorithm>
#include <map>
#include <set>

namespace ostrel {
namespace {

using Records = std::vector<EditorParameterMetadata>;
// Each row of an algorithm's Soft Row positions, as the names the row may carry.
using RowNames = std::vector<std::vector<std::string>>;

// The outer key is the algorithm ID, and a row's place in its list is the assignment code divided
// by 16, so inserting or reordering rows moves the codes of the rows after it. A row with two
// names takes records from either section: for algorithm 7, row 5 covers both "Time B" and "Design
// B".
const std::map<uint8_t, RowNames>& softRowRowNames()
{
    static const std::map<uint8_t, RowNames> table = {
        {0, {{"Controls"}, {"Time"}, {"Design"}, {"Reflect"}, {"Delay"}}},
        {1, {{"Controls"}, {"Time"}, {"Design"}}},
        {2, {{"Controls"}, {"Time"}, {"Design"}, {"Echo"}, {"Reflect"}, {"Delay"}}},
        {3, {{"Controls"}, {"Time"}, {"Design"}, {"Reflect"}, {"Compress"}, {"Expand"}, {"Spatial EQ"}}},
        {4, {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Echo A"}, {"Time B"}, {"Design B"}, {"Echo B"}}},
        {5,
         {{"Controls"},
          {"Time A"},
          {"Design A"},
          {"Reflect A"},
          {"Echo A"},
          {"Time B"},
          {"Design B"},
          {"Reflect B"},
          {"Echo B"}}},
        {6, {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Echo A"}, {"Time B"}, {"Design B"}, {"Echo B"}}},
        {7, {{"Controls"}, {"Time A"}, {"Design A"}, {"Echo A"}, {"Reflect A"}, {"Time B", "Design B"}, {"Reflect B"}}},
        {8, {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Time B"}, {"Design B"}, {"Reflect B"}}},
        {9, {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Time B"}, {"Design B"}, {"Echo B"}}},
        {10, {{"Controls"}, {"Time A"}, {"Design A"}, {"Echo A"}, {"Time B"}, {"Design B"}, {"Echo B"}}},
        {11,
         {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Time B"}, {"Design B"}, {"Reflect B"}, {"Echo B"}}},
        {12, {{"Controls"}, {"Time A"}, {"Design A"}, {"Echo A"}, {"Time B"}, {"Design B"}, {"Reflect B"}, {"Echo B"}}},
        {13, {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Time B"}, {"Design B"}, {"Echo B"}}},
        {14, {{"Controls"}, {"Time A"}, {"Design A"}, {"Reflect A"}, {"Echo A"}, {"Time B"}, {"Design B"}}},
    };
    return table;
}

// Codes above this (rows 14 and 15) name custom controls or nothing.
constexpr uint8_t lastParameterAssignment = 223;

// An empty part is found in any text, so callers rule out empty keys before relying on a match.
bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool isConfirmed(const EditorParameterMetadata& record)
{
    return record.cameFromDevice || record.cameFromDeviceMap;
}

// Within a row, positions run in patch-list order, then by offset.
void sortInPositionOrder(Records& records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        if (a.destinationListIndex != b.destinationListIndex)
            return a.destinationListIndex < b.destinationListIndex;
        return a.key.offset < b.key.offset;
    });
}

bool isInRow(const EditorParameterMetadata& record, const std::set<std::string>& rowSet)
{
    return rowSet.count(EditorParameterMetadata::matchingKey(record.sectionTitle())) > 0;
}

std::optional<EditorParameterMetadata> atColumn(const Records& records, size_t column)
{
    if (column < records.size())
        return records[column];
    return std::nullopt;
}

// The label names the record's own parameter, or both speak of a master control.
bool labelNames(const std::string& labelKey, const EditorParameterMetadata& record)
{
    const std::string parameterKey = EditorParameterMetadata::matchingKey(record.parameterName);
    // Relies on labelKey coming from matchingKey, which has already turned "mstr" into "master".
    // The rest of the two names may differ here.
    if (contains(labelKey, "master") && contains(parameterKey, "master"))
        return true;
    return !parameterKey.empty() && contains(labelKey, parameterKey);
}

} // namespace

// Gives different spellings of a name one comparable key. Abbreviations are replaced anywhere,
// also inside longer words, and before the final filter, so "Dly Mstr Lvl" passes through "delay
// master level". Both sides of a comparison have to go through here.
std::string EditorParameterMetadata::matchingKey(std::string_view text)
{
    std::string key = lowercased(text);
    static const std::pair<std::string_view, std::string_view> spellings[] = {
        {"mstr", "master"}, {"dly", "delay"}, {"lvl", "level"}, {"rvb", "reverb"}, {"rfl", "reflect"},
    };
    for (const auto& [abbreviation, word] : spellings) {
        for (size_t at = key.find(abbreviation); at != std::string::npos; at = key.find(abbreviation, at + word.size()))
            key.replace(at, abbreviation.size(), word);
    }
    return keepingLettersAndNumbers(key);
}

// Tries the label against the parameter names of the row first, then the position. The position
// yields two candidates, pickA from the given catalog and pickB from the built-in one. Without a
// label either may answer; with one, the label has to agree with the candidate, or nothing is
// returned.
std::optional<EditorParameterMetadata> EditorParameterMetadata::softRowEntry(uint8_t assignment, uint8_t algorithmID,
                                                                             const std::optional<std::string>& label,
                                                                             const Records& catalog)
{
    if (assignment > lastParameterAssignment)
        return std::nullopt;
    const auto& table = softRowRowNames();
    const auto rows = table.find(algorithmID);
    // Code 37 gives row 2, column 5. For algorithm 1, whose table has three rows, that is
    // "Design"; code 48 would be row 3 and is refused below.
    const size_t row = assignment / 16;
    const size_t column = assignment % 16;
    if (rows == table.end() || row >= rows->second.size())
        return std::nullopt;

    std::set<std::string> rowSet;
    for (const auto& name : rows->second[row])
        rowSet.insert(matchingKey(name));

    // Without a label, or once the device map describes the algorithm, unconfirmed records may answer.
    const bool admissionOpen =
        !label || std::any_of(catalog.begin(), catalog.end(), [](const auto& r) { return r.cameFromDeviceMap; });
    Records rowRecords;
    for (const auto& record : catalog) {
        if (record.key.type != 1 || !record.isActive())
            continue;
        // The gate is closed only when no record came from the device map, so at this point
        // isConfirmed lets through just those with cameFromDevice set.
        if (!admissionOpen && !isConfirmed(record))
            continue;
        if (isInRow(record, rowSet))
            rowRecords.push_back(record);
    }

    std::string labelKey;
    if (label) {
        labelKey = matchingKey(*label);
        std::optional<EditorParameterMetadata> best;
        int bestScore = 0;
        for (const auto& record : rowRecords) {
            const std::string parameterKey = matchingKey(record.parameterName);
            int score = 0;
            // A name found in the label scores 100 plus its length; the source adds at most 3, so
            // it cannot reach the threshold by itself. For the label "Delay Level", an unconfirmed
            // "Delay Level" gets 110 and beats a device record "Level" at 108. On equal scores the
            // earlier record stays.
            if (!parameterKey.empty() && contains(labelKey, parameterKey))
                score = int(characterCount(parameterKey)) + 100;
            score += record.cameFromDevice ? 3 : (record.cameFromDeviceMap ? 2 : 0);
            if (score >= 100 && (!best || score > bestScore)) {
                best = record;
                bestScore = score;
            }
        }
        if (best)
            return best;
    }

    // Position counts only list 0 and only records that passed the filters above, so the column is
    // an index into this sorted list, not a parameter offset.
    Records positional;
    for (const auto& record : rowRecords)
        if (record.destinationListID == 0)
            positional.push_back(record);
    sortInPositionOrder(positional);
    const auto pickA = atColumn(positional, column);

    PCMEffect empty = PCMEffect::emptyRegister();
    empty.algorithmID = algorithmID;
    Records builtIn;
    for (auto& record : builtInCatalog(empty))
        if (record.key.type == 1 && record.isActive() && record.destinationListID == 0 && isInRow(record, rowSet))
            builtIn.push_back(std::move(record));
    sortInPositionOrder(builtIn);
    auto pickB = atColumn(builtIn, column);
    if (pickB) {
        // A confirmed record with the same key replaces the built-in one and brings its current
        // state. If it is inactive, the search ends even when pickA was found.
        const auto known = std::find_if(catalog.begin(), catalog.end(),
                                        [&](const auto& r) { return r.key == pickB->key && isConfirmed(r); });
        if (known != catalog.end()) {
            // The device or the map says the position's parameter is off in this effect.
            if (!known->isActive())
                return std::nullopt;
            pickB = *known;
        } else if (!admissionOpen) {
            pickB.reset();
        }
    }

    // With no label to check against, the catalog's own record goes first and the built-in
    // position fills in.
    if (!label)
        return pickA ? pickA : pickB;

    // A label that does not mention the row, such as "Delay Level" on a "Time" row, cannot confirm
    // a position.
    const bool labelNamesRow = std::any_of(rowSet.begin(), rowSet.end(), [&](const std::string& rowKey) {
        return !rowKey.empty() && contains(labelKey, rowKey);
    });
    if (!labelNamesRow)
        return std::nullopt;
    // The order is reversed here: the built-in position is tried before the catalog's own.
    if (pickB && labelNames(labelKey, *pickB))
        return pickB;
    if (pickA && labelNames(labelKey, *pickA))
        return pickA;
    return std::nullopt;
}

// The target must already be a matchingKey result. An exact name outranks a name found together
// with its row, which outranks a name of five or more characters found alone. For target
// "delaymaster", parameter "Master" in row "Delay" gets 6 + 700 + 5 = 711, and 713 with
// cameFromDevice alone.
std::optional<int> EditorParameterMetadata::matchScore(std::string_view target) const
{
    if (key.type != 1 || !isConfirmed(*this) || !isActive())
        return std::nullopt;
    const std::string parameterKey = matchingKey(parameterName);
    const std::string rowKey = matchingKey(rowName);
    if (parameterKey.empty())
        return std::nullopt;
    const int parameterLength = int(characterCount(parameterKey));
    int score = 0;
    if (parameterKey == target)
        score = parameterLength + 1000;
    else if (contains(target, parameterKey) && (rowKey.empty() || contains(target, rowKey)))
        score = parameterLength + 700 + int(characterCount(rowKey));
    else if (contains(target, parameterKey) && parameterLength >= 5)
        score = parameterLength + 500;
    else
        return std::nullopt;
    // Both bonuses can apply, unlike in softRowEntry, where the device flag hides the map flag.
    if (cameFromDevice)
        score += 2;
    if (cameFromDeviceMap)
        score += 1;
    return score;
}

// Answers from the single best score if there is one. A tie at the top counts as no answer and
// leads on to the search for a row's master control.
std::optional<EditorParameterMetadata> EditorParameterMetadata::mappedSoftRowEntry(std::string_view name,
                                                                                   const Records& catalog)
{
    const std::string target = matchingKey(name);
    if (target.empty())
        return std::nullopt;

    struct Scored {
        int score;
        const EditorParameterMetadata* record;
    };
    std::vector<Scored> scored;
    for (const auto& record : catalog)
        if (auto score = record.matchScore(target))
            scored.push_back({*score, &record});
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.record->key.type != b.record->key.type)
            return a.record->key.type < b.record->key.type;
        return a.record->key.offset < b.record->key.offset;
    });
    if (scored.size() == 1 || (scored.size() > 1 && scored[0].score > scored[1].score))
        return *scored[0].record;

    // A name like "Delay Mstr Lvl" that no record's own name settles: the master control of the
    // row that the name mentions.
    if (!contains(target, "master"))
        return std::nullopt;
    // The candidates below keep pointers to this map's keys, so no group may be erased while they
    // are in use.
    std::map<std::string, Records> groups;
    for (const auto& record : catalog)
        if (record.key.type == 1 && isConfirmed(record) && record.isActive() && record.destinationListID == 0)
            groups[matchingKey(record.rowName)].push_back(record);

    struct Candidate {
        size_t length;
        const std::string* key;
    };
    std::vector<Candidate> candidates;
    for (const auto& [rowKey, records] : groups)
        if (!rowKey.empty() && contains(target, rowKey))
            candidates.push_back({characterCount(rowKey), &rowKey});
    if (candidates.empty())
        return std::nullopt;
    // The longest row name wins, so a target containing "reflecta" picks that row over "reflect".
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.length != b.length)
            return a.length > b.length;
        return *a.key < *b.key; // UTF-8 bytes sort as Unicode scalars do
    });
    // Two different rows of equal length, such as "timea" and "timeb", leave the name ambiguous.
    if (candidates.size() >= 2 && candidates[0].length == candidates[1].length)
        return std::nullopt;

    // The key is known to exist, and a group is created only together with its first record, so
    // front() below has one to return.
    Records group = groups[*candidates[0].key];
    sortInPositionOrder(group);
    // Only the first position is tested; a master control further down the row is not looked for.
    if (contains(matchingKey(group.front().parameterName), "master"))
        return group.front();
    return std::nullopt;
}

} // namespace ostrel
