// The structural validation of a decoded map: that it is the document its manifest describes, the
// approved dataset this build accepts, and consistent with its own control counts.
#include "devicemap/DeviceMap.h"

#include "devicemap/DeviceMapArithmetic.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

namespace arithmetic = devicemaparithmetic;

namespace {

// Used by each test in checkApprovedDataset, so a failure there does not tell which figure was
// off.
constexpr const char* approvedDatasetMessage =
    "The device-map control counts do not match the approved Stage 2 dataset.";
constexpr const char* dedupMessage = "The deduplication results or their derived counts are inconsistent.";
constexpr const char* contentMessage = "The device-map content does not match its control counts.";

// Turns a failed condition into a LoadFailure with a fixed text. Checks that must name an
// algorithm or table throw for themselves instead, so that their message is formatted only on
// failure.
void require(bool condition, const char* message)
{
    if (!condition)
        throw DeviceMap::LoadFailure(message);
}

// Sums counts read from the map; a sum beyond 64 bits is a mismatch, not a wrapped figure.
std::optional<int64_t> sum(std::initializer_list<int64_t> values)
{
    std::optional<int64_t> total = 0;
    for (auto value : values) {
        // Reading total here is valid because the loop ends as soon as an addition yields nothing.
        // An empty list gives 0.
        total = arithmetic::add(*total, value);
        if (!total)
            break;
    }
    return total;
}

// Compares the map's own counts with the approved figures without looking at the content;
// checkDeduplication, checkContent and checkCategories then tie those counts to the records. Once
// this returns, the approved optionals are known to be set, which validateStructure relies on when
// it reads them.
void checkApprovedDataset(const DeviceMapCounts& counts, const DeviceMapApprovedDataset& approved)
{
    // A build without approved figures accepts no map at all.
    require(approved.parameters && approved.valueTextCombinations && approved.capturedValueTexts &&
                approved.dedupChecks,
            approvedDatasetMessage);
    // The test above must come first, since the optionals are read here.
    require(counts.algorithms == DeviceMap::algorithmCount && counts.parameters == *approved.parameters &&
                counts.presets == DeviceMap::factoryPresetCount &&
                counts.valueTextCombinations == *approved.valueTextCombinations &&
                counts.capturedValueTexts == *approved.capturedValueTexts,
            approvedDatasetMessage);
    // Negative counts are refused before the sum below, where they could hide an excess: with 10
    // parameters, categories of 12 and -2 would still add up to 10.
    for (auto count : {counts.softRowDictionaryEntries, counts.offlineMeasured, counts.offlineDedupVerified,
                       counts.unverified, counts.dependentWithTable, counts.dependentWithoutTable, counts.tempoCapable,
                       counts.inactiveMaximumZero, counts.unresolvedSoftRows})
        require(count >= 0, approvedDatasetMessage);
    // The seven categories split the parameters without overlap, as checkCategories places each
    // parameter in exactly one of them, so they must add up to the parameter count.
    const auto categories =
        sum({counts.offlineMeasured, counts.offlineDedupVerified, counts.unverified, counts.dependentWithTable,
             counts.dependentWithoutTable, counts.tempoCapable, counts.inactiveMaximumZero});
    require(categories && *categories == *approved.parameters, approvedDatasetMessage);
    require(counts.dedupChecks == *approved.dedupChecks, approvedDatasetMessage);
}

// Recounts the matches from the records. approvedChecks already equals the map's own dedupChecks,
// which checkApprovedDataset compared before.
void checkDeduplication(const DeviceMapDocument& document, int64_t approvedChecks)
{
    const auto& records = document.dedupVerification;
    require(static_cast<int64_t>(records.size()) == approvedChecks, dedupMessage);
    std::unordered_set<std::string> combinations;
    combinations.reserve(records.size());
    int64_t matching = 0;
    for (const auto& record : records) {
        // A repeated combination would keep the number of records right while another combination
        // went without its check.
        require(combinations.insert(record.combinationID).second, dedupMessage);
        // Raw values run from 0 to maximum, so a maximum of 3 allows at most 4 differences. The
        // matches flag must be true exactly when there are none.
        require(record.differenceCount >= 0 && record.differenceCount <= int64_t(record.maximum) + 1 &&
                    record.matches == (record.differenceCount == 0),
                dedupMessage);
        if (record.matches)
            ++matching;
    }
    // Mismatches are whatever is left: 10 checks with 8 matches must be recorded as 2 mismatches.
    require(document.counts.dedupMatches == matching && document.counts.dedupMismatches == approvedChecks - matching,
            dedupMessage);
}

// Checks the sizes of the lists against the fixed device figures, the approved parameter count and
// the map's own counts.
void checkContent(const DeviceMapDocument& document, int64_t approvedParameters)
{
    require(static_cast<int64_t>(document.algorithms.size()) == DeviceMap::algorithmCount, contentMessage);
    std::set<int> ids;
    for (const auto& algorithm : document.algorithms)
        ids.insert(algorithm.id);
    // As many distinct ids as algorithms, the lowest 0 and the highest one less than the count,
    // leave no room for a gap. For a count of 4, the ids 0, 1, 3, 3 fail because the set holds
    // only 3 of them.
    require(static_cast<int64_t>(ids.size()) == DeviceMap::algorithmCount && *ids.begin() == 0 &&
                *ids.rbegin() == DeviceMap::algorithmCount - 1,
            contentMessage);
    // Totals over all algorithms; the parameters that checkCategories later sorts are the same
    // ones counted here.
    int64_t parameters = 0;
    int64_t entries = 0;
    for (const auto& algorithm : document.algorithms) {
        parameters += static_cast<int64_t>(algorithm.parameters.size());
        entries += static_cast<int64_t>(algorithm.softRowDictionary.entries.size());
    }
    require(parameters == approvedParameters, contentMessage);
    require(entries == document.counts.softRowDictionaryEntries, contentMessage);
    require(static_cast<int64_t>(document.presets.size()) == DeviceMap::factoryPresetCount, contentMessage);
    // Unresolved rows are permitted in a map, but their number has to be the one it declares.
    int64_t unresolved = 0;
    for (const auto& preset : document.presets)
        for (const auto& row : preset.softRows)
            if (row.state == DeviceMapSoftRowState::unresolved)
                ++unresolved;
    require(unresolved == document.counts.unresolvedSoftRows, contentMessage);
}

// Gives every factory preset a bank and program within the device's limits that no other preset
// uses.
void checkPresetAddresses(const DeviceMapDocument& document)
{
    constexpr const char* message = "The device map contains a duplicate or invalid factory-preset address.";
    std::unordered_set<int> addresses;
    addresses.reserve(document.presets.size());
    for (const auto& preset : document.presets) {
        // The range test has to precede the combined number below, which is unique only while
        // program stays under programsPerBank. If a bank held 100 programs, bank 0 program 100 and
        // bank 1 program 0 would both become 100.
        require(preset.bank < DeviceMap::factoryBankCount && preset.program < DeviceMap::programsPerBank, message);
        require(addresses.insert(preset.bank * DeviceMap::programsPerBank + preset.program).second, message);
    }
}

// Addresses and positions need to be unique only within one algorithm, so both sets start empty
// for each; two algorithms may use the same address.
void checkAlgorithms(const DeviceMapDocument& document)
{
    for (const auto& algorithm : document.algorithms) {
        std::unordered_set<int> addresses;
        addresses.reserve(algorithm.parameters.size());
        // Type and offset are joined into one number, type 1 with offset 2 giving 258, so that a
        // set of int can find a repeated pair.
        for (const auto& parameter : algorithm.parameters)
            if (!addresses.insert(parameter.type * 256 + parameter.offset).second)
                throw DeviceMap::LoadFailure(
                    fmt::format("Algorithm {} contains a duplicate parameter address.", algorithm.id));
        std::unordered_set<int> positions;
        positions.reserve(algorithm.softRowDictionary.entries.size());
        // Row and column are joined in the same way: row 2, column 3 gives 515.
        for (const auto& entry : algorithm.softRowDictionary.entries)
            if (!positions.insert(entry.row * 256 + entry.column).second)
                throw DeviceMap::LoadFailure(
                    fmt::format("Algorithm {} contains a duplicate Soft Row position.", algorithm.id));
    }
}

using TableIndex = std::unordered_map<ValueTableKey, const DeviceMapValueTextTable*>;

// Builds the lookup that checkCategories uses. The index points into the document's table list, so
// the document must outlive it and the list must not change while it is in use.
TableIndex checkTables(const DeviceMapDocument& document)
{
    TableIndex index;
    index.reserve(document.valueText.tables.size());
    for (const auto& table : document.valueText.tables) {
        // The maximum is part of the key, so tables of the same algorithm, group and name may
        // coexist when their maxima differ. The message leaves the maximum out.
        if (!index.emplace(ValueTableKey{table.algorithmID, table.group, table.name, table.maximum}, &table).second)
            throw DeviceMap::LoadFailure(fmt::format("The device map contains a duplicate table for {}/{}/{}.",
                                                     table.algorithmID, table.group, table.name));
        // Every raw value needs its own text: a maximum of 127 calls for 128. A table that is
        // constant for the factory presets is exempt, because its text lookup returns the first
        // text for whatever value is asked. Widening to size_t before adding 1 keeps the sum exact
        // at the largest maximum.
        if (!table.isConstantForFactoryPresets() && table.texts.size() != size_t(table.maximum) + 1)
            throw DeviceMap::LoadFailure(fmt::format("Table {}/{}/{} does not contain maximum+1 texts.",
                                                     table.algorithmID, table.group, table.name));
    }
    return index;
}

// Recognises the one parameter whose table may stand in for algorithms that have none of their
// own.
bool isSharedTempoRate(const std::string& group, const std::string& name, uint16_t maximum)
{
    return group == "Tempo" && name == "Rate" && maximum == 360;
}

// Sorts each parameter into one category and compares the totals with the declared counts. The
// order of the tests decides the category when several would fit, so moving one changes the
// totals.
void checkCategories(const DeviceMapDocument& document, const TableIndex& tables)
{
    // One constant table of this kind, under whichever algorithm, is enough to cover the others.
    bool sharedTempoRate = false;
    for (const auto& table : document.valueText.tables)
        if (isSharedTempoRate(table.group, table.name, table.maximum) && table.isConstantForFactoryPresets())
            sharedTempoRate = true;

    int64_t measured = 0, dedupVerified = 0, unverified = 0, dependentWithTable = 0, dependentWithoutTable = 0,
            tempoCapable = 0, inactiveMaximumZero = 0;
    for (const auto& algorithm : document.algorithms) {
        for (const auto& parameter : algorithm.parameters) {
            // Only raw value 0 exists here. This goes first, so such a parameter counts as
            // inactive even if it is tempo-capable or dependent.
            if (parameter.maximum == 0) {
                ++inactiveMaximumZero;
                continue;
            }
            // Tempo-capable parameters need no table in this list; validateTempoValueText checks
            // the texts they use.
            if (parameter.isTempoCapable()) {
                ++tempoCapable;
                continue;
            }
            const auto table =
                tables.find(ValueTableKey{algorithm.id, parameter.group, parameter.name, parameter.maximum});
            // A dependent parameter may lack a table; that is counted, not refused.
            if (parameter.displayClass == DeviceMapDisplayClass::dependent) {
                ++(table != tables.end() ? dependentWithTable : dependentWithoutTable);
                continue;
            }
            if (table != tables.end()) {
                // Sample-screened texts count as unverified, in line with permitsOfflineDisplay,
                // which accepts neither.
                switch (table->second->evidence) {
                case DeviceMapEvidence::measured: ++measured; break;
                case DeviceMapEvidence::dedupVerified: ++dedupVerified; break;
                case DeviceMapEvidence::sampleScreened:
                case DeviceMapEvidence::unverified: ++unverified; break;
                }
                continue;
            }
            // Reached only when the algorithm has no table of its own. The shared table counts as
            // unverified whatever evidence it carries.
            if (sharedTempoRate && isSharedTempoRate(parameter.group, parameter.name, parameter.maximum)) {
                ++unverified;
                continue;
            }
            throw DeviceMap::LoadFailure(fmt::format("The evidence table is missing for algorithm {}, {}/{}/{}.",
                                                     algorithm.id, parameter.group, parameter.name, parameter.maximum));
        }
    }
    const auto& counts = document.counts;
    require(measured == counts.offlineMeasured && dedupVerified == counts.offlineDedupVerified &&
                unverified == counts.unverified && dependentWithTable == counts.dependentWithTable &&
                dependentWithoutTable == counts.dependentWithoutTable && tempoCapable == counts.tempoCapable &&
                inactiveMaximumZero == counts.inactiveMaximumZero,
            "The derived parameter-category counts do not match the device-map content.");
}

} // namespace

// Runs the checks from the cheapest facts to the content and throws LoadFailure at the first that
// fails. Returning normally means all of them passed.
void DeviceMap::validateStructure(const DeviceMapDocument& document, const DeviceMapManifest& manifest,
                                  const DeviceMapApprovedDataset& approved)
{
    if (document.schemaVersion != 1)
        throw LoadFailure(fmt::format("Unsupported device-map version: {}.", document.schemaVersion));

    require(document.provenance.builderVersion == manifest.builderVersion &&
                document.provenance.generatedAt == manifest.generatedAt && document.counts == manifest.counts,
            "The device-map provenance or counts do not match the manifest.");

    const auto& sources = document.provenance.sources;
    bool inputsMatch = sources.size() == manifest.inputs.size();
    // The size comparison is part of the loop condition, so unequal lists are never indexed, and
    // the loop stops at the first difference. The comparison goes by position: the same inputs in
    // another order are refused, as is a manifest input without a role.
    for (size_t i = 0; inputsMatch && i < sources.size(); ++i) {
        const auto& input = manifest.inputs[i];
        inputsMatch = input.path == sources[i].path && input.sha256 == sources[i].sha256 && input.role &&
                      *input.role == sources[i].role;
    }
    require(inputsMatch, "The capture input list or SHA-256 values do not match the manifest.");

    // Must stay ahead of the calls below, which read the approved optionals without testing them.
    checkApprovedDataset(document.counts, approved);
    checkDeduplication(document, *approved.dedupChecks);
    checkContent(document, *approved.parameters);
    checkPresetAddresses(document);
    checkAlgorithms(document);
    const auto tables = checkTables(document);
    checkCategories(document, tables);
}

} // namespace ostrel
