/*
 * Works out what the editor shows for a parameter record and how a slider position becomes a
 * stored number and back. Many answers depend on cameFromDevice and cameFromDeviceMap: with
 * neither set, a record is read-only and judged by simpler rules. Sorting ranks the result of
 * sectionTitle() by catalogRowOrder(), and the slider methods go through sourceCodeTable() when
 * the record is a source selector. The JSON functions and the hash cover the same nine fields, so
 * a new field has to be added to all three.
 */
#include "editor/catalog/EditorParameterMetadata.h"

#include "editor/catalog/HashCombine.h"
#include "platform/UnicodeText.h"
#include "protocol/JSONFields.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

namespace parameter_catalog_tables {

const std::vector<std::string>& sourceSelectorNames()
{
    static const std::vector<std::string> names = {"Src", "T Src", "Trigger"};
    return names;
}

const std::vector<uint16_t>& sourceCodeTable()
{
    static const std::vector<uint16_t> codes = [] {
        std::vector<uint16_t> table;
        table.reserve(165);
        // Up to 162 the position equals the code. The two codes added after the loop break that:
        // 254 sits at position 163 and 255 at 164.
        for (uint16_t code = 0; code <= 162; ++code)
            table.push_back(code);
        table.push_back(254);
        table.push_back(255);
        return table;
    }();
    return codes;
}

const std::vector<std::string>& catalogRowOrder()
{
    static const std::vector<std::string> order = {"Controls", "Time",       "Design", "Reflect",         "Echo",
                                                   "Delay",    "Modulation", "Tempo",  "Control Sources", "Other",
                                                   "Algorithm"};
    return order;
}

} // namespace parameter_catalog_tables

namespace {

namespace tables = parameter_catalog_tables;

// Must stay one less than the size of sourceCodeTable(), because rawValue() clamps to it before
// indexing without a further check.
constexpr int lastSourcePosition = 164;

bool isSourceSelectorName(std::string_view name)
{
    const std::string trimmed = trimmingSpaces(name);
    const auto& names = tables::sourceSelectorNames();
    return std::find(names.begin(), names.end(), trimmed) != names.end();
}

// Unlisted headings, such as "Design A" or "Spatial EQ", share the rank after "Algorithm" and so
// come last.
int catalogRank(const std::string& title)
{
    const auto& order = tables::catalogRowOrder();
    const auto it = std::find(order.begin(), order.end(), title);
    return int(it - order.begin()); // 11 when the heading is not listed
}

} // namespace

bool EditorParameterMetadata::isActive() const
{
    // Without a source, the flags are not consulted; only a zero maximum or a name containing "not
    // active" rules the record out.
    if (!cameFromDevice && !cameFromDeviceMap) {
        if (maximumValue == 0)
            return false;
        return !containsIgnoringCase(parameterName, "not active");
    }
    if (flags & inactiveFlag)
        return false;
    if (maximumValue == 0)
        return false;
    // Both names must be "?"; a record with just one of them unknown still counts.
    if (trimmingWhitespaceAndNewlines(rowName) == "?" && trimmingWhitespaceAndNewlines(parameterName) == "?")
        return false;
    return true;
}

bool EditorParameterMetadata::isEditableLive() const
{
    return (cameFromDevice || cameFromDeviceMap) && isActive();
}

std::vector<EditorParameterMetadata> EditorParameterMetadata::activeParameters(
    const std::vector<EditorParameterMetadata>& list)
{
    std::vector<EditorParameterMetadata> active;
    std::copy_if(list.begin(), list.end(), std::back_inserter(active),
                 [](const EditorParameterMetadata& m) { return m.isActive(); });
    return active;
}

std::string EditorParameterMetadata::sectionTitle() const
{
    std::string row = trimmingWhitespaceAndNewlines(rowName);
    // Drops one trailing star and the space before it, so "Design *" and "Design" share a heading.
    if (!row.empty() && row.back() == '*') {
        row.pop_back();
        row = trimmingWhitespaceAndNewlines(row);
    }
    // Only the comparison ignores case; a heading that matches none of the words keeps its own
    // spelling.
    const std::string lower = lowercased(row);
    const auto isOneOf = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), lower) != words.end();
    };
    if (isOneOf({"lfo1", "lfo2", "follow", "ar env", "sw 1", "sw 2", "mod", "modulation"}))
        return "Modulation";
    if (isOneOf({"spatialeq"}))
        return "Spatial EQ";
    if (isOneOf({"controls", "control"}))
        return "Controls";
    if (isOneOf({"tempo"}))
        return "Tempo";
    if (isOneOf({"control sources"}))
        return "Control Sources";
    // Comes after the star is removed, so a row named just "*" also lands under "Other".
    if (row.empty())
        return "Other";
    std::replace(row.begin(), row.end(), ':', ' ');
    return row;
}

std::string EditorParameterMetadata::rangeDescription() const
{
    if (!cameFromDevice && !cameFromDeviceMap)
        return "Unavailable \u2014 waiting for the built-in device map or parameter specification (0x16); read-only";
    std::string text = fmt::format("0 \u2014 {}", maximumValue);
    if (flags & tempoLinkableFlag)
        text += ", or Tempo-linked";
    return text;
}

void EditorParameterMetadata::sortInCatalogOrder(std::vector<EditorParameterMetadata>& records)
{
    struct Ranked {
        int rank;
        EditorParameterMetadata record;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(records.size());
    // The braces evaluate from left to right, so the title is read before the record is moved
    // away. Ranking here also saves working out titles in every comparison.
    for (auto& record : records)
        ranked.push_back({catalogRank(record.sectionTitle()), std::move(record)});
    // Orders by heading, then type, then offset. Records with equal keys under one heading keep
    // their incoming order because the sort is stable.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.record.key.type != b.record.key.type)
            return a.record.key.type < b.record.key.type;
        return a.record.key.offset < b.record.key.offset;
    });
    records.clear();
    for (auto& entry : ranked)
        records.push_back(std::move(entry.record));
}

std::optional<EditorParameterMetadata>
EditorParameterMetadata::entry(uint8_t destinationListID, uint16_t index,
                               const std::vector<EditorParameterMetadata>& records)
{
    for (const auto& record : records)
        if (record.destinationListID == destinationListID && record.destinationListIndex == index)
            return record;
    return std::nullopt;
}

bool EditorParameterMetadata::isControlSourceSelector() const
{
    // All three conditions are needed: a type 2 parameter with maximum 255 but another name is an
    // ordinary number.
    return key.type == 2 && maximumValue == 255 && isSourceSelectorName(parameterName);
}

double EditorParameterMetadata::sliderMaximum() const
{
    if (isControlSourceSelector())
        return lastSourcePosition;
    // A zero maximum becomes 1 so that the slider's range is not empty.
    return maximumValue == 0 ? 1.0 : double(maximumValue);
}

uint16_t EditorParameterMetadata::rawValue(double sliderPosition) const
{
    // A slider can hand over NaN or infinity while it is being laid out; that is position 0.
    const double position = std::isfinite(sliderPosition) ? std::round(sliderPosition) : 0.0;
    if (isControlSourceSelector()) {
        // Position 163 gives code 254, and 200 is held at 164, which gives 255.
        const double index = std::clamp(position, 0.0, double(lastSourcePosition));
        return tables::sourceCodeTable()[size_t(index)];
    }
    // Limits only to what 16 bits can hold, not to maximumValue: 70000 becomes 65535 and -3
    // becomes 0.
    return uint16_t(std::clamp(position, 0.0, 65535.0));
}

double EditorParameterMetadata::sliderPosition(uint16_t rawValue) const
{
    if (!isControlSourceSelector())
        return rawValue;
    // The device treats the codes 163-253 as equivalents of others.
    uint16_t code = rawValue;
    // 163 and even codes such as 166 become 254, 164 becomes 255, and odd codes such as 165 become
    // 162. Since 164 is even, it has to be tested first. Reading 166 and writing its position back
    // therefore stores 254.
    if (code >= 163 && code <= 253) {
        if (code == 164)
            code = 255;
        else if (code == 163 || code % 2 == 0)
            code = 254;
        else
            code = 162;
    }
    const auto& codes = tables::sourceCodeTable();
    const auto it = std::find(codes.begin(), codes.end(), code);
    // Codes above 255 are not in the table and show as position 0.
    return it == codes.end() ? 0.0 : double(it - codes.begin());
}

void to_json(nlohmann::json& j, const EditorParameterMetadata& record)
{
    j = nlohmann::json{{"key", record.key},
                       {"rowName", record.rowName},
                       {"parameterName", record.parameterName},
                       {"maximumValue", record.maximumValue},
                       {"flags", record.flags},
                       {"destinationListID", record.destinationListID},
                       {"destinationListIndex", record.destinationListIndex},
                       {"cameFromDevice", record.cameFromDevice},
                       {"cameFromDeviceMap", record.cameFromDeviceMap}};
}

void from_json(const nlohmann::json& j, EditorParameterMetadata& record)
{
    using namespace jsonfields;
    // Filled separately so that an exception from a missing or unsuitable member leaves the
    // caller's record unchanged.
    EditorParameterMetadata decoded;
    decoded.key = member(j, "key").get<PCMParameterKey>();
    decoded.rowName = text(member(j, "rowName"));
    decoded.parameterName = text(member(j, "parameterName"));
    decoded.maximumValue = word(member(j, "maximumValue"));
    decoded.flags = byte(member(j, "flags"));
    decoded.destinationListID = byte(member(j, "destinationListID"));
    decoded.destinationListIndex = word(member(j, "destinationListIndex"));
    decoded.cameFromDevice = boolean(member(j, "cameFromDevice"));
    decoded.cameFromDeviceMap = boolean(member(j, "cameFromDeviceMap"));
    record = std::move(decoded);
}

size_t EditorParameterMetadataHash::operator()(const EditorParameterMetadata& r) const noexcept
{
    size_t seed = PCMParameterKeyHash{}(r.key);
    // Each step mixes into the same seed, starting from the key's hash.
    const auto combine = [&seed](size_t h) { hashCombine(seed, h); };
    combine(std::hash<std::string>{}(r.rowName));
    combine(std::hash<std::string>{}(r.parameterName));
    combine(r.maximumValue);
    combine(r.flags);
    combine(r.destinationListID);
    combine(r.destinationListIndex);
    combine(r.cameFromDevice);
    combine(r.cameFromDeviceMap);
    return seed;
}

} // namespace ostrel
