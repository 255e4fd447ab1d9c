/*
 * Carries out the Library's requests on the session by passing each to the part that owns the
 * concern. Before a scan, bank read or load, the handOver and quiet methods end or pause work that
 * would compete for the device. Messages then go out through sendLogged, which reports the result
 * to the log and to the caller's callbacks. Afterwards a dumped or stored sound is made the edited
 * one, together with its baseline, identity and dirty flag. The stop and end methods for a write
 * form a pair around the metadata reply lane.
 */
#include "editor/session/wiring/EditorSessionLibraryHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/RegisterStorageForm.h"
#include "editor/session/core/SessionSendErrors.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionFilesHost.h"
#include "editor/session/wiring/EditorSessionHosts.h"
#include "editor/session/wiring/EditorSessionParts.h"

#include <fmt/format.h>

#include <utility>
#include "protocol/PCM91SysEx.h"

namespace ostrel {

// Clears the way for a scan in one call: the startup read, the preset operations and a bank read
// end first, and only then are the remaining competing requests paused. A bank read splits the
// same work over handOverDeviceForBank and quietDeviceForBank.
void EditorSessionLibraryHost::handOverDevice()
{
    auto& s = session_;
    // The last argument is the showsStatus flag, as retireStartupRead passes it, so the startup
    // read is retired here without a status text.
    parts_.reading.startupRead().retire("the user started a Library scan", true, false);
    s.supersedePresetOperations({});
    parts_.library.bankReads().end();
    s.pauseCompetingRequestsForRead();
}

std::vector<PCMLibraryPreset> EditorSessionLibraryHost::factoryPresets() const
{
    return parts_.metadata.deviceMap().factoryLibraryPresets();
}

std::string EditorSessionLibraryHost::routeChangedError() const
{
    // The error object is built only for its text and is not thrown, so the Library shows the same
    // words as code that does throw it.
    return VerboseSuppressionError(VerboseSuppressionError::Kind::destinationChanged).what();
}

// Ends the work that a bank read replaces but does not pause the competing requests;
// quietDeviceForBank does that as a separate step.
void EditorSessionLibraryHost::handOverDeviceForBank()
{
    parts_.reading.startupRead().retire("the user requested a register-bank read", true, false);
    session_.supersedePresetOperations({});
}

void EditorSessionLibraryHost::quietDeviceForBank()
{
    // The writes are told about stopped metadata only if a discovery holds a token, and the token
    // is looked at before the pause below is asked for.
    if (parts_.metadata.discovery().token())
        parts_.library.writes().metadataStoppedForRequest();
    session_.pauseCompetingRequestsForRead();
}

void EditorSessionLibraryHost::sendLogged(std::vector<uint8_t> message, const std::string& label,
                                          std::function<void(const std::string& reason)> failed,
                                          std::function<void()> sent)
{
    // Offline, the message is logged and dropped, and neither failed nor sent runs. A caller must
    // therefore not count on a callback to finish its own state.
    if (parts_.files.offline().isOn()) {
        parts_.context.eventLog().log("Offline mode: " + label + " was not sent");
        return;
    }
    // The size is taken now because the bytes are moved into the transport on the next statement
    // and the log line needs the count later.
    const size_t count = message.size();
    // The completion captures the session by reference, which is valid only because whileAlive
    // keeps it from running once the session is gone. Removing that wrapper would leave a dangling
    // reference.
    session_.transport().send(
        std::move(message),
        whileAlive(session_, MIDISendCompletion([&session = session_, label, count, failed = std::move(failed),
                                                 sent = std::move(sent)](const MIDISendResult& result) {
                       if (result.failed()) {
                           // One description serves the error text, the log and the caller, and
                           // the error text is already set when the callback runs, so the callback
                           // can still replace it.
                           const std::string description = result.errorDescription();
                           session.setErrorText(description);
                           session.parts().context.eventLog().log("Send failed: " + description);
                           // Both callbacks may be left empty; calling an empty std::function
                           // would throw.
                           if (failed)
                               failed(description);
                           return;
                       }
                       session.parts().context.eventLog().log(fmt::format("Sent {} ({} bytes)", label, count));
                       if (sent)
                           sent();
                   })));
}

int64_t EditorSessionLibraryHost::bytesReceived() const
{
    return session_.transport().totalRawBytesReceived();
}

// Input counts as busy through three stages: bytes arriving, bytes buffered, and messages complete
// but not yet decoded. With nothing arriving, 0 bytes buffered and 1 pending decode, the answer is
// still true, because that message has yet to reach its handler.
bool EditorSessionLibraryHost::inputIsBusy() const
{
    const auto& transport = session_.transport();
    return transport.isReceivingSysEx() || transport.bufferedSysExByteCount() > 0 ||
           parts_.link.ingress().pendingDecodes() > 0;
}

// Stops the metadata lane for a request without a key; writeEnded resumes it, so a write that
// calls this has to end there on every path.
void EditorSessionLibraryHost::stopMetadataForWrite()
{
    parts_.metadata.replyLane().stopForUnkeyedRequest();
}

void EditorSessionLibraryHost::writeEnded()
{
    // Confirmed by silence or refused: no later Failure answers the write.
    parts_.reading.answerOrder().settle(AnswerLane::registerWrite);
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

void EditorSessionLibraryHost::configurationWentUnanswered()
{
    parts_.reading.answerOrder().stopWaiting(PCM91SysEx::systemConfigurationMessageID);
}

// The refresh comes last so that Undo and Redo availability is worked out after both the question
// and the random parameters have been cancelled.
void EditorSessionLibraryHost::setAsideCreativeWork()
{
    parts_.creative.startup().cancelQuestion("the user chose another Library preset", false);
    parts_.creative.randomParameters().cancel("the user chose another Library preset", false);
    parts_.history.undoRedoAvailability().refresh();
}

bool EditorSessionLibraryHost::retireStartupRead(const std::string& reason, bool showsStatus)
{
    return parts_.reading.startupRead().retire(reason, true, showsStatus);
}

void EditorSessionLibraryHost::supersedePresetOperations()
{
    session_.supersedePresetOperations({});
}

// Makes a sound from a received dump the edited one without sending it. Everything tied to the
// previous sound is dropped or replaced: edit history, active comparison slot, preset identity,
// device preset and confirmed register.
void EditorSessionLibraryHost::takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& dumped)
{
    auto& s = session_;
    // The history is reset before the new effect is set, so no undo step is left leading from the
    // new sound back to the old one.
    s.resetEditHistory(false);
    // The display texts no longer count as the device's own, since the values now come from the
    // dump.
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    parts_.identity.soundIdentity().setSnapshotRecallProvenanceInvalidated(false);
    s.setEffect(dumped);
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
    s.parts().identity.soundIdentity().setLoadedLibraryPreset(preset);
    parts_.identity.soundIdentity().setCreativeRestorePreset(preset);
    parts_.identity.soundIdentity().updateActiveFactoryBase(preset);
    // No device preset is claimed, nor a confirmed register below, because the dump says nothing
    // about what the device has selected now.
    parts_.identity.soundIdentity().setDevicePreset(std::nullopt);
    parts_.link.programSelection().forgetReadback();
    parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
    // Baseline and edited effect come from the same dump, so the sound starts out equal to its
    // baseline and agrees with the cleared dirty flag at the end.
    parts_.identity.soundIdentity().setLoadedEffectBaseline(dumped);
    // The device does not play this sound until it is sent.
    parts_.files.offline().setSoundIsEditorOnly(true);
    s.applyParameterCatalogStatus("Using offline parameter catalog", false);
    s.setIsDirty(false);
}

// Finds names for the parameters of a dumped sound. If no factory preset is loaded and the device
// map knows the algorithm, the soft rows come from the map at once; otherwise a metadata discovery
// follows after a delay.
void EditorSessionLibraryHost::describeDumpedSound(const PCMEffect& dumped)
{
    const auto map = session_.deviceMap();
    // The map pointer is tested before it is used, so a session without a device map falls through
    // to the discovery.
    if (!parts_.metadata.deviceMap().loadedFactoryPreset() && map && map->algorithm(dumped.algorithmID)) {
        parts_.metadata.deviceMap().showSoftRows();
        return;
    }
    // Only a weak pointer waits in the queue, so the 0.35 delay does not keep a closed session
    // alive; if the lock fails, nothing is refreshed.
    session_.mainQueue().asyncAfter(0.35, [weak = session_.weak_from_this()] {
        if (auto self = weak.lock())
            self->parts().metadata.discovery().refresh({});
    });
}

// A load ends a running bank read as well, which quietDeviceForBank leaves alone.
void EditorSessionLibraryHost::quietDeviceForLoad()
{
    parts_.library.bankReads().end();
    session_.pauseCompetingRequestsForRead();
}

void EditorSessionLibraryHost::beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_.reading.devicePresetLoads().loadForEditing(preset, false, std::move(completion));
}

// Returns true only if startup random parameters were waiting and have been cancelled; on false
// nothing was touched and the reason goes unused.
bool EditorSessionLibraryHost::stopWaitingRandomParameters(const std::string& reason)
{
    if (!parts_.creative.actions().startupRandomParameters())
        return false;
    parts_.creative.randomParameters().cancel(reason, false);
    return true;
}

// Two sounds match if they are equal once both are put in register storage form, or if isSameSound
// accepts them with the device map. Either test is enough, so a difference that storage removes
// does not count.
bool EditorSessionLibraryHost::storeTheSameSound(const PCMEffect& a, const PCMEffect& b) const
{
    return normalizedForRegisterStorage(a) == normalizedForRegisterStorage(b) ||
           isSameSound(a, b, session_.deviceMap());
}

bool EditorSessionLibraryHost::readsDevice() const
{
    return session_.isReadingCurrentBuffer() || parts_.library.scans().isScanning();
}

std::filesystem::path EditorSessionLibraryHost::backupFolder() const
{
    return session_.libraryFolders().pcmBackups();
}

void EditorSessionLibraryHost::ensureOfflineRegisterBanks()
{
    parts_.hosts.files.prepareOfflineRegisterBanks();
}

std::optional<PCMLibraryPreset> EditorSessionLibraryHost::confirmedRegisterPreset() const
{
    return parts_.identity.soundIdentity().confirmedRegisterSnapshotPreset();
}

// Keeps a stored sound as the saved modified effect when it differs from what was loaded. Without
// a baseline it is kept too, as nothing shows that it is unchanged; a sound equal to the baseline,
// by value or by isSameSound, leaves the earlier one in place.
void EditorSessionLibraryHost::noteStoredSound(const PCMEffect& stored)
{
    const auto& baseline = parts_.identity.soundIdentity().loadedEffectBaseline();
    if (!baseline || (*baseline != stored && !isSameSound(*baseline, stored, session_.deviceMap())))
        session_.setSavedModifiedEffect(stored);
}

void EditorSessionLibraryHost::adoptStoredSound(const PCMEffect& stored)
{
    // A copy taken before setEffect replaces the sound; the undo step below needs this earlier
    // state.
    const std::optional<PCMEffect> named = session_.effect();
    session_.setEffect(stored);
    parts_.identity.soundIdentity().setLoadedEffectBaseline(stored);
    session_.setIsDirty(false);
    // The store gave the edited sound the slot's name: an undo step of its own (never merged with a
    // typed name), so that Undo and Redo around it give back the name of their place.
    if (named && *named != stored)
        parts_.history.historyRestore().recordSoundEdit(*named, stored, "Preset Name",
                                                        "store:" + parts_.context.makeToken().uuidString(),
                                                        HistoryScope::effectOnly);
}

std::optional<PCMEffect> EditorSessionLibraryHost::factoryEffect(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    // Without a device map there is no factory effect to give, the same result as for a program
    // that the map does not have.
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

void EditorSessionLibraryHost::readDeviceState()
{
    // The copy has just selected its source: a program the device was sent to earlier without a
    // read no longer plays, and the read must not select it again.
    parts_.link.programSelection().forgetReadback();
    parts_.reading.manualRead().read();
}

// Takes over the identity of the unit that sent a dump: the product in each case, the device ID
// only within range.
void EditorSessionLibraryHost::adoptDumpSender(const PCMSysExHeader& header)
{
    auto& s = session_;
    s.adoptSourceProduct(header.product);
    // Sender ID 126 is taken into the settings; 127 and above leave the present device ID as it
    // is.
    if (header.deviceID < 127)
        s.parts().files.settings().setDeviceID(header.deviceID);
}

} // namespace ostrel
