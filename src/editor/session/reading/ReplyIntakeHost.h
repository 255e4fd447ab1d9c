#pragma once

#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/core/LibraryLoadInFlight.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMSysExHeader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// What the intakes of the device's Failure replies and broken messages, and the Single Effect
// Dump gate, ask of the rest of the session: the lane outside reading a Failure or a broken message
// belongs to, the Library load a reply may answer, the route it came on. Part of ReadingHost.
class ReplyIntakeHost {
public:
    virtual ~ReplyIntakeHost() = default;

    // ---- The route, the transport and its input
    // The endpoints selected now.
    virtual SelectedEndpoints selectedEndpoints() const = 0;

    // ---- The Library and its loads
    // The Library preset load a reply may answer; its end, its token retired too.
    virtual LibraryLoadInFlight libraryLoad() const = 0;
    virtual void closeLibraryLoad() = 0;

    // ---- The Creative actions and the start-up actions waiting for the device's state
    // A failed read a Creative action takes back (true) or that fails it.
    virtual bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                       const std::string& reason) = 0;

    // ---- The replies the reading lets through
    // The user follows the device's own changes.
    virtual bool followsDevice() const = 0;

    // ---- The lanes outside reading a Failure or a broken message may belong to
    // Each "takes" answer is true when the lane took it (and did what it means for that lane).
    enum class BankAnswer { notOurs, ignored, taken };
    virtual bool scalarTransitionTakesFailure(const PCMSysExHeader& header) = 0;
    // A value written live (a parameter, a custom control, ADJUST) the device may still refuse.
    virtual bool liveValueWriteTakesFailure(const PCMSysExHeader& header) = 0;
    virtual bool nameProbeTakesFailure(const PCMSysExHeader& header) = 0;
    virtual bool libraryScanTakesEmptySlotFailure(PCMProductID product) = 0;
    // A register write or bank request waits for the metadata reply lane.
    virtual bool registerRequestIsHeldBack() const = 0;
    virtual bool metadataQuarantineDiscards(const PCMSysExHeader& header) = 0;
    virtual bool registerWriteTakesFailure() = 0;
    // The slot of a register write held back before it went out (R0 1.2); none otherwise.
    virtual std::optional<std::string> registerWriteWaitingToGo() const = 0;
    virtual bool snapshotRecallTakesFailure(const PCMSysExHeader& header) = 0;
    virtual BankAnswer registerBankTakesFailure(const PCMSysExHeader& header,
                                                const std::optional<UUID>& tokenAtArrival) = 0;
    virtual bool metadataRefusalTakesFailure(const PCMSysExHeader& header) = 0;
    // An Effect Bank Dump that did not decode, for the register bank request.
    virtual void malformedBankDumpArrived(const std::vector<uint8_t>& bytes, const std::string& description,
                                          const std::optional<UUID>& tokenAtArrival) = 0;
    // True when a metadata request takes the broken reply.
    virtual bool metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes, const std::string& description) = 0;

    // ---- The live metadata
    // A metadata discovery is still asking the device.
    virtual bool metadataDiscoveryRuns() const = 0;
};

} // namespace ostrel
