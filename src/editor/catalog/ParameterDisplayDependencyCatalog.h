#pragma once

#include "editor/catalog/PCMParameterKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace ostrel {

class CatalogDeviceMap;

// Which parameters of each algorithm show a display text that depends on other parameters, so
// that a value change can outdate the labels that may have changed with it.
class ParameterDisplayDependencyCatalog {
public:
    struct Identity {
        uint8_t algorithmID = 0;
        PCMParameterKey parameter;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& identity) const noexcept
        {
            return PCMParameterKeyHash{}(identity.parameter) * 31 + identity.algorithmID;
        }
    };

    // Nothing for a parameter the catalog does not know (another algorithm, an offset beyond
    // the algorithm's range); otherwise whether its display depends on other parameters.
    static std::optional<bool> isDependentDisplay(uint8_t algorithmID, const PCMParameterKey& parameter);
    static bool isKnownIdentity(uint8_t algorithmID, const PCMParameterKey& parameter);

    // The built-in dependent displays with the device map's influenced displays added, per
    // algorithm. Computed once, from the map as it stands at the first call.
    using DependencySets = std::map<uint8_t, std::set<std::pair<uint8_t, int>>>;
    static std::shared_ptr<const DependencySets> dependencyCatalog();
    static DependencySets buildDependencyCatalog(const CatalogDeviceMap& deviceMap);

    // Forgets the computed catalog, so the next use reads the device map again.
    static void resetForTesting();
};

} // namespace ostrel
