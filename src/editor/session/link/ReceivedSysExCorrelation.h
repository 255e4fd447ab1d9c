#pragma once

#include "editor/session/core/VerboseSuppression.h"
#include "platform/UUID.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// The request state at the moment a SysEx message arrived; the message is judged by it, not by
// the state when its decoding finished.
struct ReceivedSysExCorrelation {
    std::optional<PCMSysExHeader> productProofHeaderAtArrival;
    std::optional<std::string> productProofRouteAtArrival;
    int productProofDeviceIDAtArrival = 0;
    std::optional<UUID> activeReadTokenAtArrival;
    std::optional<VerboseSuppressionRoute> activeReadRouteAtArrival;
    std::optional<UUID> libraryTokenAtArrival;
    std::optional<UUID> libraryLoadTokenAtArrival;
    std::optional<UUID> registerBankRequestTokenAtArrival;
    bool externalSelectionAwaitingReadbackAtArrival = false;
    // How many requests had gone to the device: a reply answers none sent after it arrived.
    uint64_t requestsSentAtArrival = 0;
    friend bool operator==(const ReceivedSysExCorrelation&, const ReceivedSysExCorrelation&) = default;
};

} // namespace ostrel
