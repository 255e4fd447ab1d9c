/*
 * Replaces the process-wide device map with one a test fills by hand, for the length of a scope.
 * The scoped object swaps the map and then resets the dependency catalog, which would otherwise
 * keep what it had computed from the earlier map; its destructor repeats both steps with a null
 * map.
 */
#pragma once

#include "editor/catalog/CatalogDeviceMap.h"
#include "editor/catalog/ParameterDisplayDependencyCatalog.h"

#include <map>

namespace ostrel::testing {

// A device map holding only what a test puts in it.
class FakeCatalogDeviceMap : public CatalogDeviceMap {
public:
    std::map<uint8_t, DeviceMapAlgorithm> algorithms;
    std::map<uint8_t, std::vector<DeviceMapFactoryPresetParameterAddress>> influenced;
    // Mutable so that the const lookup can count its own calls, which shows a test whether results
    // were computed again.
    mutable int influencedRequests = 0;

    std::optional<DeviceMapAlgorithm> algorithm(uint8_t id) const override
    {
        if (auto it = algorithms.find(id); it != algorithms.end())
            return it->second;
        return std::nullopt;
    }
    std::vector<DeviceMapFactoryPresetParameterAddress> influencedDisplays(uint8_t algorithmID) const override
    {
        ++influencedRequests;
        if (auto it = influenced.find(algorithmID); it != influenced.end())
            return it->second;
        return {};
    }
};

// Puts a fake in place of the process's device map for the catalogs, and the real one back after.
class ScopedCatalogDeviceMap {
public:
    explicit ScopedCatalogDeviceMap(
        std::shared_ptr<FakeCatalogDeviceMap> map = std::make_shared<FakeCatalogDeviceMap>())
        : map_(std::move(map))
    {
        CatalogDeviceMap::replaceShared(map_);
        ParameterDisplayDependencyCatalog::resetForTesting();
    }
    ~ScopedCatalogDeviceMap()
    {
        CatalogDeviceMap::replaceShared(nullptr);
        ParameterDisplayDependencyCatalog::resetForTesting();
    }
    ScopedCatalogDeviceMap(const ScopedCatalogDeviceMap&) = delete;
    ScopedCatalogDeviceMap& operator=(const ScopedCatalogDeviceMap&) = delete;

    FakeCatalogDeviceMap& map() { return *map_; }

private:
    // Shared with the process-wide slot, so edits made through map() reach the installed map.
    std::shared_ptr<FakeCatalogDeviceMap> map_;
};

} // namespace ostrel::testing
