#pragma once

#include "editor/catalog/CatalogDeviceMap.h"

#include <memory>

namespace ostrel {

class DeviceMap;

// The catalog's view of a real device map: a given one, or the process's shared map, asked for
// at each look-up so that the map loads on first use and a replaced shared map takes effect.
class DeviceMapCatalogAdapter final : public CatalogDeviceMap {
public:
    DeviceMapCatalogAdapter() = default;
    explicit DeviceMapCatalogAdapter(std::shared_ptr<const DeviceMap> map) : map_(std::move(map)) {}

    std::optional<DeviceMapAlgorithm> algorithm(uint8_t id) const override;
    std::vector<DeviceMapFactoryPresetParameterAddress> influencedDisplays(uint8_t algorithmID) const override;

private:
    std::shared_ptr<const DeviceMap> current() const;

    std::shared_ptr<const DeviceMap> map_;
};

} // namespace ostrel
