/*
 * Gives the rest of the editor its way into the session. State the session holds itself, such as
 * edit_, the presentation structs and the transport, is read or set in place, while the remaining
 * calls go to objects owned by parts_, which must therefore exist before those methods run. A few
 * methods do more than pass a call on: they combine several parts, as the live editing and
 * register slot checks do, build parameter keys from soft row codes, or restore a history state in
 * a fixed order. Getters that return references expose storage that later commands may change.
 */
#include "editor/session/EditorSession.h"

#include "editor/session/EditorSessionParts.h"

#include <algorithm>

// The session's public commands and accessors: each hands its call to the concern that runs it.

namespace ostrel {

// The non-const overload lets the caller change the state in place, so such a change passes
// through no session method. The const overload beside it gives read access only; the four pairs
// that follow work the same way.
EditorMetadataPresentationState& EditorSession::metadataPresentation()
{
    return metadataPresentation_;
}

const EditorMetadataPresentationState& EditorSession::metadataPresentation() const
{
    return metadataPresentation_;
}

EditorMetadataDiscoveryPresentationState& EditorSession::metadataDiscoveryPresentation()
{
    return metadataDiscoveryPresentation_;
}

const EditorMetadataDiscoveryPresentationState& EditorSession::metadataDiscoveryPresentation() const
{
    return metadataDiscoveryPresentation_;
}

EditorParameterDisplayState& EditorSession::parameterDisplayPresentation()
{
    return parameterDisplayPresentation_;
}

const EditorParameterDisplayState& EditorSession::parameterDisplayPresentation() const
{
    return parameterDisplayPresentation_;
}

EditorSoftRowPresentationState& EditorSession::softRowPresentation()
{
    return softRowPresentation_;
}

const EditorSoftRowPresentationState& EditorSession::softRowPresentation() const
{
    return softRowPresentation_;
}

EditorDiagnosticPresentationState& EditorSession::diagnosticPresentation()
{
    return diagnosticPresentation_;
}

const EditorDiagnosticPresentationState& EditorSession::diagnosticPresentation() const
{
    return diagnosticPresentation_;
}

// Dereferences the environment's pointer without a check, so the environment must carry a queue
// before anything is scheduled.
MainQueue& EditorSession::mainQueue() const
{
    return *environment_.mainQueue;
}

const EditorSessionEnvironment& EditorSession::environment() const
{
    return environment_;
}

// A const session still yields a transport that can be changed, because constness stops at the
// pointer. Callers with read access to the session can therefore send through it.
AnyPCM91Transport& EditorSession::transport() const
{
    return *transport_;
}

EditorSessionTimings& EditorSession::timings()
{
    return timings_;
}

const EditorSessionTimings& EditorSession::timings() const
{
    return timings_;
}

// The event log keeps no route to the transport through this class, so the session passes its own
// transport in here. Connection history is not followed until this has been called.
void EditorSession::startConnectionHistoryLogging()
{
    parts_->eventLog.followConnectionHistory(*transport_);
}

SessionEventLog& EditorSession::eventLog()
{
    return parts_->eventLog;
}

const SessionEventLog& EditorSession::eventLog() const
{
    return parts_->eventLog;
}

void EditorSession::log(const std::string& message)
{
    parts_->eventLog.log(message);
}

// Swaps the whole set of lines, where log() passes a single message to the same event log.
void EditorSession::replaceEventLog(const std::vector<std::string>& lines)
{
    parts_->eventLog.replace(lines);
}

// The reference leads to the log's own lines, so a later log() or replaceEventLog() can change
// what it shows. Copy the vector if a stable list is needed.
const std::vector<std::string>& EditorSession::eventLogBuffer() const
{
    return parts_->eventLog.lines();
}

const std::shared_ptr<DiagnosticLogFile>& EditorSession::diagnosticLogFile() const
{
    return parts_->eventLog.file();
}

// Empty when no sound is loaded, so test it before dereferencing. The sound is replaced through
// setEffect, not through this reference.
const std::optional<PCMEffect>& EditorSession::effect() const
{
    return edit_.effectStorage.get();
}

PCMProductID EditorSession::sourceProduct() const
{
    return edit_.sourceProduct;
}

// Assigns the product and nothing else: the metadata resets that adoptSourceProduct starts do not
// run from here.
void EditorSession::setSourceProduct(PCMProductID product)
{
    edit_.sourceProduct = product;
}

// Use this one when metadata that belongs to the old product has to go. The reset is tied to the
// result of setIfChanged, so adopting the product already in place leaves the metadata as it is.
void EditorSession::adoptSourceProduct(PCMProductID product)
{
    if (edit_.sourceProduct.setIfChanged(product))
        parts_->metadataResets.sourceProductChanged();
}

// Device ID, MIDI channel, feedback controller and the two editing switches live in the settings
// part. The getters ask it at each call, so there is no second copy in the session to keep in
// step.
int EditorSession::deviceID() const
{
    return parts_->settings.deviceID();
}

void EditorSession::setDeviceID(int deviceID)
{
    parts_->settings.setDeviceID(deviceID);
}

int EditorSession::midiChannel() const
{
    return parts_->settings.midiChannel();
}

int EditorSession::adjustFeedbackCC() const
{
    return parts_->settings.adjustFeedbackCC();
}

bool EditorSession::onlineEditing() const
{
    return parts_->settings.onlineEditing();
}

bool EditorSession::followHardwareChanges() const
{
    return parts_->settings.followHardwareChanges();
}

bool EditorSession::isDirty() const
{
    return edit_.isDirtyStorage;
}

const std::optional<PCMEffect>& EditorSession::savedModifiedEffect() const
{
    return edit_.savedModifiedEffectStorage.get();
}

const std::optional<std::string>& EditorSession::errorText() const
{
    return edit_.errorText.get();
}

bool EditorSession::isReadingCurrentBuffer() const
{
    return edit_.isReadingCurrentBuffer;
}

// Goes through setIfChanged, whereas setReadStatus below assigns its text without comparing it
// first.
void EditorSession::setIsReadingCurrentBuffer(bool reading)
{
    edit_.isReadingCurrentBuffer.setIfChanged(reading);
}

const std::optional<std::string>& EditorSession::readStatus() const
{
    return edit_.readStatus.get();
}

// Passing std::nullopt removes the status text. The argument is taken by value and moved, so a
// caller can hand over a temporary without a further copy.
void EditorSession::setReadStatus(std::optional<std::string> status)
{
    edit_.readStatus = std::move(status);
}

bool EditorSession::restoredLastSession() const
{
    return parts_->savedRecord.restoredLastSession();
}

// Returns the Published wrapper itself, while effect() returns the value inside it. The error text
// and read status have the same two forms.
const Published<std::optional<PCMEffect>>& EditorSession::publishedEffect() const
{
    return edit_.effectStorage;
}

const Published<std::optional<std::string>>& EditorSession::publishedErrorText() const
{
    return edit_.errorText;
}

const Published<std::optional<std::string>>& EditorSession::publishedReadStatus() const
{
    return edit_.readStatus;
}

bool EditorSession::isCreativeRandomBusy() const
{
    return parts_->creativeActions.isBusy();
}

const std::optional<int>& EditorSession::activeComparisonSnapshotSlot() const
{
    return parts_->comparisonSnapshots.active();
}

// std::nullopt means that no slot is active. The history restore passes it when the restored state
// no longer corresponds to a captured slot.
void EditorSession::setActiveComparisonSnapshotSlot(std::optional<int> slot)
{
    parts_->comparisonSnapshots.setActiveSlot(slot);
}

const std::optional<std::string>& EditorSession::undoUnavailableReason() const
{
    return parts_->undoRedoAvailability.undoUnavailableReason();
}

const std::optional<PCMLibraryPreset>& EditorSession::loadedLibraryPreset() const
{
    return parts_->soundIdentity.loadedLibraryPreset();
}

void EditorSession::setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset)
{
    parts_->soundIdentity.setLoadedLibraryPreset(std::move(preset));
}

// Unlike loadedLibraryPreset(), this and the next getter return a copy, so the result stays valid
// after the sound's identity changes.
std::optional<PCMLibraryPreset> EditorSession::activeFactoryBasePreset() const
{
    return parts_->soundIdentity.activeFactoryBasePreset();
}

std::optional<PCMLibraryPreset> EditorSession::currentSoundPresetLocation() const
{
    return parts_->soundIdentity.currentSoundPresetLocation();
}

// This list is the lookup table for the soft row methods below and for turning a patch destination
// into a parameter offset during a history restore.
const std::vector<EditorParameterMetadata>& EditorSession::editorMetadata() const
{
    return metadataPresentation_.editorMetadata;
}

double EditorSession::metadataProgress() const
{
    return metadataDiscoveryPresentation_.progress;
}

// Takes the setIfChanged path, so repeating the current progress value is not handled as a plain
// assignment.
void EditorSession::setMetadataProgress(double progress)
{
    metadataDiscoveryPresentation_.progress.setIfChanged(progress);
}

const std::string& EditorSession::metadataStatus() const
{
    return metadataDiscoveryPresentation_.status.get();
}

const SoftRowCatalogState& EditorSession::softRowCatalogState() const
{
    return softRowPresentation_.catalogState.get();
}

void EditorSession::setSoftRowCatalogState(SoftRowCatalogState state)
{
    softRowPresentation_.catalogState.setIfChanged(state);
}

std::optional<DeviceMapPreset> EditorSession::loadedFactoryPresetForCurrentAlgorithm() const
{
    return parts_->deviceMapMetadata.loadedFactoryPreset();
}

SysExIngress& EditorSession::sysExIngress()
{
    return parts_->sysExIngress;
}

const SysExIngress& EditorSession::sysExIngress() const
{
    return parts_->sysExIngress;
}

// Reads both endpoint IDs from the transport at the moment of the call. The result is a snapshot:
// keep it across a route change and it describes the old route, which is why the three checks
// below each build a new one.
SelectedEndpoints EditorSession::selectedEndpoints() const
{
    return {transport_->selectedSourceID(), transport_->selectedDestinationID()};
}

// Decides whether a message with this product and device ID may be an answer on the given route
// under the present selection. Note that mayAnswer takes the route first.
bool EditorSession::messageMatchesRoute(PCMProductID product, uint8_t deviceID,
                                        const VerboseSuppressionRoute& route) const
{
    return selectedEndpoints().mayAnswer(route, product, deviceID);
}

bool EditorSession::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return selectedEndpoints().carry(route);
}

// Takes several routes because a read may have gone out on more than one; the selected endpoints
// are compared with the list in one call.
bool EditorSession::activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const
{
    return selectedEndpoints().carryAny(routes);
}

StartupRead& EditorSession::startupRead()
{
    return parts_->startupRead;
}

const StartupRead& EditorSession::startupRead() const
{
    return parts_->startupRead;
}

// Startup reading depends on this notice and on the observation started below; both lead to the
// same StartupRead object, which holds the readiness state.
void EditorSession::handleRouteReadinessChange()
{
    parts_->startupRead.readinessChanged();
}

void EditorSession::startRouteReadinessObservation()
{
    parts_->startupRead.observeReadiness();
}

bool EditorSession::observesRouteReadiness() const
{
    return parts_->startupRead.observesReadiness();
}

// The bank is the number as sent. The history restore first converts a preset's bank with
// wireBankForProgramChange and passes the result, so a bank taken straight from a preset should
// not be assumed to fit.
void EditorSession::sendProgramSelection(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion)
{
    parts_->programSelection.send(bank, program, channel, std::move(completion));
}

void EditorSession::readPCM()
{
    parts_->manualRead.read();
}

// Comes from the product proof, not from edit_. It can differ from sourceProduct(), which
// describes the sound being edited.
PCMProductID EditorSession::wireProduct() const
{
    return parts_->productProof.wireProduct();
}

void EditorSession::refreshDirtyState()
{
    parts_->soundIdentity.refreshDirtyState();
}

// All three conditions must hold: online editing is on, no offline sound is waiting to be sent,
// and offline mode is off. With online editing on and offline mode off, a waiting offline sound
// still makes the answer false, so a single edit is not laid over a sound the device has not
// received.
bool EditorSession::isLiveEditingEnabled() const
{
    return onlineEditing() && !parts_->offline.soundAwaitsSend() && !parts_->offline.isOn();
}

// Goes directly to the live edits and does not pass through soundEdits, which is where
// setType1Value and setType2Value change the edited sound.
void EditorSession::writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    parts_->liveEdits.writeParameter(type, offset, value);
}

void EditorSession::refreshParameterMetadata(std::function<void(bool liveMetadata)> completion)
{
    parts_->metadataDiscovery.refresh(std::move(completion));
}

// Unpacks a value reported by the device and gives it to soundEdits through a separate entry
// point, so it is not treated as a user edit that would be sent out again by setParameter.
void EditorSession::applyEchoedParameterValue(const PCMParameterValueMessage& message)
{
    parts_->soundEdits.applyEchoedValue(message.type, message.offset, message.value);
}

// True while either a register write or a register bank request is running. One of the two is
// enough, so code that waits for the wire must wait until both have ended.
bool EditorSession::unkeyedRequestOwnsTheWire() const
{
    return parts_->registerWrites.isWriting() || parts_->registerBankReads.isRequesting();
}

RegisterBankCache& EditorSession::registerBankCache()
{
    return parts_->registerBankCache;
}

const RegisterBankCache& EditorSession::registerBankCache() const
{
    return parts_->registerBankCache;
}

std::string EditorSession::lastMIDIDumpText() const
{
    return parts_->registerBankCache.lastMIDIDumpText();
}

// The history restore requires this proof before it uses factory content from the device map as
// the starting point for a scalar transition.
bool EditorSession::isLivePCM91Proven() const
{
    return parts_->productProof.isVOR91Proven();
}

// The caller supplies the time, so building the record does not read a clock and the same session
// state can be built with a chosen time stamp.
PersistedEditorSession EditorSession::persistedSession(TimePoint savedAt) const
{
    return parts_->savedRecord.build(savedAt);
}

void EditorSession::writeLastSessionNow()
{
    parts_->lastSession.writeNow();
}

// The span only views the caller's bytes, so they must stay alive until the call returns. Check
// the result: false means the session was not restored from them.
bool EditorSession::applyRestoredSession(std::span<const uint8_t> bytes)
{
    return parts_->lastSession.applyRestored(bytes);
}

const std::shared_ptr<EditorSessionPublishTrace>& EditorSession::publishTrace() const
{
    return publishTrace_;
}

const PresetLibraryFolders& EditorSession::libraryFolders() const
{
    return *folders_;
}

LiveEdits& EditorSession::liveEdits()
{
    return parts_->liveEdits;
}

const LiveEdits& EditorSession::liveEdits() const
{
    return parts_->liveEdits;
}

// Type 1 parameters are the patchable ones and Type 2 the non-patchable ones. The offset counts
// within its own type, so offset 5 here and offset 5 in setType2Value are different parameters.
void EditorSession::setType1Value(int offset, const PCMParameterValue& value)
{
    parts_->soundEdits.setParameter(PCMParameterType::patchable, offset, value);
}

void EditorSession::setType2Value(int offset, const PCMParameterValue& value)
{
    parts_->soundEdits.setParameter(PCMParameterType::nonPatchable, offset, value);
}

// Asks what could be written without changing the edited sound. The result is optional, so it has
// to be tested before the value is used.
std::optional<PCMParameterValue> EditorSession::validateScalarWrite(PCMParameterType type, int offset,
                                                                    const PCMParameterValue& value)
{
    return parts_->liveEdits.writableValue(type, offset, value);
}

bool EditorSession::parameterDiffersFromBaseline(PCMParameterType type, int offset) const
{
    return parts_->soundEdits.parameterDiffersFromBaseline(type, offset);
}

// Ask this before revertParameterToBaseline. Differing from the baseline is a separate question,
// so a parameter may differ and still not be revertible.
bool EditorSession::canRevertParameterToBaseline(PCMParameterType type, int offset) const
{
    return parts_->soundEdits.canRevertParameterToBaseline(type, offset);
}

void EditorSession::revertParameterToBaseline(PCMParameterType type, int offset)
{
    parts_->soundEdits.revertParameterToBaseline(type, offset);
}

// Starts a drag and returns the ID that the preview, commit and end calls must carry. The ID is
// optional: when none comes back there is no gesture to continue, and the caller must not make one
// up.
std::optional<UUID> EditorSession::beginExpertParameterGesture(PCMParameterType type, int offset)
{
    return parts_->soundEdits.beginDrag(type, offset);
}

// Passes an intermediate value of a running drag. The gesture ID ties it to the drag begun above,
// so late values from another drag can be told apart.
void EditorSession::previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                           const UUID& gesture)
{
    parts_->soundEdits.previewDrag(type, offset, value, gesture);
}

void EditorSession::commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                              const UUID& gesture)
{
    parts_->soundEdits.commitDrag(type, offset, value, gesture);
}

// Closes the gesture by its ID alone; parameter and value are not repeated. The flag says whether
// the drag is kept or given up, so a cancelled drag still has to come through here.
void EditorSession::endExpertParameterGesture(const UUID& gesture, bool commit)
{
    parts_->soundEdits.endDrag(gesture, commit);
}

void EditorSession::sendToPCM()
{
    parts_->uploads.sendToDevice();
}

void EditorSession::sendMIDIOutputTest()
{
    parts_->uploads.sendOutputTest();
}

// Loads the preset inside the device through devicePresetLoads. loadLibraryPreset further down
// takes another path, through libraryPresetLoads, and accepts a completion.
void EditorSession::loadPresetInPCM(const PCMLibraryPreset& preset)
{
    parts_->devicePresetLoads.loadInDevice(preset);
}

void EditorSession::setControlValue(int index, uint8_t value)
{
    parts_->soundEdits.setControlValue(index, value);
}

// Passes a control value on for sending, while setControlValue changes it in the edited sound.
// They are separate steps, so calling one does not stand in for the other here.
void EditorSession::sendControlValueLive(int index, uint8_t value)
{
    parts_->soundEdits.sendControlValue(index, value);
}

bool EditorSession::controlDiffersFromBaseline(int index) const
{
    return parts_->soundEdits.controlDiffersFromBaseline(index);
}

// The pointer to member chooses which string of the control is written, so one method serves each
// text field of PCMCustomControl.
void EditorSession::setControlText(int index, std::string PCMCustomControl::*field, const std::string& text)
{
    parts_->soundEdits.setControlText(index, field, text);
}

// The caller describes the change as a function on the patch, which leaves soundEdits in charge of
// when it is applied. Edits that belong to one gesture share its ID; a single edit passes
// std::nullopt.
void EditorSession::editPatch(int index, std::optional<UUID> gestureID, const std::function<void(PCMPatch&)>& mutation)
{
    parts_->soundEdits.editPatch(index, gestureID, mutation);
}

std::optional<PCMLibraryPreset> EditorSession::confirmedLoadedRegisterPreset() const
{
    return parts_->soundIdentity.confirmedLoadedRegisterPreset();
}

std::string EditorSession::algorithmName() const
{
    return parts_->deviceMapMetadata.algorithmName();
}

void EditorSession::setPresetName(const std::string& text)
{
    parts_->soundEdits.setPresetName(text);
}

std::optional<PresetFileDocument> EditorSession::registerPresetFileDocument(uint8_t bank, uint8_t program)
{
    return parts_->registerBankCache.presetFileDocument(bank, program);
}

void EditorSession::setControlsMixRandomizationLocked(bool locked)
{
    parts_->creativeActions.lockControlsMix(locked);
}

std::optional<EditorParameterMetadata> EditorSession::mappedSoftRowMetadata(const std::string& name)
{
    return parts_->softRowMetadataCache.mappedEntry(name, editorMetadata());
}

// Finds the metadata for a soft row code in the current sound. A name given by the caller wins;
// otherwise the device map is asked, with the descriptors known so far.
std::optional<EditorParameterMetadata> EditorSession::softRowMetadata(uint8_t number,
                                                                      const std::optional<std::string>& name)
{
    return parts_->softRowMetadataCache.entryAt(
        number, effect(),
        [&] {
            // Handed over as a function, so the device map lookup happens only if entryAt asks for
            // the name. It captures the arguments by reference and must not be kept beyond this
            // call.
            return name ? name : parts_->deviceMapMetadata.softRowName(number, softRowPresentation_.descriptors.get());
        },
        editorMetadata());
}

// Turns soft row codes into parameter keys, in order of first appearance and without duplicates.
// The result can be shorter than the input, so its positions do not match soft row positions. For
// the codes 5, empty, 226, 5, at most one key comes back.
std::vector<PCMParameterKey> EditorSession::softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& codes)
{
    std::vector<PCMParameterKey> keys;
    const auto& descriptors = softRowPresentation_.descriptors.get();
    for (const auto& code : codes) {
        // Empty entries, code 255 and codes 224 to 227 yield no parameter key. Both ends of the
        // range are included: 223 and 228 are looked up, 224 and 227 are skipped.
        if (!code || *code == 255 || (*code >= 224 && *code <= 227))
            continue;
        const auto named = descriptors.find(*code);
        // A code without a descriptor passes no name, which makes softRowMetadata fall back to the
        // device map name. Skipping the code instead would lose parameters whose descriptor has
        // not arrived.
        const auto entry =
            softRowMetadata(*code, named == descriptors.end() ? std::nullopt : std::optional<std::string>(named->second));
        // Compares keys, not codes, because two different codes can resolve to the same parameter.
        // A code with no metadata entry is dropped here.
        if (entry && std::find(keys.begin(), keys.end(), entry->key) == keys.end())
            keys.push_back(entry->key);
    }
    return keys;
}

const std::vector<PCMSoftRowDescriptor>& EditorSession::softRowCatalog() const
{
    return softRowPresentation_.catalog.get();
}

std::string EditorSession::parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value)
{
    return parts_->cardTexts.text(key, value);
}

// Reports a text only if one is known and stays const, while parameterDisplayText above gives back
// a string in each case and may change the session.
std::optional<std::string> EditorSession::deviceDisplayText(PCMParameterType type, int offset,
                                                            const PCMParameterValue& value) const
{
    return parts_->cardTexts.knownText(type, offset, value);
}

bool EditorSession::offlineMode() const
{
    return parts_->offline.isOn();
}

void EditorSession::setOfflineMode(bool on)
{
    on ? parts_->offline.switchOn() : parts_->offline.switchOff();
}

OfflineMode& EditorSession::offline()
{
    return parts_->offline;
}

const OfflineMode& EditorSession::offline() const
{
    return parts_->offline;
}

// The ostrel:: prefix is needed: inside the class the plain name finds this method again, and the
// call would recurse without end. nativePresetBase below needs it for the same reason.
std::map<uint8_t, PCM91SnapshotBank>
EditorSession::makeOfflineRegisterBanks(const std::map<uint8_t, PCM91SnapshotBank>& received)
{
    return ostrel::makeOfflineRegisterBanks(received);
}

// Adds the session's transport to the question. The namespace prefix selects the free function,
// since the member of the same name hides it and takes no transport.
std::string EditorSession::routeUnavailableReason(bool needsInput, bool needsOutput) const
{
    return ostrel::routeUnavailableReason(*transport_, needsInput, needsOutput);
}

const NativePresetFileList& EditorSession::nativePresetFiles() const
{
    return parts_->nativePresetFileList.list();
}

// Starts a scan of the folder; nativePresetFiles() shows the list kept by the same object and does
// not scan by itself.
void EditorSession::scanNativePresetFolder()
{
    parts_->nativePresetFileList.scan();
}

void EditorSession::openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened)
{
    parts_->openings.openNativePreset(preset, opened);
}

// May come back empty when there is nothing to save, so test the result before opening a file for
// it. The backup, offline preset and snapshot set getters below are optional too.
std::optional<NativePresetFileDocument> EditorSession::nativePresetDocumentForSaving()
{
    return parts_->documents.nativePresetForSaving();
}

PCMLibraryPreset EditorSession::nativePresetBase(const PCM91NativePreset& preset)
{
    return ostrel::nativePresetBase(preset);
}

std::optional<PresetFileDocument> EditorSession::offlinePresetDocument() const
{
    return parts_->documents.offlinePreset();
}

void EditorSession::openOfflinePreset(const PCM91PresetDocument& document)
{
    parts_->openings.openOfflinePreset(document);
}

PCM91OfflineProject EditorSession::offlineProjectDocument() const
{
    return parts_->documents.offlineProject();
}

void EditorSession::openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName)
{
    parts_->openings.openOfflineProject(project, displayName);
}

std::optional<SnapshotFileDocument> EditorSession::pcmBackupDocument() const
{
    return parts_->documents.pcmBackup();
}

// Takes raw bytes because the kind of file is not yet known, and so goes to the documents part.
// openPCMBackup, which receives a backup already parsed, goes to the openings part.
void EditorSession::openBackupOrSnapshotSet(std::span<const uint8_t> bytes)
{
    parts_->documents.openBackupOrSnapshotSet(bytes);
}

int EditorSession::capturedComparisonSnapshotCount() const
{
    return parts_->documents.capturedSnapshotCount();
}

std::optional<SnapshotSetFileDocument> EditorSession::snapshotSetDocumentForSaving()
{
    return parts_->documents.snapshotSetForSaving();
}

std::vector<uint8_t> EditorSession::sysExExportDocument() const
{
    return parts_->documents.sysExExport();
}

void EditorSession::importDumpFile(const PCMImportedDump& dump)
{
    parts_->openings.importDumpFile(dump);
}

void EditorSession::openPCMBackup(const PCM91Snapshot& backup)
{
    parts_->openings.openPCMBackup(backup);
}

void EditorSession::setMidiChannel(int channel)
{
    parts_->settings.setMidiChannel(channel);
}

void EditorSession::setAdjustFeedbackCC(int controller)
{
    parts_->settings.setAdjustFeedbackCC(controller);
}

void EditorSession::setOnlineEditing(bool on)
{
    parts_->settings.setOnlineEditing(on);
}

void EditorSession::setFollowHardwareChanges(bool on)
{
    parts_->settings.setFollowHardwareChanges(on);
}

bool EditorSession::canRevertToLoadedPreset() const
{
    return parts_->revert.canRevert();
}

void EditorSession::revertToLoadedPreset()
{
    parts_->revert.revert();
}

// Looks the parameter up in the current device map for the given algorithm. The map is passed as a
// raw pointer from get(), so it is borrowed for the call and not owned by the callee.
bool EditorSession::isPlaceholderParameter(uint8_t algorithmID, PCMParameterType type, int offset) const
{
    return ostrel::isPlaceholderParameter(deviceMap().get(), algorithmID, type, offset);
}

NativePresetRecall& EditorSession::nativePresetRecall()
{
    return parts_->nativePresetRecall;
}

const NativePresetRecall& EditorSession::nativePresetRecall() const
{
    return parts_->nativePresetRecall;
}

MetadataDiscovery& EditorSession::metadataDiscovery()
{
    return parts_->metadataDiscovery;
}

const MetadataDiscovery& EditorSession::metadataDiscovery() const
{
    return parts_->metadataDiscovery;
}

MetadataCatalog& EditorSession::metadataCatalog()
{
    return parts_->metadataCatalog;
}

const MetadataCatalog& EditorSession::metadataCatalog() const
{
    return parts_->metadataCatalog;
}

const OfflineValueTexts& EditorSession::offlineValueTexts() const
{
    return parts_->offlineValueTexts;
}

std::vector<PCMParameterKey> EditorSession::allParameterKeys() const
{
    return parts_->metadataCatalog.allKeys();
}

LibraryScans& EditorSession::libraryScans()
{
    return parts_->libraryScans;
}

const LibraryScans& EditorSession::libraryScans() const
{
    return parts_->libraryScans;
}

// The flag decides whether the register banks are read along with the rest of the library.
void EditorSession::readLibrary(bool readsRegisterBanks)
{
    parts_->libraryScans.read(readsRegisterBanks);
}

// Both the chain of further banks and the completion are moved into the read, so the caller's
// copies are spent after this call.
void EditorSession::requestRegisterBankRead(uint8_t bank, std::vector<uint8_t> chain,
                                            std::function<void(bool)> completion)
{
    parts_->registerBankReads.read(bank, std::move(chain), std::move(completion));
}

LibraryPresetLoads& EditorSession::libraryPresetLoads()
{
    return parts_->libraryPresetLoads;
}

const LibraryPresetLoads& EditorSession::libraryPresetLoads() const
{
    return parts_->libraryPresetLoads;
}

void EditorSession::loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_->libraryPresetLoads.load(preset, std::move(completion));
}

void EditorSession::loadLibraryPresetForEditing(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_->libraryPresetLoads.loadForEditing(preset, std::move(completion));
}

RegisterWrites& EditorSession::registerWrites()
{
    return parts_->registerWrites;
}

const RegisterWrites& EditorSession::registerWrites() const
{
    return parts_->registerWrites;
}

RegisterStore& EditorSession::registerStore()
{
    return parts_->registerStore;
}

const RegisterStore& EditorSession::registerStore() const
{
    return parts_->registerStore;
}

void EditorSession::storeInRegister(uint8_t bank, uint8_t program, const std::string& name)
{
    parts_->registerStore.storeInRegister(bank, program, name);
}

void EditorSession::storeToOpenedRegister()
{
    parts_->registerStore.storeToOpenedRegister();
}

void EditorSession::storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name)
{
    parts_->registerStore.storeRange(bank, programs, name);
}

// Calls a static function: the text depends on the bank and programs alone, and no store has to be
// in progress.
std::string EditorSession::slotListText(uint8_t bank, const std::vector<uint8_t>& programs)
{
    return RegisterStore::slotListText(bank, programs);
}

void EditorSession::writePresetFileToRegister(const PCM91PresetDocument& document, const PCMLibraryPreset& destination)
{
    parts_->registerCopies.writePresetFileToRegister(document, destination);
}

void EditorSession::renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name)
{
    parts_->registerRenames.renameRegisterPreset(preset, name);
}

// The answer has two sources. In offline mode it comes from the offline registers, otherwise from
// the cache of dumps received from the device, so switching modes can change the result for the
// same slot.
bool EditorSession::registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const
{
    // The && binds tighter than the ?:, so the bank test belongs to the offline branch alone. It
    // runs first, and for a bank that is not a register bank offlineRegisterEffect is not called.
    return parts_->offline.isOn() ? isRegisterBank(bank) && offlineRegisterEffect(bank, program).has_value()
                                  : parts_->registerBankCache.hasDumpedRegisterEffect(bank, program);
}

OfflineRegisters& EditorSession::offlineRegisters()
{
    return parts_->offlineRegisters;
}

const OfflineRegisters& EditorSession::offlineRegisters() const
{
    return parts_->offlineRegisters;
}

std::optional<PCMEffect> EditorSession::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    return parts_->offlineRegisters.effect(bank, program);
}

bool EditorSession::canSendOfflineRegisters() const
{
    return parts_->offlineRegisters.canSend();
}

// Check canSendOfflineRegisters() beforehand. With backupFirst set, the offline registers are
// asked to make a backup before the bank is sent over.
void EditorSession::sendOfflineRegisterBank(uint8_t bank, bool backupFirst)
{
    parts_->offlineRegisters.sendBank(bank, backupFirst);
}

bool EditorSession::offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const
{
    return parts_->offlineRegisters.differsFromPCM(bank, program);
}

// Takes the programs before the bank, the reverse of the neighbouring slot methods. Swapped
// arguments will not compile, as one is a vector.
std::vector<uint8_t> EditorSession::offlineSlotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const
{
    return parts_->offlineRegisters.slotsAwaitingSend(programs, bank);
}

ScalarFadeTiming EditorSession::scalarFadeTiming(int messageCount, double duration) const
{
    return parts_->scalarFades.timing(messageCount, duration);
}

EditHistory& EditorSession::editHistory()
{
    return parts_->editHistory;
}

const EditHistory& EditorSession::editHistory() const
{
    return parts_->editHistory;
}

HistoryRestore& EditorSession::historyRestore()
{
    return parts_->historyRestore;
}

const HistoryRestore& EditorSession::historyRestore() const
{
    return parts_->historyRestore;
}

UndoRedoAvailability& EditorSession::undoRedoAvailability()
{
    return parts_->undoRedoAvailability;
}

const UndoRedoAvailability& EditorSession::undoRedoAvailability() const
{
    return parts_->undoRedoAvailability;
}

EditedSoundRecovery& EditorSession::editedSoundRecovery()
{
    return parts_->editedSoundRecovery;
}

const EditedSoundRecovery& EditorSession::editedSoundRecovery() const
{
    return parts_->editedSoundRecovery;
}

CreativeActions& EditorSession::creativeActions()
{
    return parts_->creativeActions;
}

const CreativeActions& EditorSession::creativeActions() const
{
    return parts_->creativeActions;
}

// Queues the step instead of running it at once, so the editor need not have changed when this
// returns. True means Undo, false means Redo.
void EditorSession::enqueueHistoryStep(bool isUndo)
{
    parts_->editHistory.enqueue(isUndo);
}

void EditorSession::moveToHistoryPosition(int position)
{
    parts_->editHistory.moveTo(position);
}

// The order matters: identity first, then the product with its metadata reset, and the sound last.
// By the time the new effect is set, the preset identity and product already belong to the same
// state.
void EditorSession::restoreHistoryContext(const EditorHistoryState& state)
{
    parts_->soundIdentity.restore(state);
    adoptSourceProduct(state.sourceProduct);
    setEffect(state.effect);
}

void EditorSession::restoreEditedSoundToPCM(const PCMStateRecovery& recovery)
{
    parts_->editedSoundRecovery.restoreToPCM(recovery);
}

// The keep and dismiss commands name a recovery by its ID, while restoring and offering again take
// the whole record, since they need the recorded state itself.
void EditorSession::keepOfflineSound(const UUID& id)
{
    parts_->editedSoundRecovery.keepOfflineSound(id);
}

void EditorSession::keepPCMState(const UUID& id)
{
    parts_->editedSoundRecovery.keepPCMState(id);
}

std::optional<NativePresetFileDocument> EditorSession::nativePresetDocumentForRecovery(const PCMStateRecovery& recovery)
{
    return parts_->editedSoundRecovery.nativePresetDocument(recovery);
}

void EditorSession::dismissPCMStateRecovery(const UUID& id)
{
    parts_->editedSoundRecovery.dismiss(id);
}

void EditorSession::reofferPCMStateRecovery(const PCMStateRecovery& recovery)
{
    parts_->editedSoundRecovery.reoffer(recovery);
}

void EditorSession::didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file)
{
    parts_->editedSoundRecovery.didSaveAsNativePreset(file);
}

ComparisonSnapshots& EditorSession::comparisonSnapshots()
{
    return parts_->comparisonSnapshots;
}

const ComparisonSnapshots& EditorSession::comparisonSnapshots() const
{
    return parts_->comparisonSnapshots;
}

bool EditorSession::canCaptureComparisonSnapshot() const
{
    return parts_->comparisonSnapshots.canCapture();
}

void EditorSession::captureComparisonSnapshot(int slot)
{
    parts_->comparisonSnapshots.capture(slot);
}

void EditorSession::renameComparisonSnapshot(int slot, const std::string& name)
{
    parts_->comparisonSnapshots.rename(slot, name);
}

void EditorSession::clearComparisonSnapshot(int slot)
{
    parts_->comparisonSnapshots.clear(slot);
}

void EditorSession::loadComparisonSnapshotSet(const PCM91SnapshotSet& set)
{
    parts_->comparisonSnapshots.loadSet(set);
}

SnapshotRecall& EditorSession::snapshotRecall()
{
    return parts_->snapshotRecall;
}

const SnapshotRecall& EditorSession::snapshotRecall() const
{
    return parts_->snapshotRecall;
}

// Ask this before recalling: it tells whether the snapshot needs a different base than the current
// one. The recall itself takes a slot number, not the snapshot.
bool EditorSession::snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const
{
    return parts_->snapshotRecall.requiresBaseChange(snapshot);
}

void EditorSession::recallComparisonSnapshot(int slot, double fadeDuration)
{
    parts_->snapshotRecall.recall(slot, fadeDuration);
}

RandomParameters& EditorSession::randomParameters()
{
    return parts_->randomParameters;
}

int EditorSession::runRandomParametersCommand(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    return parts_->randomParameters.run(intensity, fadeDuration);
}

// Answers the question that pendingStartupCreativeRandomDecision() exposes. The answer goes to
// creativeStartup, while the pending question is read from creativeActions.
void EditorSession::resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice)
{
    parts_->creativeStartup.answer(choice);
}

const std::optional<StartupCreativeRandomDecision>& EditorSession::pendingStartupCreativeRandomDecision() const
{
    return parts_->creativeActions.pendingStartupQuestion();
}

} // namespace ostrel
