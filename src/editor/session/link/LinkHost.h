#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/LibraryLoadInFlight.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMSysExHeader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The Current Edit Buffer read in flight as a message arriving is judged by: its token, the token
// its request went out with, and the routes its requests went out on.
struct ReadInFlight {
    std::optional<UUID> token;
    std::optional<UUID> sentToken;
    std::vector<VerboseSuppressionRoute> routes;
};

// One selected MIDI endpoint as the product proof tells routes apart.
struct ProofEndpoint {
    bool isMDBT01 = false;
    bool isDirectBluetooth = false;
};

// Everything the device side of the session (the SysEx ingress and its dispatch, program selection,
// verbose mode, the holds for quiet metadata replies and the route's product proof) asks of the
// rest of the session: the transport's input, the settings, the route, where each decoded message
// goes, and what a front-panel change ends. The device's own state is asked of the DeviceLink beside it. Implemented once by the
// session's wiring; the folder's tests fake it.
class LinkHost {
public:
    virtual ~LinkHost() = default;

    // ---- The transport's input and the settings
    // A SysEx message is on the wire or buffered in the transport.
    virtual bool transportIsReceiving() const = 0;
    // Drops the transport's partial SysEx message when no byte has come for `silence` seconds;
    // the bytes dropped (0: nothing was).
    virtual int64_t discardStalledSysEx(Seconds silence) = 0;
    // How long a SysEx message waits before its decoding, and a hand-back, callable from any
    // thread, that runs work on the main queue while the session exists.
    virtual Seconds decodeDelay() const = 0;
    virtual std::function<void(std::function<void()>)> mainQueueHandBack() = 0;
    // The user follows the device's own changes.
    virtual bool followsDevice() const = 0;
    // The route selected now, as its product proof names it, and what waits for a proof.
    virtual std::optional<std::string> selectedRouteKey() const = 0;
    virtual void productProofArrived() = 0;

    // ---- What a message arriving is judged by
    // The header a message proves the route's product by, if it does.
    virtual std::optional<PCMSysExHeader> productProofHeader(std::span<const uint8_t> bytes) = 0;
    // The endpoints selected now, the read in flight, the Library preset load, and the Library
    // scan and register bank request a reply may answer now.
    virtual SelectedEndpoints selectedEndpoints() const = 0;
    virtual ReadInFlight readInFlight() const = 0;
    virtual LibraryLoadInFlight libraryLoad() const = 0;
    virtual std::optional<UUID> libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const = 0;
    virtual std::optional<UUID> registerBankTokenAtArrival() const = 0;

    // ---- The SysEx ingress and the channel messages
    // The request state the message will be judged by, and where it goes decoded or broken.
    virtual ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>& bytes) = 0;
    virtual void dispatch(const PCM91Message& message, size_t byteCount,
                          const ReceivedSysExCorrelation& correlation) = 0;
    virtual void reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                        const ReceivedSysExCorrelation& correlation) = 0;
    // Channel messages: the settings they are judged by and what they change.
    virtual int adjustFeedbackCC() const = 0;
    virtual std::optional<uint8_t> devicePresetBank() const = 0;
    // An echo of the session's own ADJUST send is consumed; true when it was one.
    virtual bool consumeAdjustEcho(uint8_t value) = 0;
    virtual void adjustReceived(uint8_t value) = 0;
    virtual void frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description) = 0;
    virtual void programChangeWithoutBank(uint8_t program) = 0;
    // Offline, the device reported a program chosen on its own (its front panel, a footswitch):
    // it no longer plays what it held when the editor went offline.
    virtual void programChangedWhileOffline(const std::string& description) = 0;

    // ---- Where the dispatch hands the decoded messages
    // The tail of an expired read completed while a read runs.
    virtual void staleCurrentEditBufferArrived() = 0;
    // `token` is the Library read or bank request the reply may answer (taken at arrival).
    virtual void systemConfigurationArrived(const PCMSystemConfiguration& reply, const std::optional<UUID>& token) = 0;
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

    // ---- Program selection
    // The slot as the Library lists it, else an unnamed one.
    virtual PCMLibraryPreset listedPreset(uint8_t bank, uint8_t program) const = 0;
    // A Program Change for `bank` is about to go: live edits and the channel bank follow it.
    virtual void selectingProgram(uint8_t bank) = 0;
    virtual void sendProgramChange(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion) = 0;
    // The sound's identity a front-panel change forgets.
    virtual void forgetLoadedLibraryPreset() = 0;
    virtual void forgetFactoryBase() = 0;
    // What a front-panel change ends: Creative starts waiting for the device, the display texts
    // taken from it, the start-up read, scalar transitions and recalls (true when one ran), what the
    // Creative action would still send, the preset operations and what Redo would put back.
    virtual void cancelCreativeStarts(const std::string& reason) = 0;
    virtual void forgetDeviceDisplayValues() = 0;
    virtual void retireStartupRead(const std::string& reason) = 0;
    virtual bool cancelScalarTransition() = 0;
    virtual bool cancelSnapshotRecall(uint8_t bank, uint8_t program) = 0;
    virtual void cancelCreativeFinalState() = 0;
    virtual void supersedePresetOperations() = 0;
    virtual void forgetRedoSteps() = 0;
    // A scalar write may still be sending.
    virtual bool scalarMayBeSending() const = 0;
    // The read of a selection may go without a quiet wait: no read, preset read, quiet wait or
    // retired read is in flight and unsolicited Single Effect Dumps are no longer ignored.
    virtual bool readMayGoWithoutQuietWait() const = 0;
    // One read of the followed program once the input lane is quiet, `status` saying so while it
    // waits; Read PCM; the read of a selected preset in the given format.
    virtual void readWhenQuiet(int followGeneration, const std::optional<PCMLibraryPreset>& preset,
                               const std::string& status) = 0;
    virtual void readPCM() = 0;
    virtual void readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                            std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce) = 0;

    // ---- The metadata reply lane
    // No metadata or display request can still be answered.
    virtual bool metadataReplyLaneIsQuiet() const = 0;

    // ---- The route's product proof (its source and destination are the device link's)
    // The selected source and destination while both are online.
    virtual std::optional<std::pair<ProofEndpoint, ProofEndpoint>> onlineSelectedEndpoints() const = 0;
    // The editor itself selected this program a moment ago: its echo proves nothing.
    virtual bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program) = 0;
    // The route proved to be a VOR 91 (again): what was learned in the PCM 90 form moves over.
    virtual void provedVOR91() = 0;
};

} // namespace ostrel
