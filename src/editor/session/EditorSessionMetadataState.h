#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "editor/session/DeviceRequestLane.h"
#include "editor/session/SessionRouteRecords.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

// A Soft Row position's parameter as the Soft Row views last resolved it; none when it maps to no
// parameter, which is remembered too.
struct SoftRowMetadataCacheValue {
    std::optional<EditorParameterMetadata> metadata;
    friend bool operator==(const SoftRowMetadataCacheValue&, const SoftRowMetadataCacheValue&) = default;
};

using ParameterDisplayKey = ParameterDisplayMemory::DisplayKey;
using ParameterDisplayKeyHash = ParameterDisplayMemory::DisplayKeyHash;

// Parameter metadata learnt from the device and the display texts of values.
struct EditorSessionMetadataState {
    // What views and tests read of the discovery's token (metadata/MetadataDiscovery), the
    // contexts the live metadata belongs to (metadata/MetadataContext) and the specifications the
    // device gave (metadata/MetadataCatalog); those classes own them.
    const std::optional<UUID>& metadataToken;
    const std::optional<LiveParameterMetadataContext>& liveParameterMetadataContext;
    const std::optional<LiveParameterMetadataContext>& completedParameterMetadataContext;
    const std::unordered_map<PCMParameterKey, PCMParameterSpecification, PCMParameterKeyHash>& parameterSpecifications;

    std::map<uint8_t, SoftRowMetadataCacheValue> softRowMetadataCache;
    std::map<std::string, SoftRowMetadataCacheValue> mappedSoftRowMetadataCache;
    bool usesFactoryContentFromDeviceMap = true;
    bool usesPhaseTTempoTexts = true;
    bool usesDisplayFormulaTexts = true;
};

} // namespace ostrel
