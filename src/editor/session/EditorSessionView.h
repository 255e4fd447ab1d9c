#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMMatrixLayout.h"
#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/PCM91OfflineProject.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/PersistedEditorSession.h"
#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/core/SessionCommandKey.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/StartupCreativeRandomDecision.h"
#include "editor/session/history/EditHistoryStep.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMImportedDump.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMProductID.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class AnyPCM91Transport;
class DiagnosticLogFile;
class EditorDiagnosticPresentationState;
class EditorMetadataDiscoveryPresentationState;
class EditorSoftRowPresentationState;
struct DeviceMapPreset;

// Where the edited sound came from and what the Edit page says about it.
struct EditorPresetFacts {
    std::optional<PCMLibraryPreset> loadedLibraryPreset;
    std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset;
    std::optional<PCMLibraryPreset> addressableCreativeRestorePreset;
    std::optional<PCMLibraryPreset> activeFactoryBasePreset;
    // The last store of the loaded Library preset into a register: where, under which name, and
    // the preset's own name then.
    struct StoredNote {
        std::string location;
        std::string name;
        std::optional<std::string> originalName;
        friend bool operator==(const StoredNote&, const StoredNote&) = default;
    };
    std::optional<StoredNote> storedRegisterNote;
    std::string algorithmName;
    PCM91PresetModificationState modification = PCM91PresetModificationState::unmodified;
    bool isEditingRegisterPreset = false;
    std::string factoryPresetDescription;
    std::optional<std::string> factoryPresetAdjustDescription;
    std::string adjustPatchSummary;
    std::vector<std::string> adjustPatchDestinations;
    friend bool operator==(const EditorPresetFacts&, const EditorPresetFacts&) = default;
};

// The folders of the user's library that the panels start in.
enum class DocumentFolder { root, offlinePresets, nativePresets, pcmBackups, offlineProjects, snapshots };

// What the windows, the application and the plug-in see of an editing session: the published
// state they show and the commands they give. They build against this alone, so their tests run
// against the real session on the emulator or against a fake. Main thread only; every change is
// announced on objectWillChange() before it happens.
class EditorSessionView {
public:
    virtual ~EditorSessionView() = default;

    virtual Signal<>& objectWillChange() = 0;
    // The key by which menus, keys and the command channel address the session; none for a stand-in.
    virtual SessionCommandKey commandKey() const = 0;

    // ---- Published state
    virtual const std::optional<PCMEffect>& effect() const = 0;
    virtual const NativePresetFileList& nativePresetFiles() const = 0;
    virtual int nativePresetsDownloading() const = 0;
    virtual bool hasReceivedRegisterBanks() const = 0;
    virtual const std::optional<std::string>& errorText() const = 0;
    virtual const std::optional<std::string>& readStatus() const = 0;
    virtual const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const = 0;
    virtual const std::optional<PCMStateRecovery>& pendingPCMStateRecovery() const = 0;
    // The same offer, for those who act on each new one as it comes (none once it is settled).
    virtual const Published<std::optional<PCMStateRecovery>>& publishedPCMStateRecovery() const = 0;
    virtual bool offlineMode() const = 0;
    virtual bool isCreativeRandomBusy() const = 0;
    // A MIDI output to the device is chosen (it need not be proven).
    virtual bool hasMIDIDestination() const = 0;
    // The device map holds the factory presets' effects, so they open without the device.
    virtual bool opensFactoryPresetsOffline() const = 0;
    // The loaded algorithm has parameters whose ranges Random Parameters may rely on: from the
    // device, or from a device map that describes the sound.
    virtual bool hasRandomizableParameterRanges() const = 0;

    // ---- Commands
    virtual void setErrorText(std::optional<std::string> text) = 0;
    virtual void setReadStatus(std::optional<std::string> text) = 0;
    virtual void log(const std::string& line) = 0;
    virtual void writeLastSessionNow() = 0;
    virtual void scanNativePresetFolder() = 0;
    // The session follows the route's readiness itself (one observation, however often asked)
    // and reads the edit buffer once the route is proven, also when it is proven already.
    virtual void observeRouteReadiness() = 0;
    // Lists the MIDI endpoints again (the saved route comes back when it reappears).
    virtual void refreshMIDIEndpoints() = 0;
    virtual bool isRoutingReady() const = 0;
    virtual void setOfflineMode(bool on) = 0;
    virtual bool canRevertToLoadedPreset() const = 0;
    virtual void revertToLoadedPreset() = 0;
    virtual void readPCM() = 0;
    virtual void randomFX(double fadeDuration) = 0;
    virtual void wildFX(double fadeDuration) = 0;
    virtual void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice) = 0;

    // ---- The route and the device's addressing: connection bar, Device page, start-up search
    virtual AnyPCM91Transport& transport() = 0;
    // Raised when new event-log lines are published.
    virtual EditorDiagnosticPresentationState& diagnosticPresentation() = 0;
    virtual const std::vector<std::string>& eventLogBuffer() const = 0; // newest first
    virtual int deviceID() const = 0;
    virtual void setDeviceID(int deviceID) = 0;
    virtual int midiChannel() const = 0;
    virtual void setMidiChannel(int channel) = 0;
    virtual int adjustFeedbackCC() const = 0;
    virtual void setAdjustFeedbackCC(int controller) = 0;
    virtual bool onlineEditing() const = 0;
    virtual void setOnlineEditing(bool on) = 0;
    virtual bool followHardwareChanges() const = 0;
    virtual void setFollowHardwareChanges(bool on) = 0;
    virtual bool isReadingCurrentBuffer() const = 0;
    virtual bool offlineSoundAwaitsSend() const = 0;
    virtual PCMProductID sourceProduct() const = 0;
    virtual bool restoredLastSession() const = 0;
    virtual std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset() const = 0;
    // Lower case, no final full stop.
    virtual std::string routeUnavailableReason(bool needsInput, bool needsOutput) const = 0;
    virtual void sendToPCM() = 0;
    virtual bool canStartOperation(const std::string& operation) = 0;
    virtual void sendMIDIOutputTest() = 0; // throws
    virtual void loadLibraryPresetForEditing(const PCMLibraryPreset& preset) = 0;

    // ---- Dumps
    virtual std::vector<uint8_t> sysExExportDocument() const = 0; // throws without an effect
    virtual void importDumpFile(const PCMImportedDump& dump) = 0;

    // ---- The editor's own documents: offline presets, Native Presets, backups, projects
    // The folder, made when missing (the root as it is); throws when it cannot be made.
    virtual std::filesystem::path documentFolder(DocumentFolder folder) = 0;
    // The clock the documents' time stamps come from.
    virtual WallClock documentClock() const = 0;
    // None, with the session's error text, when no comparison Snapshot is captured.
    virtual std::optional<SnapshotSetFileDocument> snapshotSetDocumentForSaving() = 0;
    virtual std::optional<PresetFileDocument> offlinePresetDocument() const = 0; // none without an effect
    virtual void openOfflinePreset(const PCM91PresetDocument& document) = 0;
    // None when the sound cannot be saved so; the session has then said why.
    virtual std::optional<NativePresetFileDocument> nativePresetDocumentForSaving() = 0;
    // `opened` runs once the preset's sound is in the editor, before the device follows.
    virtual void openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened) = 0;
    virtual std::optional<SnapshotFileDocument> pcmBackupDocument() const = 0;
    virtual void openBackupOrSnapshotSet(std::span<const uint8_t> bytes) = 0; // throws
    virtual PCM91OfflineProject offlineProjectDocument() const = 0;
    virtual void openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName) = 0;
    // The factory slot the sound started from; none when it has no known starting point.
    virtual std::optional<PCMLibraryPreset> currentSoundPresetLocation() const = 0;
    virtual void setSavedModifiedEffect(const PCMEffect& effect) = 0;
    virtual bool isDirty() const = 0;
    virtual void storeToOpenedRegister() = 0;

    // ---- Undo history and the state-recovery offer
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual const std::string& undoActionName() const = 0;
    virtual const std::string& redoActionName() const = 0;
    virtual const std::optional<std::string>& undoUnavailableReason() const = 0;
    virtual std::vector<EditHistoryStep> editHistorySteps() const = 0;
    // The number of undo entries: where the editor stands in the steps.
    virtual int historyPosition() const = 0;
    virtual bool hasQueuedHistorySteps() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void moveToHistoryPosition(int position) = 0;
    virtual PCMEffect comparableEffect(const PCMEffect& effect) const = 0;
    virtual void restoreEditedSoundToPCM(const PCMStateRecovery& recovery) = 0;
    virtual void keepPCMState(const PCMStateRecovery& recovery) = 0;
    virtual void keepOfflineSound(const PCMStateRecovery& recovery) = 0;
    virtual std::optional<NativePresetFileDocument> nativePresetDocumentForRecovery(const PCMStateRecovery& recovery) = 0;
    virtual void dismissPCMStateRecovery(const UUID& id) = 0;
    virtual void reofferPCMStateRecovery(const PCMStateRecovery& recovery) = 0;
    virtual void didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file) = 0;
    // The Native Presets folder, made when missing; throws when it cannot be.
    virtual std::filesystem::path nativePresetsFolder() = 0;
    // ---- The parameters of the edited effect, as the parameter pages show and edit them
    // Announced before the parameter list changes, and before display texts change.
    virtual Signal<>& metadataWillChange() = 0;
    virtual Signal<>& parameterDisplayWillChange() = 0;
    virtual const std::vector<EditorParameterMetadata>& editorMetadata() const = 0;
    virtual int64_t parameterDisplayRevision() const = 0;
    virtual std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const = 0;
    // The text a card shows for a value; a missing one may be asked of the device.
    virtual std::string parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value) = 0;
    virtual std::optional<std::string> deviceDisplayText(PCMParameterType type, int offset,
                                                         const PCMParameterValue& value) const = 0;
    virtual bool parameterDiffersFromBaseline(PCMParameterType type, int offset) const = 0;
    virtual bool canRevertParameterToBaseline(PCMParameterType type, int offset) const = 0;
    virtual void revertParameterToBaseline(PCMParameterType type, int offset) = 0;
    virtual void setType1Value(int offset, const PCMParameterValue& value) = 0;
    virtual void setType2Value(int offset, const PCMParameterValue& value) = 0;
    // A slider drag: previews reach the device live, the commit is one undo step.
    virtual std::optional<UUID> beginExpertParameterGesture(PCMParameterType type, int offset) = 0;
    virtual void previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                        const UUID& gesture) = 0;
    virtual void commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                           const UUID& gesture) = 0;
    virtual void endExpertParameterGesture(const UUID& gesture, bool commit) = 0;
    // The edit matrix of the algorithm; none without offline value texts.
    virtual std::optional<PCMMatrixLayout> pcmMatrixLayout() = 0;
    // The measured display texts of a parameter, entry i for raw value i; none when there are none.
    virtual std::optional<std::vector<std::string>> offlineValueTexts(const PCMParameterKey& key) = 0;
    // The parameters whose values change this one's display text, with their names.
    virtual std::vector<std::pair<PCMParameterKey, std::string>> displayInfluencerKeys(PCMParameterType type,
                                                                                        int offset) = 0;
    // Why a unit cannot be typed for the parameter.
    virtual std::string unitEntryExplanation(PCMParameterType type, int offset) = 0;
    // The algorithm and the presets the sound came from, for the tempo switches' plain values.
    virtual TempoPlainScalarContext tempoPlainScalarContext() const = 0;

    // ---- ADJUST, the Custom Controls, the patches and the Controls Mix lock (index 0-3 a Custom
    // Control, 4 ADJUST; patches 0-9)
    virtual bool canEditParameters() = 0;
    virtual const std::optional<PCMEffect>& loadedEffectBaseline() const = 0;
    virtual bool controlsMixRandomizationLocked() const = 0;
    virtual void setControlsMixRandomizationLocked(bool locked) = 0;
    virtual void setControlValue(int index, uint8_t value) = 0;
    // Paced per control; nothing goes out unless live edits can reach the device.
    virtual void sendControlValueLive(int index, uint8_t value) = 0;
    virtual void setControlText(int index, std::string PCMCustomControl::*field, const std::string& text) = 0;
    // One validated, undoable patch edit; the moves of one curve drag share their gesture.
    virtual void editPatch(int index, std::optional<UUID> gesture, const std::function<void(PCMPatch&)>& mutation) = 0;

    // ---- The Edit page: the sound's origin and names, the Soft Row, ADJUST and the Custom Controls
    virtual EditorPresetFacts presetFacts() const = 0;
    // Sanitised to the device's characters and cut to 12 by the session.
    virtual void setPresetName(const std::string& text) = 0;
    virtual void refreshParameterMetadata() = 0;
    virtual EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation() = 0;
    virtual EditorSoftRowPresentationState& softRowPresentation() = 0;
    // The device map's record of the loaded factory preset, when it is of the edited algorithm.
    virtual std::optional<DeviceMapPreset> loadedFactoryPresetForCurrentAlgorithm() const = 0;
    // The edited sound was opened or kept offline: the device does not run it.
    virtual bool isOfflineSound() const = 0;
    // An offline sound whose ranges come from the device map: one that the map describes.
    virtual bool offlineSoundUsesMap() const = 0;
    virtual std::optional<EditorParameterMetadata> softRowMetadata(uint8_t position,
                                                                   const std::optional<std::string>& name) = 0;
    virtual std::optional<EditorParameterMetadata> mappedSoftRowMetadata(const std::string& name) = 0;
    virtual bool controlDiffersFromBaseline(int index) const = 0;
    // Random Parameters as the Creative row asks for it: refused, deferred until the device's
    // state is known, or run with one undo step.
    virtual void randomParameters(ParameterRandomizationIntensity intensity, double fadeDuration) = 0;

    // ---- Quick Snapshots: 24 positions, zero-based
    virtual const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const = 0;
    virtual std::optional<int> activeComparisonSnapshotSlot() const = 0;
    virtual const std::string& comparisonSnapshotSetName() const = 0;
    virtual void setComparisonSnapshotSetName(const std::string& name) = 0;
    virtual bool canCaptureComparisonSnapshot() const = 0;
    virtual int capturedComparisonSnapshotCount() const = 0;
    virtual bool snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const = 0;
    virtual void captureComparisonSnapshot(int slot) = 0;
    virtual void recallComparisonSnapshot(int slot, double fadeDuration) = 0;
    virtual void renameComparisonSnapshot(int slot, const std::string& name) = 0;
    virtual void clearComparisonSnapshot(int slot) = 0;

    // ---- What a plug-in instance asks of its session
    virtual MainQueue& mainQueue() = 0;
    virtual const std::shared_ptr<DiagnosticLogFile>& diagnosticLogFile() const = 0;
    // The run's lines go to `file` too, each with `linePrefix`, and the connection history is
    // logged from now on.
    virtual void attachDiagnosticLog(std::shared_ptr<DiagnosticLogFile> file, const std::string& linePrefix) = 0;
    // The editing session as the session file and the plug-in's state keep it.
    virtual PersistedEditorSession persistedSession(TimePoint savedAt) const = 0;
    // Applies a decoded record of version 1 or 2; false, changing nothing, for another. Throws
    // DocumentError when the bytes are not a complete record.
    virtual bool applyRestoredSession(std::span<const uint8_t> bytes) = 0;
    // A host's automation is not taken while the edit buffer is read or a Library preset waits for it.
    virtual bool takesAutomatedValues() const = 0;
    // The value that may be written (clamped or snapped), or none when the write is refused.
    virtual std::optional<PCMParameterValue> validateScalarWrite(PCMParameterType type, int offset,
                                                                 const PCMParameterValue& value) = 0;
    // The edited sound replaced by an automated value, its modified mark brought up to date.
    virtual void replaceEditedEffect(PCMEffect effect) = 0;
    // Edits go to the device as they happen: online editing, not Offline, no sound waiting for Send.
    virtual bool isLiveEditingEnabled() const = 0;
    // A parameter written to the device at once; its echo is not taken as the device's own change
    // until `ignoreEchoUntil`.
    virtual void writeAutomatedParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                         Seconds ignoreEchoUntil) = 0;
};

} // namespace ostrel
