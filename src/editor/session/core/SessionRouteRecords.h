#pragma once

#include "editor/session/core/SessionPhases.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// Product, Device ID and MIDI route of one request lane; the key of verbose-mode suppression and
// the route a read, metadata pass, Library load or bank request captured.
struct VerboseSuppressionRoute {
    PCMProductID product = PCMProductID::pcm90;
    uint8_t deviceID = 0;
    std::optional<std::string> sourceID;
    std::optional<std::string> destinationID;
    friend bool operator==(const VerboseSuppressionRoute&, const VerboseSuppressionRoute&) = default;
};

// The selected MIDI route as the product proof knows it: its key, its two ends and its kind.
struct SelectedProductRoute {
    std::string key;
    std::string sourceID;
    std::string destinationID;
    CreativeProductProofRouteClass kind = CreativeProductProofRouteClass::other;
    friend bool operator==(const SelectedProductRoute&, const SelectedProductRoute&) = default;
};

// Two Device IDs agree when either addresses every device (127) or they are equal.
inline bool deviceIDsAgree(int a, int b)
{
    return a == 127 || b == 127 || a == b;
}

struct VerboseSuppressionRouteHash {
    size_t operator()(const VerboseSuppressionRoute& route) const noexcept
    {
        const std::hash<std::string> text;
        size_t h = size_t(rawValue(route.product)) * 31 + route.deviceID;
        h = h * 1000003 ^ (route.sourceID ? text(*route.sourceID) : 0x51);
        h = h * 1000003 ^ (route.destinationID ? text(*route.destinationID) : 0xD5);
        return h;
    }
};

// The algorithm, product, Device ID and route that live parameter metadata belongs to.
struct LiveParameterMetadataContext {
    uint8_t algorithmID = 0;
    PCMProductID product = PCMProductID::pcm90;
    uint8_t deviceID = 0;
    std::optional<std::string> sourceID;
    std::optional<std::string> destinationID;
    friend bool operator==(const LiveParameterMetadataContext&, const LiveParameterMetadataContext&) = default;
};

// A Soft Row Assignment or Custom Control Name request whose answer is still taken after its
// pass gave it up: only for the same preset (generation) and metadata context.
struct LateSoftRowAssignmentRequest {
    LiveParameterMetadataContext context;
    uint64_t presetGeneration = 0;
    friend bool operator==(const LateSoftRowAssignmentRequest&, const LateSoftRowAssignmentRequest&) = default;
};
using LateCustomControlNameRequest = LateSoftRowAssignmentRequest;

// Where optional parameter specifications the device declined are remembered.
struct UnsupportedOptionalMetadataContext {
    uint8_t algorithmID = 0;
    uint8_t deviceID = 0;
    std::optional<std::string> sourceID;
    std::optional<std::string> destinationID;
    friend bool operator==(const UnsupportedOptionalMetadataContext&, const UnsupportedOptionalMetadataContext&) = default;
};

// A front-panel selection that Follow PCM reads after its settle delay.
struct PendingExternalFollowSelection {
    uint8_t wireBank = 0;
    uint8_t program = 0;
    friend bool operator==(const PendingExternalFollowSelection&, const PendingExternalFollowSelection&) = default;
};

// A Program Change from the device, with the product and Device ID that sent it.
struct ProductQualifiedExternalSelection {
    uint8_t wireBank = 0;
    uint8_t program = 0;
    uint8_t logicalBank = 0;
    PCMProductID product = PCMProductID::pcm90;
    uint8_t deviceID = 0;
    friend bool operator==(const ProductQualifiedExternalSelection&, const ProductQualifiedExternalSelection&) = default;
};

} // namespace ostrel
