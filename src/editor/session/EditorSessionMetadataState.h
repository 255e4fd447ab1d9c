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
    // The running discovery's token as views and tests read it; the discovery owns it
    // (metadata/MetadataDiscovery).
    const std::optional<UUID>& metadataToken;
    // Contexts the live metadata belongs to.
    std::optional<LiveParameterMetadataContext> liveParameterMetadataContext;
    std::optional<LiveParameterMetadataContext> completedParameterMetadataContext;
    // The algorithm the published catalogue was built for.
    std::optional<uint8_t> editorMetadataAlgorithmID;

    std::unordered_map<PCMParameterKey, PCMParameterSpecification, PCMParameterKeyHash> parameterSpecifications;
    std::map<uint8_t, SoftRowMetadataCacheValue> softRowMetadataCache;
    std::map<std::string, SoftRowMetadataCacheValue> mappedSoftRowMetadataCache;
    bool usesFactoryContentFromDeviceMap = true;
    bool usesPhaseTTempoTexts = true;
    bool usesDisplayFormulaTexts = true;
};

} // namespace ostrel
