#pragma once

#include "editor/session/metadata/DeviceMapMetadata.h"

#include <optional>
#include <vector>

namespace ostrel {

// The factory preset a test calls the sound's base, whether the offline sound came from the map,
// and every set of Soft Rows the views were given.
class FakeDeviceMapMetadataEditor : public DeviceMapMetadata::Editor {
public:
    std::optional<PCMLibraryPreset> base;
    bool usesMap = false;
    std::vector<DeviceMapMetadata::SoftRows> shown;

    std::optional<PCMLibraryPreset> factoryBase() const override { return base; }
    bool soundUsesMap() const override { return usesMap; }
    void showSoftRows(const DeviceMapMetadata::SoftRows& rows) override { shown.push_back(rows); }
};

} // namespace ostrel
