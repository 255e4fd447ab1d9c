// The factory preset data layer is not part of the loaded document: it is read from the map file
// on the first request, after the file is proved to be the one that was loaded.
#include "devicemap/DeviceMap.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"

namespace ostrel {

namespace {

std::optional<DeviceMapFactoryPresetData> readFactoryPresetData(const std::filesystem::path& mapPath,
                                                                const std::string& expectedSHA256)
{
    try {
        std::error_code error;
        auto bytes = readFileBytes(mapPath, error);
        if (!bytes || sha256Hex(std::span<const uint8_t>(*bytes)) != expectedSHA256)
            return std::nullopt;
        const auto root = parseDeviceMapJson(*bytes);
        bytes.reset();
        devicemapjson::requireObject(root);
        auto layer = devicemapjson::required<DeviceMapFactoryPresetData>(root, "factoryPresetData");
        if (static_cast<int64_t>(layer.presets.size()) != DeviceMap::factoryPresetCount)
            return std::nullopt;
        return layer;
    } catch (const std::exception&) {
        return std::nullopt; // silent by design: the layer is simply not there
    }
}

} // namespace

std::optional<DeviceMapFactoryPresetData> DeviceMap::factoryPresetData() const
{
    std::lock_guard lock(factoryPresetDataLock_);
    if (!factoryPresetDataAttempted_) {
        // A failure is kept too: the layer is not read again, even if the file is restored.
        if (status_.isAvailable() && mapURL_ && mapSHA256_)
            factoryPresetDataResult_ = readFactoryPresetData(*mapURL_, *mapSHA256_);
        factoryPresetDataAttempted_ = true;
    }
    return factoryPresetDataResult_;
}

} // namespace ostrel
