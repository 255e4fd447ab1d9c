#pragma once

#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/PCMStateRecovery.h"
#include "editor/session/SessionPhases.h"
#include "editor/session/SessionRouteRecords.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/SysExIngress.h"
#include "editor/session/reading/VerboseSuppression.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/SerialQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// A restored or kept edit and where it came from, compared with the device's buffer later.
struct KeptEdit {
    PCMEffect effect;
    PCMEffect baseline;
    std::optional<PCMLibraryPreset> base;
    friend bool operator==(const KeptEdit&, const KeptEdit&) = default;
};

// Reading the device's Current Edit Buffer and everything that arrives from the device.
struct EditorSessionReadingState {

    // Start-up, route and connection
    std::optional<KeptEdit> restoredEditAwaitingStartupRead;
    std::optional<KeptEdit> stateBeforeConnectionLoss;
    PCMStateRecovery::Reason connectionLossRecoveryReason = PCMStateRecovery::Reason::reconnected;
    bool automaticReadStartedForConnection = false;
    std::optional<WorkItem> pendingAutomaticRead;
    std::optional<UUID> startupReadOperationID;
    std::optional<UUID> startupReadActiveToken;
    Subscription routingObservation;
    Subscription verboseRoutingObservation;
    std::optional<std::string> lastVerboseObservedDestinationID;
};

// What superseding the preset operations in flight also ends.
struct SupersedePresetOperationsOptions {
    bool cancelsCreativeWork = true;
    bool disarmsCommittedRecall = true;
    bool preservesStartupActions = false;
};

} // namespace ostrel
