/*
 * Gives the library's scans, bank reads, loads and register writes their access to the device and
 * to the rest of the session. Before a request, one of the hand-over or quiet calls clears the way
 * on the link; after it, the matching ended call lets metadata replies resume. Messages leave
 * through send, which reports back by callback. Sounds taken from a dump go into the editor
 * without the device, so the identity, history and offline state are set together here.
 */
#include "editor/session/wiring/EditorSessionLibraryEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/RegisterStorageForm.h"
#include "editor/session/core/SessionSendErrors.h"

#include <fmt/format.h>

#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include <utility>
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/StartupRead.h"

namespace ostrel {

std::optional<std::string> EditorSessionLibraryEditor::sourceID() const
{
    return session_.transport().selectedSourceID();
}

std::optional<std::string> EditorSessionLibraryEditor::destinationID() const
{
    return session_.transport().selectedDestinationID();
}

// Clears the device for a scan: the startup read is retired and preset operations superseded
// before the bank read is ended and competing requests are paused. Compare quietDeviceForLoad,
// which does only the last two.
void EditorSessionLibraryEditor::handOverDevice()
{
    auto& s = session_;
    parts_.reading.startupRead().retire("the user started a Library scan", true, false);
    s.supersedePresetOperations({});
    parts_.registerBankReads.end();
    s.pauseCompetingRequestsForRead();
}

std::vector<PCMLibraryPreset> EditorSessionLibraryEditor::factoryPresets() const
{
    return parts_.metadata.deviceMap().factoryLibraryPresets();
}

// Returns a copy, so the result stays valid when the cache changes. A slot that has not been
// dumped gives an empty result.
std::optional<PCMEffect> EditorSessionLibraryEditor::dumpedRegisterEffect(const std::string& slotID) const
{
    const auto& dumped = parts_.registerBankCache.bankDumpEffects();
    const auto it = dumped.find(slotID);
    return it == dumped.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
}

// One call names banks 9 and 10 and asks for no completion, whereas readBank passes an empty list
// to read a single bank.
void EditorSessionLibraryEditor::readRegisterBanks()
{
    parts_.registerBankReads.read(9, {10}, {});
}

// The error is built only for its text and is not thrown, so the wording matches that of the real
// error.
std::string EditorSessionLibraryEditor::routeChangedError() const
{
    return VerboseSuppressionError(VerboseSuppressionError::Kind::destinationChanged).what();
}

void EditorSessionLibraryEditor::handOverDeviceForBank()
{
    parts_.reading.startupRead().retire("the user requested a register-bank read", true, false);
    session_.supersedePresetOperations({});
}

void EditorSessionLibraryEditor::quietDeviceForBank()
{
    // Looked at before the pause, so the answer tells whether discovery was running when the bank
    // request came. If it was, the register writes are told that metadata stopped for a request.
    if (parts_.metadata.discovery().token())
        parts_.registerWrites.metadataStoppedForRequest();
    session_.pauseCompetingRequestsForRead();
}

// Must follow the end of a bank request, or metadata replies stay stopped. scanEnded and loadEnded
// do the same for their requests, and writeEnded does it after settling its lane.
void EditorSessionLibraryEditor::bankRequestEnded()
{
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

void EditorSessionLibraryEditor::scanEnded()
{
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

void EditorSessionLibraryEditor::loadEnded()
{
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

uint64_t EditorSessionLibraryEditor::storeGeneration(uint8_t bank) const
{
    return parts_.registerStore.storeGeneration(bank);
}

void EditorSessionLibraryEditor::send(std::vector<uint8_t> message, const std::string& label,
                                      std::function<void(const std::string& reason)> failed, std::function<void()> sent)
{
    // Offline, the message is logged and dropped, and neither failed nor sent is called. A caller
    // must not count on one of the two always arriving.
    if (parts_.files.offline().isOn()) {
        parts_.eventLog.log("Offline mode: " + label + " was not sent");
        return;
    }
    // Read before the message is moved into the transport, because the size of a moved-from vector
    // cannot be relied on when the completion logs it.
    const size_t count = message.size();
    // The completion holds the session by reference, so it depends on the whileAlive wrapper;
    // passing it to the transport bare could touch a session that has gone.
    session_.transport().send(
        std::move(message),
        whileAlive(session_, MIDISendCompletion([&session = session_, label, count, failed = std::move(failed),
                                                 sent = std::move(sent)](const MIDISendResult& result) {
                       // The error text and the log entry are set before the caller's callback
                       // runs, so that callback can still replace the text. Both callbacks may be
                       // empty and are tested before use.
                       if (result.failed()) {
                           const std::string description = result.errorDescription();
                           session.setErrorText(description);
                           session.parts().eventLog.log("Send failed: " + description);
                           if (failed)
                               failed(description);
                           return;
                       }
                       session.parts().eventLog.log(fmt::format("Sent {} ({} bytes)", label, count));
                       if (sent)
                           sent();
                   })));
}

int64_t EditorSessionLibraryEditor::bytesReceived() const
{
    return session_.transport().totalRawBytesReceived();
}

// Pending decodes count too: such a message has left the transport's buffer but has not yet taken
// effect, so the transport alone would look idle too early.
bool EditorSessionLibraryEditor::inputIsBusy() const
{
    const auto& transport = session_.transport();
    return transport.isReceivingSysEx() || transport.bufferedSysExByteCount() > 0 ||
           parts_.link.ingress().pendingDecodes() > 0;
}

void EditorSessionLibraryEditor::showLibraryStatus(const std::string& text)
{
    parts_.libraryScans.status().setIfChanged(text);
}

void EditorSessionLibraryEditor::stopMetadataForWrite()
{
    parts_.metadata.replyLane().stopForUnkeyedRequest();
}

void EditorSessionLibraryEditor::writeEnded()
{
    // Confirmed by silence or refused: no later Failure answers the write.
    parts_.reading.answerOrder().settle(AnswerLane::registerWrite);
    // Comes after the settling, so metadata does not resume while the write still has an answer
    // outstanding.
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

void EditorSessionLibraryEditor::renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name)
{
    parts_.registerRenames.renameRegisterPreset(preset, name);
}

void EditorSessionLibraryEditor::storedSlot(const PCMEffect& effect, uint8_t bank, uint8_t program,
                                            const std::string& name)
{
    parts_.registerStore.didStoreInRegister(bank, program, name, effect);
}

void EditorSessionLibraryEditor::openOfflineSlot(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_.files.openings().openOfflineBankPreset(preset, std::move(completion));
}

// Undo and redo availability is refreshed last, so it reflects both cancellations.
void EditorSessionLibraryEditor::setAsideCreativeWork()
{
    parts_.creative.startup().cancelQuestion("the user chose another Library preset", false);
    parts_.creative.randomParameters().cancel("the user chose another Library preset", false);
    parts_.history.undoRedoAvailability().refresh();
}

bool EditorSessionLibraryEditor::retireStartupRead(const std::string& reason, bool showsStatus)
{
    return parts_.reading.startupRead().retire(reason, true, showsStatus);
}

void EditorSessionLibraryEditor::supersedePresetOperations()
{
    session_.supersedePresetOperations({});
}

// Makes a dumped sound the open one without asking the device. History, provenance, presets and
// baseline must change together, or the editor would describe the new sound with facts about the
// old one.
void EditorSessionLibraryEditor::takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& dumped)
{
    auto& s = session_;
    s.resetEditHistory(false);
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    parts_.identity.soundIdentity().setSnapshotRecallProvenanceInvalidated(false);
    s.setEffect(dumped);
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
    s.parts().identity.soundIdentity().setLoadedLibraryPreset(preset);
    parts_.identity.soundIdentity().setCreativeRestorePreset(preset);
    parts_.identity.soundIdentity().updateActiveFactoryBase(preset);
    // The device has not loaded this preset, so its own preset is cleared and the awaited readback
    // forgotten.
    parts_.identity.soundIdentity().setDevicePreset(std::nullopt);
    parts_.link.programSelection().forgetReadback();
    parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
    // The dump itself becomes the baseline, so later edits are compared with the sound as it was
    // stored.
    parts_.identity.soundIdentity().setLoadedEffectBaseline(dumped);
    // The device does not play this sound until it is sent.
    parts_.files.offline().setSoundIsEditorOnly(true);
    s.applyParameterCatalogStatus("Using offline parameter catalog", false);
    // Comes last, so none of the steps above leaves the freshly opened sound marked as edited.
    s.setIsDirty(false);
}

void EditorSessionLibraryEditor::describeDumpedSound(const PCMEffect& dumped)
{
    const auto map = session_.deviceMap();
    // The device map can describe the sound at once, but only if no factory preset is loaded and
    // the map knows the algorithm. A loaded factory preset leads to discovery even when the
    // algorithm is known.
    if (!parts_.metadata.deviceMap().loadedFactoryPreset() && map && map->algorithm(dumped.algorithmID)) {
        parts_.metadata.deviceMap().showSoftRows();
        return;
    }
    // The session may end within the 0.35 seconds, so the delayed call holds it weakly and then
    // does nothing.
    session_.mainQueue().asyncAfter(0.35, [weak = session_.weak_from_this()] {
        if (auto self = weak.lock())
            self->parts().metadata.discovery().refresh({});
    });
}

void EditorSessionLibraryEditor::quietDeviceForLoad()
{
    parts_.registerBankReads.end();
    session_.pauseCompetingRequestsForRead();
}

void EditorSessionLibraryEditor::beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_.reading.devicePresetLoads().loadForEditing(preset, false, std::move(completion));
}

// Returns true only if startup random parameters were waiting and have been cancelled, so the
// caller can tell whether anything was stopped.
bool EditorSessionLibraryEditor::stopWaitingRandomParameters(const std::string& reason)
{
    if (!parts_.creative.actions().startupRandomParameters())
        return false;
    parts_.creative.randomParameters().cancel(reason, false);
    return true;
}

// Hands out the cache's own map, not a copy, so its contents change as further banks arrive.
const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionLibraryEditor::receivedBanks() const
{
    return parts_.registerBankCache.receivedBanks();
}

// Both sounds are brought into register storage form first, so a difference that storing removes
// does not count. If they still differ, the comparison with the device map gets the last word.
bool EditorSessionLibraryEditor::storeTheSameSound(const PCMEffect& a, const PCMEffect& b) const
{
    return normalizedForRegisterStorage(a) == normalizedForRegisterStorage(b) ||
           isSameSound(a, b, session_.deviceMap());
}

bool EditorSessionLibraryEditor::readsDevice() const
{
    return session_.isReadingCurrentBuffer() || parts_.libraryScans.isScanning();
}

bool EditorSessionLibraryEditor::storesRange() const
{
    return parts_.registerStore.isStoringRange();
}

std::optional<std::string> EditorSessionLibraryEditor::bankStillSending() const
{
    return parts_.registerBankReads.bankStillSending();
}

// The completion is tied to the session's life, so a caller cannot rely on hearing back once the
// session is gone.
void EditorSessionLibraryEditor::readBank(uint8_t bank, std::function<void(bool received)> completion)
{
    parts_.registerBankReads.read(bank, {}, whileAlive(session_, std::move(completion)));
}

std::filesystem::path EditorSessionLibraryEditor::backupFolder() const
{
    return session_.libraryFolders().pcmBackups();
}

std::error_code EditorSessionLibraryEditor::writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    return session_.writeFile(file, bytes);
}

} // namespace ostrel
