#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "platform/UUID.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What every metadata pass (Soft Row assignments, custom-control names, parameter specifications)
// asks of the metadata discovery and the device link around it. Each pass's own Editor adds what
// only it needs; the root implements them all in one. Every completion it is handed runs only while the session exists.
class MetadataPassEditor {
public:
    virtual ~MetadataPassEditor() = default;

    // ---- The discovery a pass belongs to
    virtual std::optional<UUID> discoveryToken() const = 0;
    virtual std::optional<VerboseSuppressionRoute> readRoute() const = 0;
    // The preset's Soft Row slots as published (absent until confirmed).
    virtual const std::vector<std::optional<uint8_t>>& presetAssignments() const = 0;
    // The context an answer from `product` and `deviceID` would belong to; none without one.
    virtual std::optional<LiveParameterMetadataContext> contextForReply(PCMProductID product,
                                                                        uint8_t deviceID) const = 0;
    // The context a late record was asked in is still the current one.
    virtual bool contextIsCurrent(const LiveParameterMetadataContext& context) const = 0;
    // The reply's product becomes the one the remaining requests use; false without an effect.
    virtual bool adoptProductForRemainingRequests(const PCMSysExHeader& header) = 0;
    // A late reply's product is taken for the metadata; false when its context is gone.
    virtual bool adoptLateReplyProduct(const PCMSysExHeader& header) = 0;
    // A late reply restarts the metadata quiet lane's wait; true when one was waiting.
    virtual bool extendQuietWait(const PCMSysExHeader& header) = 0;
    // Runs `then` once no metadata reply arrived for `delay`, while the discovery `owner` lasts.
    virtual void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) = 0;
    // The discovery stops: the output never confirmed a send.
    virtual void stopForUnconfirmedSend(const UUID& token, const std::string& status, const std::string& line) = 0;
    // The Soft Row stage is over: the ranges of `keys` are read next (or the refresh ends).
    virtual void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) = 0;
};

} // namespace ostrel
