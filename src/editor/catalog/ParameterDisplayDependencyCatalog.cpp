/*
 * Answers whether a parameter's display text depends on other parameters, from a fixed table
 * joined with the device map's influenced displays. A query first checks that the address exists
 * in the algorithm, then looks it up in sets that are built once under a lock and shared as an
 * immutable snapshot. Resetting drops only the shared reference, so snapshots already handed out
 * stay valid.
 */
#include "editor/catalog/ParameterDisplayDependencyCatalog.h"

#include "editor/catalog/CatalogDeviceMap.h"

#include <array>
#include <initializer_list>
#include <mutex>

namespace ostrel {
namespace {

// Sizes both per-algorithm tables and bounds the ID check that guards indexing into them.
constexpr size_t algorithmCount = 15;
constexpr int type2ParameterCount = 32;

// The highest Type 1 offset each algorithm uses.
constexpr std::array<int, algorithmCount> highestType1Offset = {56, 38, 61, 62, 74, 78, 74, 69,
                                                                60, 65, 70, 69, 74, 65, 65};

// Type 1 displays that follow other parameters (delay taps follow the master delay, and so on).
const std::array<std::initializer_list<int>, algorithmCount>& builtInDependentDisplays()
{
    static const std::array<std::initializer_list<int>, algorithmCount> table = {{
        {31, 33, 42, 43, 44, 45, 47, 48, 50, 51},
        {29},
        {27, 29, 31, 32, 33, 34, 36, 37, 38, 40, 42, 43, 58},
        {31, 33, 37, 38, 39, 40},
        {32, 37, 61},
        {24, 25, 34, 37, 41, 42, 43, 44, 45, 46, 47, 48, 59, 62},
        {25, 34, 41, 42, 43, 44, 48, 50, 51, 61, 63, 64, 65},
        {24, 25, 34, 37},
        {24, 25, 34, 35, 36, 37},
        {24, 25, 52, 55},
        {24, 36, 57},
        {27, 28, 32, 47},
        {24, 25, 36, 55, 62, 63, 64, 65, 66, 67, 68, 69},
        {25},
        {25, 34, 59},
    }};
    return table;
}

struct CatalogSlot {
    std::mutex mutex;
    std::shared_ptr<const ParameterDisplayDependencyCatalog::DependencySets> sets;
};

CatalogSlot& slot()
{
    static CatalogSlot instance;
    return instance;
}

} // namespace

bool ParameterDisplayDependencyCatalog::isKnownIdentity(uint8_t algorithmID, const PCMParameterKey& parameter)
{
    // Must come before the table access below, which would otherwise read past the end for an ID
    // of 15 or more.
    if (algorithmID >= algorithmCount || parameter.offset < 0)
        return false;
    // The limit is inclusive: algorithm 1 knows Type 1 offsets 0-38, and 39 is unknown.
    if (parameter.type == 1)
        return parameter.offset <= highestType1Offset[algorithmID];
    if (parameter.type == 2)
        return parameter.offset < type2ParameterCount;
    return false;
}

ParameterDisplayDependencyCatalog::DependencySets
ParameterDisplayDependencyCatalog::buildDependencyCatalog(const CatalogDeviceMap& deviceMap)
{
    DependencySets sets;
    for (uint8_t algorithm = 0; algorithm < algorithmCount; ++algorithm) {
        // Creates the entry even if nothing is added, so every algorithm from 0 to 14 has a set.
        auto& set = sets[algorithm];
        for (int offset : builtInDependentDisplays()[algorithm])
            set.insert({uint8_t(1), offset});
        // The set absorbs displays that the built-in table already lists.
        for (const auto& address : deviceMap.influencedDisplays(algorithm))
            if (address.type < 3)
                set.insert({address.type, int(address.offset)});
    }
    return sets;
}

std::shared_ptr<const ParameterDisplayDependencyCatalog::DependencySets>
ParameterDisplayDependencyCatalog::dependencyCatalog()
{
    auto& s = slot();
    // Held during the build too, so simultaneous first callers wait for one result. The mutex is
    // not recursive: code reached from the build must not call this function.
    std::lock_guard lock(s.mutex);
    if (!s.sets)
        s.sets = std::make_shared<const DependencySets>(buildDependencyCatalog(*CatalogDeviceMap::shared()));
    return s.sets;
}

std::optional<bool> ParameterDisplayDependencyCatalog::isDependentDisplay(uint8_t algorithmID,
                                                                          const PCMParameterKey& parameter)
{
    // Keeps "unknown" apart from "independent". For algorithm 1, Type 1 offset 29 gives true from
    // the built-in table, 39 gives nothing, and 28 gives false unless the device map lists it.
    if (!isKnownIdentity(algorithmID, parameter))
        return std::nullopt;
    const auto sets = dependencyCatalog();
    const auto it = sets->find(algorithmID);
    return it != sets->end() && it->second.count({parameter.type, parameter.offset}) > 0;
}

void ParameterDisplayDependencyCatalog::resetForTesting()
{
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.sets.reset();
}

} // namespace ostrel
