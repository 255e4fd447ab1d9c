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
    EditorSessionReadingState(const CurrentEditBufferReads& reads, const ReadQuiescence& quiescence,
                              const SysExIngress& ingress)
        : pendingSysExDecodeCount(ingress.pendingDecodes()),
          quarantinesExpiredPresetReadIngress(ingress.quarantinesExpiredRead()),
          ignoreUnsolicitedSingleEffectUntil(ingress.unsolicitedEffectsIgnoredUntil()),
          ignoreHardwareFeedbackUntil(ingress.hardwareFeedbackIgnoredUntil()),
          incomingBankSelectLSB(ingress.incomingBankSelect()), activeReadToken(reads.token()), activeReadRequestSentToken(reads.sentToken()),
          activeReadRequestRoutes(reads.routes()), activeReadRequestEnqueuedCount(reads.enqueuedCount()),
          activeReadRetriesQualifiedFollowOnce(reads.retriesQualifiedFollowOnce()),
          retiredStartupReadRequiresQuiescence(quiescence.retiredReadMayAnswer()),
          presetLoadGenerationRequiringReadQuiescence(quiescence.loadRequiringQuiet()),
          pendingPresetReadQuiescence(quiescence.pending())
    {
    }

    // Ingress, as views of the SysEx ingress (reading/SysExIngress)
    const int64_t& pendingSysExDecodeCount;
    const bool& quarantinesExpiredPresetReadIngress;
    const Seconds& ignoreUnsolicitedSingleEffectUntil;
    const Seconds& ignoreHardwareFeedbackUntil;
    const std::optional<uint8_t>& incomingBankSelectLSB;

    // Register writes, bank requests, reads and loads whose request waits for quiet metadata replies
    std::set<UUID> requestsHeldForMetadata;
    // The read lane, as views of the Current Edit Buffer reads (reading/CurrentEditBufferReads)
    const std::optional<UUID>& activeReadToken;
    const std::optional<UUID>& activeReadRequestSentToken;
    const std::vector<VerboseSuppressionRoute>& activeReadRequestRoutes; // a set, in the order requests went out
    const int& activeReadRequestEnqueuedCount;
    const bool& activeReadRetriesQualifiedFollowOnce;
    std::optional<PCMEffect> editorEffectBeforeManualRead;

    // Start-up, route and connection
    std::optional<KeptEdit> restoredEditAwaitingStartupRead;
    std::optional<KeptEdit> stateBeforeConnectionLoss;
    PCMStateRecovery::Reason connectionLossRecoveryReason = PCMStateRecovery::Reason::reconnected;
    bool automaticReadStartedForConnection = false;
    std::optional<WorkItem> pendingAutomaticRead;
    std::optional<UUID> startupReadOperationID;
    std::optional<UUID> startupReadActiveToken;
    const bool& retiredStartupReadRequiresQuiescence; // a view of the quiet wait (reading/ReadQuiescence)
    Subscription routingObservation;
    Subscription verboseRoutingObservation;
    std::optional<std::string> lastVerboseObservedDestinationID;

    // Preset loads and quiescence (the quiet wait's as views of reading/ReadQuiescence)
    uint64_t presetLoadGeneration = 0;
    std::optional<uint64_t> inFlightPresetLoadGeneration;
    std::optional<uint64_t> committedProgramRecallGeneration;
    const std::optional<uint64_t>& presetLoadGenerationRequiringReadQuiescence;
    std::optional<uint64_t> activePresetReadGeneration;
    const std::optional<PendingPresetReadQuiescence>& pendingPresetReadQuiescence;
};

// What superseding the preset operations in flight also ends.
struct SupersedePresetOperationsOptions {
    bool cancelsCreativeWork = true;
    bool disarmsCommittedRecall = true;
    bool preservesStartupActions = false;
};

} // namespace ostrel
