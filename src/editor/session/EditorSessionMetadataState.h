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

class EditorSession;

// The one caller waiting to learn whether a discovery read the parameter specifications.
struct MetadataSpecificationReadyWaiter {
    UUID token;
    std::function<void(bool ready)> completion;
};

// The metadata quiet lane: after a failed or unanswered request the next one waits until no
// metadata reply has arrived for `delay`; a late or duplicate reply starts the wait again.
struct MetadataFailureDrain {
    UUID token;
    UUID owner; // the discovery on whose behalf the lane waits
    VerboseSuppressionRoute route;
    Seconds delay = 0;
    std::function<void(EditorSession&)> continuation;
};

using ParameterDisplayKey = ParameterDisplayMemory::DisplayKey;
using ParameterDisplayKeyHash = ParameterDisplayMemory::DisplayKeyHash;

// Parameter metadata learnt from the device and the display texts of values.
struct EditorSessionMetadataState {
    // Contexts the live metadata belongs to, and the discovery pass.
    std::optional<LiveParameterMetadataContext> liveParameterMetadataContext;
    std::optional<LiveParameterMetadataContext> completedParameterMetadataContext;
    std::optional<UUID> metadataToken;
    std::optional<VerboseSuppressionRoute> metadataReadRoute;
    std::optional<uint8_t> metadataExpectedAlgorithmID;
    // The pass only reads the preset's Soft Row assignments and custom-control names again.
    bool metadataRefreshesPresetSoftRowsOnly = false;
    std::optional<MetadataSpecificationReadyWaiter> metadataSpecificationReadyWaiter;
    std::optional<MetadataFailureDrain> metadataFailureDrain;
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
