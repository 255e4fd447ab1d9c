#pragma once

#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/IngressCounts.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/VerboseSuppression.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The one way a concern of the session reaches the device: whether the session works Offline,
// the selected MIDI route and whether it is ready, the product the device proved (and a new
// proof) and the product byte the editor's requests carry, the program the device is believed to
// play (and a new belief), the preset load in flight, the selection of another program and what
// goes on the wire (the writes' wait, the changed patches, the parameters' description, the
// requests). A concern takes it by reference beside its SessionContext; the session implements it
// once (EditorSessionDeviceLink) and the concerns' tests share one fake.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // ---- Offline
    // The user works without the device: nothing goes to the wire.
    virtual bool isOffline() const = 0;
    // The editor now holds a sound the device does not: live edits wait for Send to PCM, and its
    // names and Soft Row come from the device map.
    virtual void soundBecameEditorOnly() = 0;
    // Offline, the slot's sound comes from what the session holds of it instead of the device: a
    // factory preset from the device map, a register from the offline R0/R1. `opened` runs only
    // when it opened.
    virtual void openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> opened) = 0;

    // ---- The route
    // A destination is chosen: messages have somewhere to go.
    virtual bool hasDestination() const = 0;
    virtual std::optional<std::string> selectedDestination() const = 0;
    // An input is chosen: the device's answers can be heard.
    virtual bool hasSource() const = 0;
    virtual std::optional<std::string> selectedSource() const = 0;
    // Both ends are chosen: the device can be asked and its answer heard.
    virtual bool routeIsSelected() const = 0;
    // Why the route cannot carry a request that needs the input, the output or both, in the user's
    // words ("no MIDI input is selected", …).
    virtual std::string routeUnavailableReason(bool needsInput, bool needsOutput) const = 0;
    // The route a request captured is the one still selected: its answer may still come.
    virtual bool routeIsStillSelected(const VerboseSuppressionRoute& route) const = 0;

    // ---- The device
    // The product the device proved on the selected route; none until it answered.
    virtual std::optional<PCMProductID> provenProduct() const = 0;
    // The device answered as `product` on the selected route.
    virtual void recordProductProof(PCMProductID product) = 0;
    // The product byte the editor's own requests carry.
    virtual PCMProductID wireProduct() const = 0;
    // The program the sound's identity believes the device plays; none once the sound left it.
    virtual const std::optional<PCMLibraryPreset>& devicePreset() const = 0;
    // The device now plays `preset`; none once nothing is known of what it plays.
    virtual void setDevicePreset(std::optional<PCMLibraryPreset> preset) = 0;
    // The register a read or store confirmed the device holds is no longer known to be there.
    virtual void forgetRegisterConfirmation() = 0;
    // A preset read, load, follow or program selection is still settling what the device plays.
    virtual bool presetSelectionIsUnsettled() const = 0;
    // The Library preset a load is putting on the device, until the load ends.
    virtual const std::optional<PCMLibraryPreset>& loadingPreset() const = 0;
    // The read of the load `generation` (any, for none) ends, unless a later load replaced it; a
    // recall the device took disarms the preset's identity too.
    virtual void endPresetRead(std::optional<uint64_t> generation) = 0;

    // ---- The device's settings and the ingress's view of it
    // The device proved a VOR 91 on the selected route, with the session's Device ID.
    virtual bool isVOR91Proven() const = 0;
    // The factory sound at that slot as the device map holds it, once a VOR 91 is proven: only then
    // is the map's factory content what the device plays.
    virtual std::optional<PCMEffect> provenFactorySound(uint8_t bank, uint8_t program) const = 0;
    // What the program at `bank`/`program` holds as far as the editor knows: the device map's
    // factory sound, or the register as the device last dumped it or took a write into it; none
    // when the editor does not know.
    virtual std::optional<PCMEffect> knownProgramSound(uint8_t bank, uint8_t program) const = 0;
    // The device's own reports of its values are echoes until `until`, and no longer.
    virtual void ignoreHardwareFeedbackUntil(Seconds until) = 0;
    // The same, or later if they already were.
    virtual void extendHardwareFeedbackIgnore(Seconds until) = 0;
    // Late single-effect replies for `duration` from now belong to what the editor is leaving, not
    // a new sound (or later if they already did).
    virtual void ignoreUnsolicitedEffectsFor(Seconds duration) = 0;
    // How the selected input frames what it hears, for the log ("route=…").
    virtual std::string inputFramingDiagnostics() const = 0;
    // What the input has heard so far.
    virtual IngressCounts ingressTotals() const = 0;
    // Live edit: each change of the sound goes to the device as it is made.
    virtual bool onlineEditing() const = 0;
    // Edits reach the device as they are made: Live edit is on, the session is not Offline and no
    // offline sound waits for Send.
    virtual bool liveEditingEnabled() const = 0;
    // The editor holds an offline sound the device has not received: live edits wait until it
    // is sent (the Send to PCM the user is offered).
    virtual bool offlineSoundAwaitsSend() const = 0;
    virtual void setOfflineSoundAwaitsSend(bool awaits) = 0;
    // The SysEx Device ID the editor's requests address, and the MIDI channel its Program Changes
    // go on, from now on.
    virtual void setDeviceID(int deviceID) = 0;
    virtual void setMidiChannel(int channel) = 0;

    // ---- Program selection
    // Selects `program` of the device's bank `wireBank` on the set MIDI channel, through the
    // session's program selection (its echo guard and completion watch); `done` gets the
    // output's error, none once the output took it, and never runs once the session is gone.
    virtual void selectProgram(uint8_t wireBank, uint8_t program,
                               std::function<void(const std::optional<std::string>& error)> done) = 0;

    // ---- The wire bank, the verbose display and the sends
    // The bank byte of a Program Change to logical bank `bank`, or none when this route may not
    // take it yet (the status and error, naming `label`, say why).
    virtual std::optional<uint8_t> wireBank(uint8_t bank, uint8_t program, const std::string& label) = 0;
    // The selected route's ends, for a request carrying `product` and `deviceID`.
    virtual VerboseSuppressionRoute selectedRoute(PCMProductID product, uint8_t deviceID) const = 0;
    // Switches the device's verbose display off (mode 0) on `route` for `owner` before its
    // requests; `done` hears the route the command went out on, or the output's error, and never
    // runs once the session is gone.
    virtual void suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& route,
                                     VerboseSuppressionCompletion done) = 0;
    // `previous` no longer needs the verbose display off, unless it is still `current`.
    virtual void releaseVerboseMode(const std::optional<UUID>& previous, const std::optional<UUID>& current) = 0;
    // How long the device still refuses writes after the last Program Change.
    virtual double writesWaitFor() const = 0;
    // Sends the patches `to` changed from `from` (every one with `forceAll`), each on its own when
    // the device takes it so, else the whole buffer once.
    virtual void sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                    bool forceAll) = 0;
    // The whole sound into the device's Current Edit Buffer, in each format the route may need;
    // `done` learns whether any went out, and never runs once the session is gone.
    virtual void uploadWholeSound(const PCMEffect& sound, const std::string& label,
                                  std::function<void(bool sent)> done) = 0;
    // Asks the device to describe the edited algorithm's parameters; `described` learns whether it
    // did. Asked without `described`, it is skipped while a description runs.
    virtual void describeParameters(std::function<void(bool described)> described) = 0;
    // Puts `message` on the output; `done` gets the output's answer and never runs once the
    // session is gone.
    virtual void send(std::vector<uint8_t> message, MIDISendCompletion done) = 0;
    // The output as a request lane puts its requests on it.
    virtual DeviceRequestLane::Send requestSend() = 0;
    // The output as a metadata lane puts its requests on it: each tracked from its hand-off until
    // the output confirms it, since a late reply may follow.
    virtual DeviceRequestLane::Send metadataRequestSend() = 0;
    // A request whose answer names no key (a read, a Library scan, a bank request, a Library load)
    // no longer holds the wire, whatever its outcome: the metadata requests it held back go on.
    virtual void unkeyedRequestEnded() = 0;
    // True when `send` waits until the metadata replies still arriving fall quiet (it runs then
    // only while `wanted`); false when it may go now.
    virtual bool holdForQuietMetadataReplies(const std::string& label, const UUID& token, std::function<bool()> wanted,
                                             std::function<void()> send) = 0;
};

} // namespace ostrel
