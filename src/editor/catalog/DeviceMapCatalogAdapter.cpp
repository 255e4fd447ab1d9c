/*
 * Passes each look-up to the map given at construction, or else to the shared one, and answers a
 * null map with nullopt or an empty list.
 */
#include "editor/catalog/DeviceMapCatalogAdapter.h"

#include "devicemap/DeviceMap.h"

namespace ostrel {

std::shared_ptr<const DeviceMap> DeviceMapCatalogAdapter::current() const
{
    return map_ ? map_ : DeviceMap::shared();
}

std::optional<DeviceMapAlgorithm> DeviceMapCatalogAdapter::algorithm(uint8_t id) const
{
    // This shared_ptr keeps the map alive during the call.
    const auto map = current();
    return map ? map->algorithm(id) : std::nullopt;
}

std::vector<DeviceMapFactoryPresetParameterAddress>
DeviceMapCatalogAdapter::influencedDisplays(uint8_t algorithmID) const
{
    const auto map = current();
    return map ? map->influencedDisplays(algorithmID) : std::vector<DeviceMapFactoryPresetParameterAddress>{};
}

} // namespace ostrel
