/*
 * Passes the views' questions and commands on to one shared EditorSession, either to the session
 * itself or to the part of it that owns the matter, such as history, files, library, creative or
 * live. The answers are read afresh on each call, because nothing is cached here and the state
 * stays in the session. A few methods do more than forward: they reduce a collection to a count or
 * a yes or no, choose a folder, or supply an argument the view does not give. Two depend on the
 * order of their calls: observeRouteReadiness, which listens before it looks, and readPCM, which
 * ends a waiting history restore before it reads.
 */
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/creative/RandomParameters.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/EditorSession.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/files/SessionDocuments.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/LoadedPresetRevert.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/live/Live.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/live/SoundUploads.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// The pointer must not be null: it is not tested here, and the methods below dereference it
// directly. Taking it by value and moving it in gives the adapter its own share of the session
// without a second change of the reference count.
EditorSessionViewAdapter::EditorSessionViewAdapter(std::shared_ptr<EditorSession> session)
    : session_(std::move(session))
{
}

// Subscribers attach to the session's own signal, not to a relay in the adapter, so all adapters
// of one session announce the same changes.
Signal<>& EditorSessionViewAdapter::objectWillChange()
{
    return session_->objectWillChange();
}

SessionCommandKey EditorSessionViewAdapter::commandKey() const
{
    return session_->commandKey();
}

// The reference leads to the session's own optional, which can be empty. A caller that needs the
// sound as it is now, across later edits, has to copy it.
const std::optional<PCMEffect>& EditorSessionViewAdapter::effect() const
{
    return session_->effect();
}

const NativePresetFileList& EditorSessionViewAdapter::nativePresetFiles() const
{
    return session_->parts().library.nativePresetFiles().list();
}

// Returned by value, so the caller holds a snapshot of the progress that does not move on by
// itself. An empty optional has to be handled before the progress is read.
std::optional<NativePresetListingProgress> EditorSessionViewAdapter::nativePresetListing() const
{
    return session_->parts().library.nativePresetFiles().listing().get();
}

int EditorSessionViewAdapter::nativePresetsDownloading() const
{
    return session_->parts().library.nativePresetFiles().downloading().get();
}

// One received bank is enough: an empty cache gives false, and one bank or several give true. The
// answer does not say which bank arrived.
bool EditorSessionViewAdapter::hasReceivedRegisterBanks() const
{
    return !session_->parts().library.bankCache().receivedBanks().empty();
}

const std::optional<std::string>& EditorSessionViewAdapter::errorText() const
{
    return session_->errorText();
}

const std::optional<std::string>& EditorSessionViewAdapter::readStatus() const
{
    return session_->readStatus();
}

// The question is read from the creative actions, but its answer goes to the creative startup part
// in resolveStartupCreativeRandomDecision. A change to how the question is kept has to take both
// into account.
const std::optional<StartupCreativeRandomDecision>&
EditorSessionViewAdapter::pendingStartupCreativeRandomDecision() const
{
    return session_->parts().creative.actions().pendingStartupQuestion();
}

const std::optional<PCMStateRecovery>& EditorSessionViewAdapter::pendingPCMStateRecovery() const
{
    return session_->parts().history.editedSoundRecovery().offer();
}

// Gives the Published wrapper itself for callers that want to observe it, whereas
// pendingPCMStateRecovery gives the plain optional. Both come from the same recovery part.
const Published<std::optional<PCMStateRecovery>>& EditorSessionViewAdapter::publishedPCMStateRecovery() const
{
    return session_->parts().history.editedSoundRecovery().pending();
}

bool EditorSessionViewAdapter::offlineMode() const
{
    return session_->parts().files.offline().isOn();
}

bool EditorSessionViewAdapter::isCreativeRandomBusy() const
{
    return session_->parts().creative.actions().isBusy();
}

// Tells only that a destination is selected. Whether the route can be used is a separate question,
// answered by isRoutingReady.
bool EditorSessionViewAdapter::hasMIDIDestination() const
{
    return session_->transport().selectedDestinationID().has_value();
}

// Probes a single factory slot, 0 and 0, and lets it speak for the whole map. A map that held
// other factory effects but none at that slot would still answer false.
bool EditorSessionViewAdapter::opensFactoryPresetsOffline() const
{
    const auto map = session_->deviceMap();
    // The map is tested first, and && stops there when there is none, so a session without a
    // device map answers false instead of dereferencing a null pointer.
    return map && map->factoryEffect(0, 0).has_value();
}

bool EditorSessionViewAdapter::hasRandomizableParameterRanges() const
{
    return session_->parts().creative.randomParameters().hasAuthoritativeRanges();
}

// The text is taken by value and moved on. An empty optional is passed along as it is, so the
// caller can hand over "no text" as well as a message.
void EditorSessionViewAdapter::setErrorText(std::optional<std::string> text)
{
    session_->setErrorText(std::move(text));
}

void EditorSessionViewAdapter::setReadStatus(std::optional<std::string> text)
{
    session_->setReadStatus(std::move(text));
}

void EditorSessionViewAdapter::log(const std::string& line)
{
    session_->parts().context.eventLog().log(line);
}

void EditorSessionViewAdapter::writeLastSessionNow()
{
    session_->parts().files.lastSession().writeNow();
}

void EditorSessionViewAdapter::scanNativePresetFolder()
{
    session_->parts().library.nativePresetFiles().scan();
}

// Can be called again by each window: the guard keeps the observation to one, while the look at
// the present state runs on every call. With two windows, the first call starts observing and
// looks, and the second only looks. Observing comes before the look, so a change between the two
// steps is not missed.
void EditorSessionViewAdapter::observeRouteReadiness()
{
    // One observation per session, however many windows attach to it.
    if (!session_->parts().reading.startupRead().observesReadiness())
        session_->parts().reading.startupRead().observeReadiness();
    // A route proven before anyone listened announces nothing more: look at it once now.
    session_->parts().reading.startupRead().readinessChanged();
}

void EditorSessionViewAdapter::refreshMIDIEndpoints()
{
    session_->transport().refreshEndpoints();
}

bool EditorSessionViewAdapter::isRoutingReady() const
{
    return session_->transport().isRoutingReady();
}

void EditorSessionViewAdapter::setOfflineMode(bool on)
{
    session_->parts().files.offline().switchTo(on);
}

// Only answers the question; revertToLoadedPreset does not ask it again before it forwards. A view
// that enables a command by this answer should therefore read it afresh when the session changes.
bool EditorSessionViewAdapter::canRevertToLoadedPreset() const
{
    return session_->parts().history.revert().canRevert();
}

void EditorSessionViewAdapter::revertToLoadedPreset()
{
    session_->parts().history.revert().revert();
}

void EditorSessionViewAdapter::readPCM()
{
    // An Undo or Redo whose values wait for the device to describe its parameters can wait for a
    // minute; the user's read need not: it ends that wait.
    auto& parts = session_->parts();
    // This has to come before the read below, or the read would start with the history restore
    // still waiting. The argument is evaluated before the call, so it tells whether a known scalar
    // transition was running at the moment the user asked, not after the wait was ended.
    parts.history.historyRestore().giveWayToARead(parts.transitions.knownScalarTransitions().isRunning());
    session_->parts().reading.manualRead().read();
}

// The view chooses only the fade. The second argument of the action is left at its default value
// with {}, and the duration is passed on without conversion or a range check. wildFX works the
// same way.
void EditorSessionViewAdapter::randomFX(double fadeDuration)
{
    session_->parts().creative.actions().randomFX(fadeDuration, {});
}

void EditorSessionViewAdapter::wildFX(double fadeDuration)
{
    session_->parts().creative.actions().wildFX(fadeDuration, {});
}

// Goes to the startup part and not to the actions that hold the question, so the choice is handled
// where the startup is carried on.
void EditorSessionViewAdapter::resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice)
{
    session_->parts().creative.startup().answer(choice);
}

} // namespace ostrel

namespace ostrel {

// Hands out the session's transport itself, not a copy. What a view selects on it is what
// hasMIDIDestination and isRoutingReady report afterwards.
AnyPCM91Transport& EditorSessionViewAdapter::transport()
{
    return session_->transport();
}

EditorDiagnosticPresentationState& EditorSessionViewAdapter::diagnosticPresentation()
{
    return session_->diagnosticPresentation();
}

// Refers to the lines of the same event log that log() writes to. A caller that keeps the
// reference, or iterators into it, across a log call cannot count on unchanged contents; a copy is
// needed for a fixed view.
const std::vector<std::string>& EditorSessionViewAdapter::eventLogBuffer() const
{
    return session_->parts().context.eventLog().lines();
}

// This and the following settings, down to followHardwareChanges, are read from and written to the
// device settings part. The adapter neither clamps nor converts them.
int EditorSessionViewAdapter::deviceID() const
{
    return session_->parts().files.settings().deviceID();
}

void EditorSessionViewAdapter::setDeviceID(int deviceID)
{
    session_->parts().files.settings().setDeviceID(deviceID);
}

int EditorSessionViewAdapter::midiChannel() const
{
    return session_->parts().files.settings().midiChannel();
}

// The channel number goes through unchanged in both directions: no one is added or subtracted
// between the view's count and the settings' count. Any shift for display has to be made on one
// side only, or the number would drift with each round trip.
void EditorSessionViewAdapter::setMidiChannel(int channel)
{
    session_->parts().files.settings().setMidiChannel(channel);
}

int EditorSessionViewAdapter::adjustFeedbackCC() const
{
    return session_->parts().files.settings().adjustFeedbackCC();
}

void EditorSessionViewAdapter::setAdjustFeedbackCC(int controller)
{
    session_->parts().files.settings().setAdjustFeedbackCC(controller);
}

bool EditorSessionViewAdapter::onlineEditing() const
{
    return session_->parts().files.settings().onlineEditing();
}

void EditorSessionViewAdapter::setOnlineEditing(bool on)
{
    session_->parts().files.settings().setOnlineEditing(on);
}

bool EditorSessionViewAdapter::followHardwareChanges() const
{
    return session_->parts().files.settings().followHardwareChanges();
}

void EditorSessionViewAdapter::setFollowHardwareChanges(bool on)
{
    session_->parts().files.settings().setFollowHardwareChanges(on);
}

bool EditorSessionViewAdapter::isReadingCurrentBuffer() const
{
    return session_->isReadingCurrentBuffer();
}

bool EditorSessionViewAdapter::offlineSoundAwaitsSend() const
{
    return session_->parts().files.offline().soundAwaitsSend();
}

PCMProductID EditorSessionViewAdapter::sourceProduct() const
{
    return session_->sourceProduct();
}

// Asks the saved session record, whereas writeLastSessionNow writes through the last session file.
// The two are separate parts, so a write made now is not what this reports on.
bool EditorSessionViewAdapter::restoredLastSession() const
{
    return session_->parts().files.savedRecord().restoredLastSession();
}

// A narrower question than currentSoundPresetLocation, although both are put to the sound identity
// and return the same type. The compiler will not notice if one is used for the other.
std::optional<PCMLibraryPreset> EditorSessionViewAdapter::confirmedLoadedRegisterPreset() const
{
    return session_->parts().identity.soundIdentity().confirmedLoadedRegisterPreset();
}

// The flags go on in the order input, output. Both are bool, so swapping them would compile and
// ask about the wrong direction.
std::string EditorSessionViewAdapter::routeUnavailableReason(bool needsInput, bool needsOutput) const
{
    return session_->parts().deviceLink.routeUnavailableReason(needsInput, needsOutput);
}

void EditorSessionViewAdapter::sendToPCM()
{
    session_->parts().live.uploads().sendToDevice();
}

// The operation is named by a plain string, so a misspelt name is not caught by the compiler.
bool EditorSessionViewAdapter::canStartOperation(const std::string& operation)
{
    return session_->canStartOperation(operation);
}

void EditorSessionViewAdapter::sendMIDIOutputTest()
{
    session_->parts().live.uploads().sendOutputTest();
}

// Serves callers that do not need to know when the load is done: the {} stands in for the
// completion that the two-argument overload takes from its caller.
void EditorSessionViewAdapter::loadLibraryPresetForEditing(const PCMLibraryPreset& preset)
{
    session_->parts().library.presetLoads().loadForEditing(preset, {});
}

std::vector<uint8_t> EditorSessionViewAdapter::sysExExportDocument() const
{
    return session_->parts().files.documents().sysExExport();
}

void EditorSessionViewAdapter::importDumpFile(const PCMImportedDump& dump)
{
    session_->parts().files.openings().importDumpFile(dump);
}

// Availability comes from its own part, apart from the edit history that carries out the steps.
// undo() and redo() do not consult it, so the check belongs to the caller.
bool EditorSessionViewAdapter::canUndo() const
{
    return session_->parts().history.undoRedoAvailability().offersUndo();
}

bool EditorSessionViewAdapter::canRedo() const
{
    return session_->parts().history.undoRedoAvailability().offersRedo();
}

const std::string& EditorSessionViewAdapter::undoActionName() const
{
    return session_->parts().history.undoRedoAvailability().undoName();
}

const std::string& EditorSessionViewAdapter::redoActionName() const
{
    return session_->parts().history.undoRedoAvailability().redoName();
}

const std::optional<std::string>& EditorSessionViewAdapter::undoUnavailableReason() const
{
    return session_->parts().history.undoRedoAvailability().undoUnavailableReason();
}

// The position is the number of entries that can be undone: an empty undo list gives 0, and three
// entries give 3. The size is unsigned, hence the cast to the interface's int.
int EditorSessionViewAdapter::historyPosition() const
{
    return int(session_->parts().history.editHistory().undoEntries().size());
}

// undo() and redo() put steps in a queue, so a step can still be waiting after the call has
// returned. This tells whether any are.
bool EditorSessionViewAdapter::hasQueuedHistorySteps() const
{
    return !session_->parts().history.editHistory().queuedSteps().empty();
}

PCMEffect EditorSessionViewAdapter::comparableEffect(const PCMEffect& effect) const
{
    // The ostrel:: qualifier is needed. Inside the class the plain name finds this member first,
    // which hides the free function and takes one argument, so the call with two would not
    // compile.
    return ostrel::comparableEffect(effect, session_->deviceMap());
}

std::filesystem::path EditorSessionViewAdapter::nativePresetsFolder()
{
    return session_->libraryFolders().nativePresets();
}

std::vector<EditHistoryStep> EditorSessionViewAdapter::editHistorySteps() const
{
    return session_->parts().history.editHistory().steps();
}

// Undo and redo share one queue, and the flag gives the direction: true steps back, false steps
// forward. Sharing it lets mixed requests keep their order, which two separate queues could not
// do.
void EditorSessionViewAdapter::undo()
{
    session_->parts().history.editHistory().enqueue(true);
}

void EditorSessionViewAdapter::redo()
{
    session_->parts().history.editHistory().enqueue(false);
}

// The target is not clamped to the existing history here; it reaches the edit history exactly as
// the caller gave it.
void EditorSessionViewAdapter::moveToHistoryPosition(int position)
{
    session_->parts().history.editHistory().moveTo(position);
}

// Passes the whole recovery, because the sound to restore has to come along. The two keep methods
// below send only its id, so other changes a caller made to its copy have no effect there.
void EditorSessionViewAdapter::restoreEditedSoundToPCM(const PCMStateRecovery& recovery)
{
    session_->parts().history.editedSoundRecovery().restoreToPCM(recovery);
}

void EditorSessionViewAdapter::keepPCMState(const PCMStateRecovery& recovery)
{
    session_->parts().history.editedSoundRecovery().keepPCMState(recovery.id);
}

void EditorSessionViewAdapter::keepOfflineSound(const PCMStateRecovery& recovery)
{
    session_->parts().history.editedSoundRecovery().keepOfflineSound(recovery.id);
}

std::optional<NativePresetFileDocument>
EditorSessionViewAdapter::nativePresetDocumentForRecovery(const PCMStateRecovery& recovery)
{
    return session_->parts().history.editedSoundRecovery().nativePresetDocument(recovery);
}

void EditorSessionViewAdapter::dismissPCMStateRecovery(const UUID& id)
{
    session_->parts().history.editedSoundRecovery().dismiss(id);
}

// Takes the full recovery and not just an id, unlike dismissPCMStateRecovery. A caller that may
// want to offer it again must therefore keep its own copy before dismissing it.
void EditorSessionViewAdapter::reofferPCMStateRecovery(const PCMStateRecovery& recovery)
{
    session_->parts().history.editedSoundRecovery().reoffer(recovery);
}

// Only the path is reported, with no recovery id beside it. The caller should report the save for
// the recovery it has just dealt with, since nothing here ties the file to a particular one.
void EditorSessionViewAdapter::didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file)
{
    session_->parts().history.editedSoundRecovery().didSaveAsNativePreset(file);
}

} // namespace ostrel

namespace ostrel {

std::filesystem::path EditorSessionViewAdapter::documentFolder(DocumentFolder folder)
{
    const auto& folders = session_->libraryFolders();
    // There is no default label, so a compiler with switch warnings turned on can point out a
    // folder added to the enum but not handled here.
    switch (folder) {
    case DocumentFolder::root:
        return folders.root();
    case DocumentFolder::offlinePresets:
        return folders.offlinePresets();
    case DocumentFolder::nativePresets:
        return folders.nativePresets();
    case DocumentFolder::pcmBackups:
        return folders.pcmBackups();
    case DocumentFolder::snapshots:
        return folders.snapshots();
    // Leaves the switch for the return below it, which gives the function a result on every path.
    // A value outside the listed folders would end there too and get the offline projects folder.
    case DocumentFolder::offlineProjects:
        break;
    }
    return folders.offlineProjects();
}

// Taken from the session's environment, so that times put into documents come from the same clock
// the session uses.
WallClock EditorSessionViewAdapter::documentClock() const
{
    return session_->environment().wallClock;
}

// Not const, in contrast to offlinePresetDocument and pcmBackupDocument, and it can return an
// empty optional, in which case there is nothing to write to a file.
std::optional<SnapshotSetFileDocument> EditorSessionViewAdapter::snapshotSetDocumentForSaving()
{
    return session_->parts().files.documents().snapshotSetForSaving();
}

std::optional<PresetFileDocument> EditorSessionViewAdapter::offlinePresetDocument() const
{
    return session_->parts().files.documents().offlinePreset();
}

void EditorSessionViewAdapter::openOfflinePreset(const PCM91PresetDocument& document)
{
    session_->parts().files.openings().openOfflinePreset(document);
}

std::optional<NativePresetFileDocument> EditorSessionViewAdapter::nativePresetDocumentForSaving()
{
    return session_->parts().files.documents().nativePresetForSaving();
}

// The callback is moved on to the part that opens the preset, and the adapter neither runs it nor
// keeps a copy.
void EditorSessionViewAdapter::openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened)
{
    session_->parts().files.openings().openNativePreset(preset, std::move(opened));
}

std::optional<SnapshotFileDocument> EditorSessionViewAdapter::pcmBackupDocument() const
{
    return session_->parts().files.documents().pcmBackup();
}

// One entry serves both kinds of file. No kind is passed along, so the two have to be told apart
// by the bytes. The span does not own them: the caller must keep the buffer alive for the length
// of the call.
void EditorSessionViewAdapter::openBackupOrSnapshotSet(std::span<const uint8_t> bytes)
{
    session_->parts().files.documents().openBackupOrSnapshotSet(bytes);
}

// Returns a project and not an optional, so unlike the preset and backup documents there is no
// "nothing to save" answer to test for.
PCM91OfflineProject EditorSessionViewAdapter::offlineProjectDocument() const
{
    return session_->parts().files.documents().offlineProject();
}

void EditorSessionViewAdapter::openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName)
{
    session_->parts().files.openings().openOfflineProject(project, displayName);
}

std::optional<PCMLibraryPreset> EditorSessionViewAdapter::currentSoundPresetLocation() const
{
    return session_->parts().identity.soundIdentity().currentSoundPresetLocation();
}

void EditorSessionViewAdapter::setSavedModifiedEffect(const PCMEffect& effect)
{
    session_->setSavedModifiedEffect(effect);
}

bool EditorSessionViewAdapter::isDirty() const
{
    return session_->isDirty();
}

} // namespace ostrel
