#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/reading/ReceivedSysExCorrelation.h"
#include "protocol/PCM91Message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class SysExIngress;

// Where a decoded message from the device goes. Offline, nothing is taken. The tail of a read
// that expired mid-message ends the ingress quarantine first; a message from the selected route
// proves its product. Then each kind goes to the concern that asked for it: Library replies,
// register banks, the Current Edit Buffer's gate, the metadata passes, the Failure intake, the
// front panel's program selection. The device's own parameter and control changes are followed
// only when the user follows the device and no echo of the session's own sends may still come.
//
// No phases of its own. Called by the SysEx ingress for every decoded message; main thread only.
class MessageDispatch {
public:
    // Where the messages go, and the settings they are judged by.
    class Editor {
    public:
        virtual ~Editor() = default;

        virtual bool followsDevice() const = 0;
        // The Device ID the editor is set to (127: every device).

        // The route's product proof: the route selected now, whether the VOR 91 is proven on it,
        // the proof itself and what waits for one.
        virtual std::optional<std::string> selectedRouteKey() const = 0;
        virtual void productProofArrived() = 0;

        // The tail of an expired read completed while a read runs.
        virtual void staleCurrentEditBufferArrived() = 0;

        // `token` is the Library read or bank request the reply may answer (taken at arrival).
        virtual void systemConfigurationArrived(const PCMSystemConfiguration& reply,
                                                const std::optional<UUID>& token) = 0;
        virtual void effectInformationArrived(const PCMEffectInformation& reply, const std::optional<UUID>& token) = 0;
        virtual void effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token) = 0;
        virtual void singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                             const ReceivedSysExCorrelation& correlation) = 0;
        virtual void metadataReplyArrived(const PCMParameterSpecification& reply) = 0;
        virtual void metadataReplyArrived(const PCMParameterDisplay& reply) = 0;
        virtual void metadataReplyArrived(const PCMCustomControlName& reply) = 0;
        virtual void metadataReplyArrived(const PCMSoftRowAssignment& reply) = 0;
        virtual void metadataReplyArrived(const PCMSoftRowDisplay& reply) = 0;
        virtual void failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation) = 0;

        // What the device changed on its own, or confirmed.
        virtual void parameterValueChanged(const PCMParameterValueMessage& message) = 0;
        virtual void controlValueChanged(uint8_t controlID, uint8_t value) = 0;
        virtual void patchDestinationConfirmed(const PCMPatchAssignment& assignment) = 0;
        // A front-panel selection on the device at `deviceID`.
        virtual void frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                              const std::string& description) = 0;
    };

    // Both outlive the dispatch (the session owns them).
    MessageDispatch(SessionContext& context, DeviceLink& link, Editor& editor, SysExIngress& ingress);
    MessageDispatch(const MessageDispatch&) = delete;
    MessageDispatch& operator=(const MessageDispatch&) = delete;

    // `byteCount` is the message's size on the wire; `correlation` the request state at its
    // arrival.
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation);

private:
    void takeProductProof(const ReceivedSysExCorrelation& correlation);
    void programChangeArrived(const PCMProgramChange& change);
    // The device's own change is followed: not an echo of the session's sends.
    bool followsEcho() const;

    SessionContext& context_;
    DeviceLink& link_;
    Editor& editor_;
    SysExIngress& ingress_;
};

} // namespace ostrel
