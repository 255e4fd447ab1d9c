#include "editor/session/wiring/EditorSessionDeviceLink.h"

#include "editor/session/EditorSession.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/RouteUnavailableReason.h"

namespace ostrel {

bool EditorSessionDeviceLink::isOffline() const
{
    return parts_.offline.isOn();
}

bool EditorSessionDeviceLink::hasDestination() const
{
    return session_.transport().selectedDestinationID().has_value();
}

std::optional<std::string> EditorSessionDeviceLink::selectedDestination() const
{
    return session_.transport().selectedDestinationID();
}

bool EditorSessionDeviceLink::hasSource() const
{
    return session_.transport().selectedSourceID().has_value();
}

bool EditorSessionDeviceLink::routeIsSelected() const
{
    const auto& transport = session_.transport();
    return transport.selectedSourceID() && transport.selectedDestinationID();
}

std::string EditorSessionDeviceLink::routeUnavailableReason(bool needsInput, bool needsOutput) const
{
    return ostrel::routeUnavailableReason(session_.transport(), needsInput, needsOutput);
}

bool EditorSessionDeviceLink::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return session_.selectedEndpoints().carry(route);
}

std::optional<PCMProductID> EditorSessionDeviceLink::provenProduct() const
{
    return parts_.productProof.provenProduct();
}

void EditorSessionDeviceLink::recordProductProof(PCMProductID product)
{
    parts_.productProof.record(product);
}

PCMProductID EditorSessionDeviceLink::wireProduct() const
{
    return parts_.productProof.wireProduct();
}

const std::optional<PCMLibraryPreset>& EditorSessionDeviceLink::devicePreset() const
{
    return parts_.soundIdentity.devicePreset();
}

void EditorSessionDeviceLink::setDevicePreset(std::optional<PCMLibraryPreset> preset)
{
    parts_.soundIdentity.setDevicePreset(std::move(preset));
}

// ---- The device's settings and the ingress's view of it

bool EditorSessionDeviceLink::isVOR91Proven() const
{
    return parts_.productProof.isVOR91Proven();
}

void EditorSessionDeviceLink::ignoreHardwareFeedbackUntil(Seconds until)
{
    parts_.sysExIngress.ignoreHardwareFeedbackUntil(until);
}

void EditorSessionDeviceLink::extendHardwareFeedbackIgnore(Seconds until)
{
    parts_.sysExIngress.extendHardwareFeedbackIgnore(until);
}

void EditorSessionDeviceLink::ignoreUnsolicitedEffectsFor(Seconds duration)
{
    parts_.sysExIngress.ignoreUnsolicitedEffectsFor(duration);
}

std::string EditorSessionDeviceLink::inputFramingDiagnostics() const
{
    return session_.transport().inputFramingDiagnostics();
}

IngressCounts EditorSessionDeviceLink::ingressTotals() const
{
    const auto& t = session_.transport();
    return {t.exactTotalRawBytesReceived(), t.exactTotalPacketsReceived(), t.exactTotalSysExMessagesReceived()};
}

bool EditorSessionDeviceLink::onlineEditing() const
{
    return parts_.settings.onlineEditing();
}

bool EditorSessionDeviceLink::liveEditingEnabled() const
{
    return session_.isLiveEditingEnabled();
}

void EditorSessionDeviceLink::setDeviceID(int deviceID)
{
    parts_.settings.setDeviceID(deviceID);
}

void EditorSessionDeviceLink::setMidiChannel(int channel)
{
    parts_.settings.setMidiChannel(channel);
}

void EditorSessionDeviceLink::selectProgram(uint8_t wireBank, uint8_t program,
                                            std::function<void(const std::optional<std::string>& error)> done)
{
    MIDISendCompletion completion = [done = std::move(done)](const MIDISendResult& result) {
        done(result.failed() ? std::optional<std::string>(result.errorDescription()) : std::nullopt);
    };
    parts_.programSelection.send(wireBank, program, parts_.settings.midiChannel(),
                                 whileAlive(session_, std::move(completion)));
}

// ---- The wire bank, the verbose display and the sends

std::optional<uint8_t> EditorSessionDeviceLink::wireBank(uint8_t bank, uint8_t program, const std::string& label)
{
    return parts_.programSelection.wireBank(bank, program, label);
}

VerboseSuppressionRoute EditorSessionDeviceLink::selectedRoute(PCMProductID product, uint8_t deviceID) const
{
    const auto& transport = session_.transport();
    return {product, deviceID, transport.selectedSourceID(), transport.selectedDestinationID()};
}

void EditorSessionDeviceLink::suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& route,
                                                  VerboseSuppressionCompletion done)
{
    parts_.verbose.suppress(owner, route, whileAlive(session_, std::move(done)));
}

void EditorSessionDeviceLink::releaseVerboseMode(const std::optional<UUID>& previous,
                                                 const std::optional<UUID>& current)
{
    parts_.verbose.release(previous, current);
}

void EditorSessionDeviceLink::send(std::vector<uint8_t> message, MIDISendCompletion done)
{
    session_.transport().send(std::move(message), whileAlive(session_, std::move(done)));
}

DeviceRequestLane::Send EditorSessionDeviceLink::requestSend()
{
    return session_.deviceRequestSend();
}

DeviceRequestLane::Send EditorSessionDeviceLink::metadataRequestSend()
{
    return parts_.metadata.wireSends().send();
}

bool EditorSessionDeviceLink::holdForQuietMetadataReplies(const std::string& label, const UUID& token,
                                                          std::function<bool()> wanted, std::function<void()> send)
{
    return parts_.metadataReplyHolds.hold(label, token, std::move(wanted), std::move(send));
}

} // namespace ostrel
