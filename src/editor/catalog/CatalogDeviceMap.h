#pragma once

#include "devicemap/DeviceMapAlgorithm.h"
#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// What the parameter catalog reads of the device map. The programs answer from the shared
// device map; tests put a small fake in its place. Every look-up answers nothing when the map,
// or the layer it needs, did not load.
class CatalogDeviceMap {
public:
    virtual ~CatalogDeviceMap() = default;

    virtual std::optional<DeviceMapAlgorithm> algorithm(uint8_t id) const = 0;
    // The parameters whose display texts depend on other parameters of the algorithm, sorted.
    virtual std::vector<DeviceMapFactoryPresetParameterAddress> influencedDisplays(uint8_t algorithmID) const = 0;

    // The map the process-wide catalogs read: the shared device map, loaded on first use, unless
    // replaced. Passing nullptr restores the shared device map.
    static std::shared_ptr<const CatalogDeviceMap> shared();
    static void replaceShared(std::shared_ptr<const CatalogDeviceMap> map);
};

} // namespace ostrel
