/*
 * Answers DeviceLink's questions and carries out its requests by passing them to the session, its
 * transport or the part that owns the matter. Nothing is stored here, so a getter reports the
 * state at the moment of the call, and two calls in a row may differ if something changed in
 * between. Completions of sends, uploads, program selection, verbose suppression and parameter
 * description go through whileAlive first, which ties them to the session's life. Callers are thus
 * spared from knowing which part does the work or whether the session outlasts a reply.
 */
#include "editor/session/wiring/EditorSessionDeviceLink.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/RouteUnavailableReason.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/MetadataReplyHolds.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/link/VerboseMode.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundUploads.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

bool EditorSessionDeviceLink::isOffline() const
{
    return parts_.files.offline().isOn();
}

void EditorSessionDeviceLink::soundBecameEditorOnly()
{
    parts_.files.offline().soundBecameEditorOnly();
}

void EditorSessionDeviceLink::openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> opened)
{
    parts_.files.openings().openOfflineBankPreset(preset, std::move(opened));
}

bool EditorSessionDeviceLink::hasDestination() const
{
    return session_.transport().selectedDestinationID().has_value();
}

std::optional<std::string> EditorSessionDeviceLink::selectedDestination() const
{
    return session_.transport().selectedDestinationID();
}

std::optional<std::string> EditorSessionDeviceLink::selectedSource() const
{
    return session_.transport().selectedSourceID();
}

bool EditorSessionDeviceLink::hasSource() const
{
    return session_.transport().selectedSourceID().has_value();
}

// A source alone or a destination alone gives false. The test is for presence, so an ID holding an
// empty string would still count as selected.
bool EditorSessionDeviceLink::routeIsSelected() const
{
    const auto& transport = session_.transport();
    return transport.selectedSourceID() && transport.selectedDestinationID();
}

std::string EditorSessionDeviceLink::routeUnavailableReason(bool needsInput, bool needsOutput) const
{
    // The ostrel:: prefix picks the free function. Without it the name would find this
    // two-argument member first, and the call with three arguments would not compile.
    return ostrel::routeUnavailableReason(session_.transport(), needsInput, needsOutput);
}

// Checks a route noted earlier against the endpoints selected now, so work that spans a wait can
// notice that the user changed the route meanwhile.
bool EditorSessionDeviceLink::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return session_.selectedEndpoints().carry(route);
}

std::optional<PCMProductID> EditorSessionDeviceLink::provenProduct() const
{
    return parts_.link.productProof().provenProduct();
}

void EditorSessionDeviceLink::recordProductProof(PCMProductID product)
{
    parts_.link.productProof().record(product);
}

PCMProductID EditorSessionDeviceLink::wireProduct() const
{
    return parts_.link.productProof().wireProduct();
}

// The result refers to the optional kept by the sound's identity. Copy it before calling
// setDevicePreset if the old preset is still needed afterwards.
const std::optional<PCMLibraryPreset>& EditorSessionDeviceLink::devicePreset() const
{
    return parts_.identity.soundIdentity().devicePreset();
}

bool EditorSessionDeviceLink::presetSelectionIsUnsettled() const
{
    return session_.presetSelectionIsUnsettled();
}

void EditorSessionDeviceLink::setDevicePreset(std::optional<PCMLibraryPreset> preset)
{
    parts_.identity.soundIdentity().setDevicePreset(std::move(preset));
}

// Empties the register confirmation and leaves devicePreset alone: the preset can stay known while
// its confirmation is withdrawn.
void EditorSessionDeviceLink::forgetRegisterConfirmation()
{
    parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
}

const std::optional<PCMLibraryPreset>& EditorSessionDeviceLink::loadingPreset() const
{
    return parts_.library.presetLoads().awaitedPreset();
}

// The generation is passed on as it comes, even when empty; devicePresetLoads decides which read
// it applies to.
void EditorSessionDeviceLink::endPresetRead(std::optional<uint64_t> generation)
{
    parts_.reading.devicePresetLoads().cancelRead(generation, true);
}

// ---- The device's settings and the ingress's view of it

bool EditorSessionDeviceLink::isVOR91Proven() const
{
    return parts_.link.productProof().isVOR91Proven();
}

std::optional<PCMEffect> EditorSessionDeviceLink::provenFactorySound(uint8_t bank, uint8_t program) const
{
    return parts_.link.productProof().provenFactorySound(bank, program);
}

// Chooses the source by the kind of bank: a register bank is looked up in the dumps in the bank
// cache, another bank among the factory sounds of the device map. If the chosen source has nothing
// for the program the result is empty, and the other source is not tried.
std::optional<PCMEffect> EditorSessionDeviceLink::knownProgramSound(uint8_t bank, uint8_t program) const
{
    if (isRegisterBank(bank))
        return parts_.library.bankCache().dumpedEffect(bank, program);
    // Fetched once into a local, so the null test and the lookup use the same map. Without a map
    // there is no factory sound to give.
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

// Takes a point in time, as extendHardwareFeedbackIgnore does, whereas ignoreUnsolicitedEffectsFor
// takes a length. The three share the type Seconds, so the compiler does not catch a mix-up.
void EditorSessionDeviceLink::ignoreHardwareFeedbackUntil(Seconds until)
{
    parts_.link.ingress().ignoreHardwareFeedbackUntil(until);
}

void EditorSessionDeviceLink::extendHardwareFeedbackIgnore(Seconds until)
{
    parts_.link.ingress().extendHardwareFeedbackIgnore(until);
}

void EditorSessionDeviceLink::ignoreUnsolicitedEffectsFor(Seconds duration)
{
    parts_.link.ingress().ignoreUnsolicitedEffectsFor(duration);
}

std::string EditorSessionDeviceLink::inputFramingDiagnostics() const
{
    return session_.transport().inputFramingDiagnostics();
}

IngressCounts EditorSessionDeviceLink::ingressTotals() const
{
    const auto& t = session_.transport();
    // The braces fill IngressCounts by position: raw bytes, packets, SysEx messages. These are
    // running totals, so traffic over a period is a difference: 120 packets before and 150 now
    // means 30 arrived in between.
    return {t.exactTotalRawBytesReceived(), t.exactTotalPacketsReceived(), t.exactTotalSysExMessagesReceived()};
}

bool EditorSessionDeviceLink::onlineEditing() const
{
    return parts_.files.settings().onlineEditing();
}

// Asks the session itself, while onlineEditing reads the stored device setting; the two answers
// need not agree.
bool EditorSessionDeviceLink::liveEditingEnabled() const
{
    return session_.isLiveEditingEnabled();
}

bool EditorSessionDeviceLink::offlineSoundAwaitsSend() const
{
    return parts_.files.offline().soundAwaitsSend();
}

void EditorSessionDeviceLink::setOfflineSoundAwaitsSend(bool awaits)
{
    parts_.files.offline().setSoundAwaitsSend(awaits);
}

void EditorSessionDeviceLink::setDeviceID(int deviceID)
{
    parts_.files.settings().setDeviceID(deviceID);
}

void EditorSessionDeviceLink::setMidiChannel(int channel)
{
    parts_.files.settings().setMidiChannel(channel);
}

void EditorSessionDeviceLink::selectProgram(uint8_t wireBank, uint8_t program,
                                            std::function<void(const std::optional<std::string>& error)> done)
{
    // Turns the MIDI result into an optional error: empty means success, a text means failure. The
    // caller should test for presence, since a failure with an empty description is still a
    // failure. done is called without a check, so it must hold a function.
    MIDISendCompletion completion = [done = std::move(done)](const MIDISendResult& result) {
        done(result.failed() ? std::optional<std::string>(result.errorDescription()) : std::nullopt);
    };
    // The bank is expected in wire form, as wireBank returns it, and the MIDI channel is the one
    // set at the time of this call.
    parts_.link.programSelection().send(wireBank, program, parts_.files.settings().midiChannel(),
                                        whileAlive(session_, std::move(completion)));
}

// ---- The wire bank, the verbose display and the sends

std::optional<uint8_t> EditorSessionDeviceLink::wireBank(uint8_t bank, uint8_t program, const std::string& label)
{
    // May return no bank, in which case the caller has no value to give selectProgram and has to
    // stop there. The label is passed along with the request.
    return parts_.link.programSelection().wireBank(bank, program, label);
}

// Joins the given product and Device ID with the endpoints selected now. Neither argument is
// compared with the proven product or the settings, and the endpoints may be empty, so having a
// route does not mean that one is selected.
VerboseSuppressionRoute EditorSessionDeviceLink::selectedRoute(PCMProductID product, uint8_t deviceID) const
{
    const auto& transport = session_.transport();
    return {product, deviceID, transport.selectedSourceID(), transport.selectedDestinationID()};
}

void EditorSessionDeviceLink::suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& route,
                                                  VerboseSuppressionCompletion done)
{
    parts_.link.verbose().suppress(owner, route, whileAlive(session_, std::move(done)));
}

// Has no completion, unlike suppressVerboseMode, so a caller cannot wait here for the release to
// finish.
void EditorSessionDeviceLink::releaseVerboseMode(const std::optional<UUID>& previous,
                                                 const std::optional<UUID>& current)
{
    parts_.link.verbose().release(previous, current);
}

double EditorSessionDeviceLink::writesWaitFor() const
{
    return parts_.live.edits().writesWaitFor();
}

// Works from the difference between two sounds and reports nothing back. A caller that must know
// whether the sound went out needs uploadWholeSound, whose completion receives a bool.
void EditorSessionDeviceLink::sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                                 bool forceAll)
{
    parts_.live.edits().sendChangedPatches(from, to, label, forceAll);
}

void EditorSessionDeviceLink::uploadWholeSound(const PCMEffect& sound, const std::string& label,
                                               std::function<void(bool sent)> done)
{
    parts_.live.uploads().sendEditBufferForRoute(sound, label, whileAlive(session_, std::move(done)));
}

void EditorSessionDeviceLink::describeParameters(std::function<void(bool described)> described)
{
    // Without a waiter the description is only refreshed, and skipped while one runs.
    if (!described) {
        parts_.metadata.discovery().refresh({});
        return;
    }
    // The empty function is split off above, before wrapping: once wrapped it could look like a
    // waiter, and discovery could not tell a plain refresh from one that somebody waits for.
    parts_.metadata.discovery().refresh(whileAlive(session_, std::move(described)));
}

// Hands the finished bytes straight to the transport, with no header, checksum or channel added
// here, so the message must be complete.
void EditorSessionDeviceLink::send(std::vector<uint8_t> message, MIDISendCompletion done)
{
    session_.transport().send(std::move(message), whileAlive(session_, std::move(done)));
}

// Gives the caller something to send with later; nothing goes out in this call. Metadata requests
// have their own sender in metadataRequestSend.
DeviceRequestLane::Send EditorSessionDeviceLink::requestSend()
{
    return session_.deviceRequestSend();
}

DeviceRequestLane::Send EditorSessionDeviceLink::metadataRequestSend()
{
    return parts_.metadata.wireSends().send();
}

// Lets the metadata reply lane go on. Whoever runs an unkeyed request has to report its end after
// a failure or a cancel too, or the lane is not told to resume.
void EditorSessionDeviceLink::unkeyedRequestEnded()
{
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

// Both functions are moved into the hold, which can ask wanted later whether the request still
// matters before it runs send. The caller must therefore not rely on either argument afterwards.
bool EditorSessionDeviceLink::holdForQuietMetadataReplies(const std::string& label, const UUID& token,
                                                          std::function<bool()> wanted, std::function<void()> send)
{
    return parts_.link.metadataReplyHolds().hold(label, token, std::move(wanted), std::move(send));
}

} // namespace ostrel
