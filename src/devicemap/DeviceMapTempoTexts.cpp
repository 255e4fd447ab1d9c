// Tempo value texts: the layer's load-time check, the measured texts of tempo-capable parameters,
// delay taps scaled by the Master Delay, and the texts of times and tempo-mode ratios.
#include "devicemap/DeviceMap.h"

#include "devicemap/DeviceMapArithmetic.h"

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

// Ties the tempo layer to the rest of the map: its counts, its tables, and for each record the
// parameter it claims to describe. Throws LoadFailure at the first mismatch.
void DeviceMap::validateTempoValueText(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    if (!document.tempoValueText)
        throw LoadFailure("The device map has no tempo value text.");
    const auto& layer = *document.tempoValueText;
    // The two declared totals must equal the list sizes, and neither mismatch count may be above
    // zero. The remaining counts are not compared here.
    if (layer.schemaVersion != 1 || !matchesAnchor(digests.tempoValueText, layer.ancestorDeviceMapSHA256) ||
        layer.counts.parameters != static_cast<int64_t>(layer.parameters.size()) ||
        layer.counts.tables != static_cast<int64_t>(layer.tables.size()) || layer.counts.gridMismatches != 0 ||
        layer.counts.factoryMismatches != 0)
        throw LoadFailure("The tempo value text layer has an unexpected version, anchor or count.");

    std::unordered_map<std::string, const DeviceMapTempoTable*> tables;
    tables.reserve(layer.tables.size());
    // A repeated id overwrites the earlier entry, so the map ends up smaller than the declared
    // count: ids a, b, a leave 2 entries for 3 tables.
    for (const auto& table : layer.tables)
        tables[table.id] = &table;
    if (static_cast<int64_t>(tables.size()) < layer.counts.tables)
        throw LoadFailure("The tempo value text layer contains a duplicate table.");

    std::unordered_map<uint8_t, const DeviceMapAlgorithm*> algorithms;
    for (const auto& algorithm : document.algorithms)
        algorithms.emplace(algorithm.id, &algorithm);

    std::unordered_set<TempoParameterKey> seen;
    seen.reserve(layer.parameters.size());
    for (const auto& record : layer.parameters) {
        // Run at once for each record, so that every reason for refusal can return early and share
        // the one exception below.
        const auto matches = [&] {
            // Inserting also records the address, so a second record for the same algorithm, type
            // and offset fails here.
            if (!seen.insert(TempoParameterKey{record.algorithmID, record.type, record.offset}).second)
                return false;
            const auto algorithm = algorithms.find(record.algorithmID);
            if (algorithm == algorithms.end())
                return false;
            const auto* owner = algorithm->second->findParameter(record.type, record.offset);
            // The record repeats the owner's group, name and maximum; all must agree, or texts
            // would be shown for the wrong parameter.
            if (!owner || !owner->isTempoCapable() || owner->group != record.group || owner->name != record.name ||
                owner->maximum != record.maximum)
                return false;
            const auto table = tables.find(record.tableID);
            // One text per raw value from 0, so a maximum of 127 needs 128 texts.
            if (table == tables.end() || table->second->rawTexts.size() != size_t(record.maximum) + 1)
                return false;
            // A delay tap must point to a Master Delay within the same algorithm; the other
            // classes must not carry one.
            if (record.tableClass == DeviceMapTempoTableClass::delayTap) {
                if (!record.masterDelay)
                    return false;
                const auto* master =
                    algorithm->second->findParameter(record.masterDelay->type, record.masterDelay->offset);
                return master && master->name == "Mstr Dly";
            }
            return !record.masterDelay.has_value();
        }();
        if (!matches)
            throw LoadFailure(fmt::format("Tempo table owner {}/{}/{} does not match the map.", record.algorithmID,
                                          record.group, record.name));
    }
}

namespace {

constexpr size_t displayWidth = 20;

std::string padded(std::string text)
{
    // Resizing fills short texts with spaces and also cuts any text longer than 20 characters.
    text.resize(displayWidth, ' ');
    return text;
}

// Splits at spaces and drops empty pieces, so "  350  ms " gives "350" and "ms". The pieces are
// views into the caller's text and are valid only as long as it is.
std::vector<std::string_view> piecesBetweenSpaces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        // Without a further space, find returns npos; the minimum turns that into the end of the
        // text, and the loop then finishes.
        const auto end = std::min(text.find(' ', start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool isDigit(char c)
{
    // Unlike std::isdigit, this ignores the locale and accepts negative char values.
    return c >= '0' && c <= '9';
}

// A plain decimal number: optional sign, digits, optional fraction, optional exponent. Nothing
// else a general number reader would take (hexadecimal, "inf", "nan", a bare point).
std::optional<double> decimalNumber(std::string_view text)
{
    size_t i = 0;
    // Moves the shared position past a run of digits and fails if there is none, which is what
    // refuses "1.", ".5" and "1e".
    const auto digits = [&] {
        const auto start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // std::from_chars does not accept a leading plus, so conversion starts after the sign, which
    // is applied to the result at the end.
    const auto numberStart = i;
    if (!digits())
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + numberStart, text.data() + text.size(), magnitude);
    // The grammar is already settled, but a number such as 1e999 is still out of range for a
    // double and fails here.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return text.front() == '-' ? -magnitude : magnitude;
}

} // namespace

// Reads a display text of exactly a number and a unit: "1.250 sec" gives 1250 and "350 ms" gives
// 350. Other units or further words give nothing.
std::optional<int64_t> DeviceMap::tempoMilliseconds(std::string_view text)
{
    const auto pieces = piecesBetweenSpaces(text);
    if (pieces.size() != 2)
        return std::nullopt;
    auto number = decimalNumber(pieces[0]);
    if (!number)
        return std::nullopt;
    if (pieces[1] == "sec")
        *number *= 1000;
    else if (pieces[1] != "ms")
        return std::nullopt;
    const double rounded = std::round(*number); // halves away from zero
    // Only a finite time that a signed 64-bit count of milliseconds holds.
    if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    // The test above keeps this cast defined. Its upper bound is exclusive because that double is
    // one more than the largest int64_t.
    return static_cast<int64_t>(rounded);
}

std::string DeviceMap::tempoText(int64_t milliseconds)
{
    // 999 becomes "   999 ms" and 1250 becomes " 1.250 sec", each then padded. tempoMilliseconds
    // reads both back to the same number.
    if (milliseconds > 999)
        return padded(fmt::format("{:6.3f} sec", double(milliseconds) / 1000.0));
    return padded(fmt::format("{:6d} ms", milliseconds));
}

std::optional<DeviceMapTempoParameter> DeviceMap::tempoParameter(uint8_t algorithmID, PCMParameterType type,
                                                                 uint8_t offset) const
{
    const auto found = tempoParametersByAddress_.find(TempoParameterKey{algorithmID, rawValue(type), offset});
    if (found == tempoParametersByAddress_.end())
        return std::nullopt;
    return *found->second;
}

std::optional<DeviceMapTempoTable> DeviceMap::tempoTable(const DeviceMapTempoParameter& parameter) const
{
    const auto found = tempoTablesByID_.find(parameter.tableID);
    if (found == tempoTablesByID_.end())
        return std::nullopt;
    return *found->second;
}

// Gives the texts for all raw values of a parameter. Only delay taps use the Master Delay
// percentage; for the other classes it is ignored and the measured texts are returned as they
// stand.
std::optional<std::vector<std::string>> DeviceMap::tempoValueTexts(uint8_t algorithmID, PCMParameterType type,
                                                                   uint8_t offset,
                                                                   std::optional<int64_t> masterDelayPercent) const
{
    const auto parameter = tempoParametersByAddress_.find(TempoParameterKey{algorithmID, rawValue(type), offset});
    if (parameter == tempoParametersByAddress_.end())
        return std::nullopt;
    const auto found = tempoTablesByID_.find(parameter->second->tableID);
    if (found == tempoTablesByID_.end())
        return std::nullopt;
    const auto& table = *found->second;
    if (parameter->second->tableClass != DeviceMapTempoTableClass::delayTap)
        return table.rawTexts;

    // A delay tap has no definite texts without a percentage. The empty test also protects the
    // call to back() below.
    if (!masterDelayPercent || *masterDelayPercent < 0 || table.rawTexts.empty())
        return std::nullopt;
    // The time of the table's last text caps every scaled time.
    const auto longest = tempoMilliseconds(table.rawTexts.back());
    if (!longest)
        return std::nullopt;
    // The key names the table, not the parameter, so parameters sharing a table also share the
    // scaled result.
    const auto key = fmt::format("{}@{}", table.id, *masterDelayPercent);

    // Held from the lookup to the store, so two threads do not build the same entry at once.
    // Callers receive a copy and hold nothing inside the cache after the lock is released.
    std::lock_guard lock(scaledTempoTextsLock_);
    if (const auto cached = scaledTempoTexts_.find(key); cached != scaledTempoTexts_.end())
        return cached->second;
    std::vector<std::string> texts;
    texts.reserve(table.rawTexts.size());
    for (const auto& raw : table.rawTexts) {
        const auto milliseconds = tempoMilliseconds(raw);
        // Multiplying before dividing keeps precision: 333 ms at 50 percent is 16650 / 100 = 166,
        // while dividing first would give 150.
        const auto product =
            milliseconds ? devicemaparithmetic::multiply(*milliseconds, *masterDelayPercent) : std::nullopt;
        if (!product)
            return std::nullopt; // an unreadable text or a product beyond 64 bits: nothing stored
        // The division drops the fraction. With a last text of 1000 ms, 800 ms at 150 percent
        // comes to 1200 and is limited to 1000, shown as 1.000 sec.
        texts.push_back(tempoText(std::min(*product / 100, *longest)));
    }
    scaledTempoTexts_.emplace(key, texts);
    return texts;
}

// Formats the given ratio without checking it; the lookup serves to refuse parameters outside the
// tempo layer and to choose the unit. For a delay, 3 and 4 give " 3: 4 Echo:Beat", padded to the
// display width.
std::optional<std::string> DeviceMap::tempoModeText(uint8_t algorithmID, PCMParameterType type, uint8_t offset,
                                                    uint8_t numerator, uint8_t denominator) const
{
    const auto parameter = tempoParametersByAddress_.find(TempoParameterKey{algorithmID, rawValue(type), offset});
    if (parameter == tempoParametersByAddress_.end())
        return std::nullopt;
    const char* unit = parameter->second->tableClass == DeviceMapTempoTableClass::rate ? "Cycl:Beat" : "Echo:Beat";
    return padded(fmt::format("{:2d}:{:2d} {}", int(numerator), int(denominator), unit));
}

} // namespace ostrel
