#pragma once

#include "devicemap/DeviceMapPreset.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/DeviceRequestLane.h"
#include "editor/session/EditorDiagnosticPresentationState.h"
#include "editor/session/EditorHistoryState.h"
#include "editor/session/EditorMetadataDiscoveryPresentationState.h"
#include "editor/session/EditorMetadataPresentationState.h"
#include "editor/session/EditorParameterDisplayState.h"
#include "editor/session/EditorSessionEditState.h"
#include "editor/session/EditorSessionEnvironment.h"
#include "editor/session/EditorSessionTimings.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/EditorSoftRowPresentationState.h"
#include "editor/session/KeptEdit.h"
#include "editor/session/PersistedEditorSession.h"
#include "editor/session/PlaceholderParameters.h"
#include "editor/session/RouteUnavailableReason.h"
#include "editor/session/ScalarDifferences.h"
#include "editor/session/SessionEventLog.h"
#include "editor/session/SessionRouteRecords.h"
#include "editor/session/SupersedePresetOperationsOptions.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/reading/SelectedEndpoints.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/reading/SysExIngress.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "midi/AnyPCM91Transport.h"
#include "midi/MIDISendResult.h"
#include "platform/Published.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct EditorSessionParts;
class DeviceMap;
class EditorSessionPublishTrace;
class PresetLibraryFolders;
class UserDefaults;
struct PCM91PresetDocument;

// The editing session of the application window or of one plug-in instance: the transport, the
// edited effect, the Library, the snapshots, the history and the bookkeeping of every request to
// the device. Main thread only. It composes the concerns (reading/, metadata/, library/, live/,
// snapshots/, history/, creative/, files/, identity/), each a class with its own state, built and
// wired to one another in `EditorSessionParts`, and arbitrates between them: which operation may
// start, which supersedes which, start-up and teardown. Its public commands forward to the concern
// that runs them; the views reach the concerns they observe through the accessors here. Created in two
// steps, so every callback and delayed block it hands out holds it weakly and does nothing once it
// is gone.
class EditorSession : public ObservableObject, public std::enable_shared_from_this<EditorSession> {
    struct ConstructionKey {};

public:
    using ParameterKeySet = ostrel::ParameterKeySet;

    // The application's session: its own system MIDI transport, the run's log file, the last
    // session and the register-bank cache restored, and the session file kept up to date.
    static std::shared_ptr<EditorSession> create(EditorSessionEnvironment environment);
    // A session around a ready transport (the plug-in, developer tools, tests): no log file, no
    // connection-history logging, no session file written; restores only from the files given.
    static std::shared_ptr<EditorSession>
    create(EditorSessionEnvironment environment, std::shared_ptr<PCM91TransportProtocol> transport,
           std::optional<std::filesystem::path> lastSessionFile = std::nullopt,
           std::optional<std::filesystem::path> registerBankCacheFile = std::nullopt);

    // The program's own transport, as the application and the plug-in make it: the environment's
    // system MIDI (else the ALSA sequencer) and the MD-BT01 connector over BlueZ on the system bus.
    static std::shared_ptr<PCM91TransportProtocol> makeProgramTransport(const EditorSessionEnvironment& environment,
                                                                        UserDefaults& defaults);
    // Logs, once, what keeps the route from working at all: the system's MIDI, then Bluetooth.
    void logRouteAvailability();

    EditorSession(ConstructionKey, EditorSessionEnvironment environment,
                  std::shared_ptr<PCM91TransportProtocol> transport);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // The five slices of state that only some views observe.
    EditorMetadataPresentationState& metadataPresentation();
    const EditorMetadataPresentationState& metadataPresentation() const;
    EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation();
    const EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation() const;
    EditorParameterDisplayState& parameterDisplayPresentation();
    const EditorParameterDisplayState& parameterDisplayPresentation() const;
    EditorSoftRowPresentationState& softRowPresentation();
    const EditorSoftRowPresentationState& softRowPresentation() const;
    EditorDiagnosticPresentationState& diagnosticPresentation();
    const EditorDiagnosticPresentationState& diagnosticPresentation() const;

    // The composed concerns: for the session's own adapters and for white-box tests.
    EditorSessionParts& parts() { return *parts_; }
    const EditorSessionParts& parts() const { return *parts_; }

    MainQueue& mainQueue() const;
    const EditorSessionEnvironment& environment() const;
    // The route to the device: its endpoints and their verification, every send and arrival.
    AnyPCM91Transport& transport() const;
    // The request lanes' timing settings; tests set them per session.
    EditorSessionTimings& timings();
    const EditorSessionTimings& timings() const;
    std::shared_ptr<const DeviceMap> deviceMap() const;
    UUID makeToken();
    // Runs `work` on a later turn of the main queue, while the session still exists.
    void asyncOnMain(std::function<void(EditorSession&)> work);

    // ---- Construction and start-up (EditorSession.cpp)
    // The transport's connection history is logged from now on.
    void startConnectionHistoryLogging();
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const;

    // ---- Event log: the log views' lines and the run's diagnostic log file (SessionEventLog)
    SessionEventLog& eventLog();
    const SessionEventLog& eventLog() const;
    void log(const std::string& message);
    void replaceEventLog(const std::vector<std::string>& lines);
    const std::vector<std::string>& eventLogBuffer() const;
    const std::shared_ptr<DiagnosticLogFile>& diagnosticLogFile() const;

    // ---- Published state and its change-only accessors (EditorSessionEditState.cpp)
    const std::optional<PCMEffect>& effect() const;
    void setEffect(std::optional<PCMEffect> effect);
    PCMProductID sourceProduct() const;
    // Published on every call. The adopted product is published only when it differs, and then
    // the metadata read for the other product is reset.
    void setSourceProduct(PCMProductID product);
    void adoptSourceProduct(PCMProductID product);
    // The settings under Device (files/DeviceSettings)
    int deviceID() const;
    void setDeviceID(int deviceID);
    int midiChannel() const;
    int adjustFeedbackCC() const;
    bool onlineEditing() const;
    bool followHardwareChanges() const;
    bool isDirty() const;
    void setIsDirty(bool dirty);
    const std::optional<PCMEffect>& savedModifiedEffect() const;
    void setSavedModifiedEffect(std::optional<PCMEffect> effect);
    const std::optional<std::string>& errorText() const;
    // Every new text is logged as "Error shown: " and the text.
    void setErrorText(std::optional<std::string> text);
    bool isReadingCurrentBuffer() const;
    void setIsReadingCurrentBuffer(bool reading);
    const std::optional<std::string>& readStatus() const;
    void setReadStatus(std::optional<std::string> status);
    bool restoredLastSession() const;
    // What an observer of the edited sound, the error alert or the status line subscribes to.
    const Published<std::optional<PCMEffect>>& publishedEffect() const;
    const Published<std::optional<std::string>>& publishedErrorText() const;
    const Published<std::optional<std::string>>& publishedReadStatus() const;
    bool isCreativeRandomBusy() const;
    const std::optional<int>& activeComparisonSnapshotSlot() const;
    void setActiveComparisonSnapshotSlot(std::optional<int> slot);
    const std::optional<std::string>& undoUnavailableReason() const;

    // ---- Where the edited sound came from (identity/SoundIdentity) and the edit gates
    //      (EditorSessionEditGates.cpp)
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const;
    void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset);
    std::optional<PCMLibraryPreset> activeFactoryBasePreset() const;
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const;
    bool presetSelectionIsUnsettled() const;
    bool hasPendingHardwareSynchronization() const;
    bool canEditParameters();
    bool canStartOperation(const std::string& operation);

    // ---- Parameter metadata (EditorSessionMetadata.cpp)
    const std::vector<EditorParameterMetadata>& editorMetadata() const;
    void setEditorMetadata(std::vector<EditorParameterMetadata> metadata);
    double metadataProgress() const;
    void setMetadataProgress(double progress);
    const std::string& metadataStatus() const;
    void publishMetadataDiscoveryStatus(const std::string& status);
    // The one metadata step of every opening: see MetadataResets.
    void applyParameterCatalogStatus(const std::string& fallback, bool keepsPresetSoftRowMetadata);
    const SoftRowCatalogState& softRowCatalogState() const;
    void setSoftRowCatalogState(SoftRowCatalogState state);
    void publishSoftRowDescriptors(const std::map<uint8_t, std::string>& descriptors);
    std::optional<DeviceMapPreset> loadedFactoryPresetForCurrentAlgorithm() const;

    // ---- SysEx arrival and decoding (reading/SysExIngress); the request state at arrival
    //      (reading/ArrivalCorrelation); where each decoded message goes (reading/MessageDispatch)
    SysExIngress& sysExIngress();
    const SysExIngress& sysExIngress() const;

    // ---- The supersession of preset loads and reads across the concerns (EditorSessionReading.cpp)
    void supersedePresetOperations(SupersedePresetOperationsOptions options);
    // Starts a new preset-load generation and ends the read and the Library load in flight.
    void endPresetLoadsAndReads();
    // No Library preset waits for a buffer any more; its completion is dropped uncalled.
    void dropPendingLibraryLoad();
    // The Library preset load ends: its token retired too.
    void closeLibraryPresetLoadLane();
    // Metadata requests and a Library scan give way to a reply-heavy read.
    void pauseCompetingRequestsForRead();

    // ---- The route checks (reading/SelectedEndpoints)
    SelectedEndpoints selectedEndpoints() const;
    bool messageMatchesRoute(PCMProductID product, uint8_t deviceID, const VerboseSuppressionRoute& route) const;
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const;
    bool activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const;

    // ---- Route readiness, connection loss and the startup read (reading/StartupRead); the rest of a
    //      route change and the edit kept for the next read (EditorSessionStartupRead.cpp)
    StartupRead& startupRead();
    const StartupRead& startupRead() const;
    void handleRouteReadinessChange();
    // The start-up routing coordinator's observer: each transport change re-checks readiness.
    void startRouteReadinessObservation();
    bool observesRouteReadiness() const;
    void handleRouteChange();
    void handOffProductProofToSelectedRoute();
    // The edited sound with its baseline and where it came from; none without both.
    std::optional<KeptEdit> editToKeep() const;

    // ---- Follow PCM, front-panel program changes and the editor's own Program Changes
    //      (reading/ProgramSelection); Read PCM (reading/ManualRead)
    void sendProgramSelection(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion);
    void readPCM();

    // ---- Route product identity (identity/ProductProof)
    PCMProductID wireProduct() const;

    // ---- The edited sound against the one it was loaded as (identity/SoundIdentity)
    // Marks the sound modified or not; a modified sound is no longer its comparison snapshot.
    void refreshDirtyState();

    // ---- What the reading lanes need of live edits, metadata discovery, the Library, snapshots and
    //      Creative random (defined in those concerns' files)
    // Edits go to the device as they happen: online editing, not Offline, no sound waiting for Send.
    bool isLiveEditingEnabled() const;
    void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value);
    void refreshParameterMetadata(std::function<void(bool liveMetadata)> completion = {});
    void applyEchoedParameterValue(const PCMParameterValueMessage& message);
    // A display retry must not go while a register request waits for its answer.
    bool unkeyedRequestOwnsTheWire() const;

    // ---- Register banks received (library/RegisterBankCache)
    RegisterBankCache& registerBankCache();
    const RegisterBankCache& registerBankCache() const;
    std::string lastMIDIDumpText() const;

    // ---- The selected route's proof (identity/ProductProof)
    bool isLivePCM91Proven() const;

    // ---- The session file and the saved record (files/LastSessionFile, files/SavedSessionRecord)
    // The editing session as the session file and the plug-in's state keep it.
    PersistedEditorSession persistedSession(TimePoint savedAt) const;
    void writeLastSessionNow();
    // Applies a decoded record of version 1 or 2; returns false, changing nothing, for another.
    // Throws DocumentError when the bytes are not a complete record.
    bool applyRestoredSession(std::span<const uint8_t> bytes);
    void resetEditHistory(bool supersedingPresetOperations);

    // ---- Publish trace (EditorSessionPublishTraceAttachment.cpp): none unless the developer setting asks
    const std::shared_ptr<EditorSessionPublishTrace>& publishTrace() const;

    // ---- Presentation's reads
    const PresetLibraryFolders& libraryFolders() const;

    // ---- Live writes, controls, patches, custom-control names and uploads (live/)
    // The live lanes; the session's edits go through them.
    LiveEdits& liveEdits();
    const LiveEdits& liveEdits() const;

    // Parameter edits and their live writes (live/SoundEdits)
    void setType1Value(int offset, const PCMParameterValue& value);
    void setType2Value(int offset, const PCMParameterValue& value);
    // The value that may be written (clamped or snapped), or none when the write is refused.
    std::optional<PCMParameterValue> validateScalarWrite(PCMParameterType type, int offset,
                                                         const PCMParameterValue& value);
    bool parameterDiffersFromBaseline(PCMParameterType type, int offset) const;
    bool canRevertParameterToBaseline(PCMParameterType type, int offset) const;
    void revertParameterToBaseline(PCMParameterType type, int offset);

    // Expert drags (live/SoundEdits)
    std::optional<UUID> beginExpertParameterGesture(PCMParameterType type, int offset);
    void previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value, const UUID& gesture);
    void commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                   const UUID& gesture);
    void endExpertParameterGesture(const UUID& gesture, bool commit);

    // Whole-buffer uploads, Send to PCM and the output test (live/SoundUploads)
    void sendToPCM();
    void sendMIDIOutputTest();

    // Load in PCM (reading/DevicePresetLoads)
    void loadPresetInPCM(const PCMLibraryPreset& preset);

    // ADJUST and custom control values and texts (live/SoundEdits); control index 0-3 names a custom
    // control, 4 ADJUST.
    void setControlValue(int index, uint8_t value);
    void sendControlValueLive(int index, uint8_t value);
    bool controlDiffersFromBaseline(int index) const;
    void setControlText(int index, std::string PCMCustomControl::*field, const std::string& text);

    // Patch edits (live/SoundEdits)
    void editPatch(int index, std::optional<UUID> gestureID, const std::function<void(PCMPatch&)>& mutation);

    // Where the edited sound comes from (identity/SoundIdentity); the algorithm's name (metadata/DeviceMapMetadata),
    // the preset name (live/SoundEdits), a register's preset file (library/RegisterBankCache); the Controls Mix lock
    // (creative/CreativeActions), display texts (metadata/ParameterCardTexts) and Soft Row entries
    // (metadata/SoftRowMetadataCache)
    std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset() const;
    std::string algorithmName() const;
    void setPresetName(const std::string& text);
    std::optional<PresetFileDocument> registerPresetFileDocument(uint8_t bank, uint8_t program);
    void setControlsMixRandomizationLocked(bool locked);
    std::optional<EditorParameterMetadata> mappedSoftRowMetadata(const std::string& name);
    // The parameters the Soft Row `codes` show, in position order, each once: a code's metadata
    // from the Soft Row metadata cache, found by the device's name for it, else the map's.
    std::vector<PCMParameterKey> softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& codes);
    std::optional<EditorParameterMetadata> softRowMetadata(uint8_t number, const std::optional<std::string>& name);
    const std::vector<PCMSoftRowDescriptor>& softRowCatalog() const;
    // The text a parameter card shows for a value; a missing text may ask the device for it.
    std::string parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value);
    std::optional<std::string> deviceDisplayText(PCMParameterType type, int offset,
                                                 const PCMParameterValue& value) const;

    // ---- File commands, offline mode, native and offline presets, backups and dump import (files/)
    // Offline mode (files/OfflineMode)
    bool offlineMode() const;
    void setOfflineMode(bool on);
    // Offline mode and the offline sound, for the concerns that give the editor a new sound.
    OfflineMode& offline();
    const OfflineMode& offline() const;
    static std::map<uint8_t, PCM91SnapshotBank>
    makeOfflineRegisterBanks(const std::map<uint8_t, PCM91SnapshotBank>& received);
    // Why a command that needs the device cannot use the route: lower case, no final full stop
    // (RouteUnavailableReason.h).
    std::string routeUnavailableReason(bool needsInput, bool needsOutput) const;

    // Native presets (the files the Library lists: library/NativePresetFiles; opening: files/SoundOpenings;
    // the saved document: files/SessionDocuments)
    const NativePresetFileList& nativePresetFiles() const;
    void scanNativePresetFolder();
    std::filesystem::path nativePresetsFolder() const;
    void openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened = {});
    std::optional<NativePresetFileDocument> nativePresetDocumentForSaving();
    static PCMLibraryPreset nativePresetBase(const PCM91NativePreset& preset);

    // Offline presets and projects (opening: files/SoundOpenings; the saved documents: files/SessionDocuments)
    std::optional<PresetFileDocument> offlinePresetDocument() const;
    void openOfflinePreset(const PCM91PresetDocument& document);
    PCM91OfflineProject offlineProjectDocument() const;
    void openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName);

    // Backups, snapshot sets and SysEx export (files/SessionDocuments), dump import (files/SoundOpenings)
    std::optional<SnapshotFileDocument> pcmBackupDocument() const;
    // Throws DocumentError (file-read-corrupt) when the bytes are neither a backup nor a set.
    void openBackupOrSnapshotSet(std::span<const uint8_t> bytes);
    int capturedComparisonSnapshotCount() const;
    std::optional<SnapshotSetFileDocument> snapshotSetDocumentForSaving();
    // Throws DocumentError (no such file) without an edited effect.
    std::vector<uint8_t> sysExExportDocument() const;
    void importDumpFile(const PCMImportedDump& dump);

    // Opening a PCM backup without MIDI (files/SoundOpenings)
    void openPCMBackup(const PCM91Snapshot& backup);

    // Device settings (files/DeviceSettings)
    void setMidiChannel(int channel);
    void setAdjustFeedbackCC(int controller);
    void setOnlineEditing(bool on);
    void setFollowHardwareChanges(bool on);
    // Revert to the loaded preset, as one undo step (history/LoadedPresetRevert)
    bool canRevertToLoadedPreset() const;
    void revertToLoadedPreset();
    // A slot the device map does not describe as a live parameter (PlaceholderParameters.h)
    bool isPlaceholderParameter(uint8_t algorithmID, PCMParameterType type, int offset) const;

    // The Native Preset's values on the device (snapshots/NativePresetRecall)
    NativePresetRecall& nativePresetRecall();
    const NativePresetRecall& nativePresetRecall() const;

    // ---- Metadata discovery, catalog choice, quarantine and Soft Row display (metadata/)
    // The discovery pass, its waiter and its quiet lane (metadata/MetadataDiscovery)
    MetadataDiscovery& metadataDiscovery();
    const MetadataDiscovery& metadataDiscovery() const;
    // The parameter catalogue and the specifications the device gave (metadata/MetadataCatalog)
    MetadataCatalog& metadataCatalog();
    const MetadataCatalog& metadataCatalog() const;
    // The value texts, patches and edit matrix the device map gives (metadata/OfflineValueTexts)
    const OfflineValueTexts& offlineValueTexts() const;

    // ---- Every lane's requests go out on the selected route (EditorSession.cpp).
    DeviceRequestLane::Send deviceRequestSend();

    // Every parameter key of the edited algorithm's catalogue.
    std::vector<PCMParameterKey> allParameterKeys() const;

    // ---- Library scans, register banks, register writes, store and copy, offline registers (library/)
    // The Library read, its bank and slot lists, status line and progress (library/LibraryScans)
    LibraryScans& libraryScans();
    const LibraryScans& libraryScans() const;
    void readLibrary(bool readsRegisterBanks);
    // R0/R1 bank reads (library/RegisterBankReads)
    void requestRegisterBankRead(uint8_t bank, std::vector<uint8_t> chain, std::function<void(bool)> completion);
    // Library preset loads (library/LibraryPresetLoads) and the register name probes before them
    // (library/RegisterNameProbes); a dumped register opens without MIDI
    LibraryPresetLoads& libraryPresetLoads();
    const LibraryPresetLoads& libraryPresetLoads() const;
    void loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion = {});
    void loadLibraryPresetForEditing(const PCMLibraryPreset& preset, std::function<void()> completion = {});
    // Register writes, one at a time, and the renames waiting for them (library/RegisterWrites)
    RegisterWrites& registerWrites();
    const RegisterWrites& registerWrites() const;
    // Stores, ranges of stores and the record of confirmed stores (library/RegisterStore), copies
    // (library/RegisterCopies) and renames (library/RegisterRenames) into registers
    RegisterStore& registerStore();
    const RegisterStore& registerStore() const;
    void storeInRegister(uint8_t bank, uint8_t program, const std::string& name);
    void storeToOpenedRegister();
    void storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name);
    static std::string slotListText(uint8_t bank, const std::vector<uint8_t>& programs);
    void writePresetFileToRegister(const PCM91PresetDocument& document, const PCMLibraryPreset& destination);
    void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name);
    bool registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const;
    // Offline registers, the slots the device does not hold yet and Send R0/R1 (library/OfflineRegisters)
    OfflineRegisters& offlineRegisters();
    const OfflineRegisters& offlineRegisters() const;
    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const;
    bool canSendOfflineRegisters() const;
    void sendOfflineRegisterBank(uint8_t bank, bool backupFirst);
    bool offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const;
    std::vector<uint8_t> offlineSlotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const;

    // ---- Fades, paced sends, snapshots, native recall, edit history, undo and recovery
    // The pacing, frames, tallies and watchdogs of every scalar transition (transitions/ScalarFades)
    ScalarFadeTiming scalarFadeTiming(int messageCount, double duration) const;
    // The record of undoable changes, for the concerns of this session and their tests.
    EditHistory& editHistory();
    const EditHistory& editHistory() const;
    // Applying recorded states: Undo, Redo, Revert and the recoveries, with the device brought along.
    HistoryRestore& historyRestore();
    const HistoryRestore& historyRestore() const;
    // What Undo and Redo offer now, and the standing offer to put the edited sound back.
    UndoRedoAvailability& undoRedoAvailability();
    const UndoRedoAvailability& undoRedoAvailability() const;
    EditedSoundRecovery& editedSoundRecovery();
    const EditedSoundRecovery& editedSoundRecovery() const;
    // The Creative actions while they own the editor, for the concerns of this session and their tests.
    CreativeActions& creativeActions();
    const CreativeActions& creativeActions() const;
    // Undo and Redo, and the history list's moves (history/EditHistory, history/HistoryRestore)
    void enqueueHistoryStep(bool isUndo);
    void moveToHistoryPosition(int position);
    void undo();
    void redo();
    // The editor's context from a recorded state: baseline, presets, factory base, product, sound.
    void restoreHistoryContext(const EditorHistoryState& state);
    // The offer to put the edited sound back when the device lost it (history/EditedSoundRecovery)
    void restoreEditedSoundToPCM(const PCMStateRecovery& recovery);
    void keepOfflineSound(const UUID& id);
    void keepPCMState(const UUID& id);
    std::optional<NativePresetFileDocument> nativePresetDocumentForRecovery(const PCMStateRecovery& recovery);
    void dismissPCMStateRecovery(const UUID& id);
    void reofferPCMStateRecovery(const PCMStateRecovery& recovery);
    void didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file);
    // Comparison snapshot slots and their set (snapshots/ComparisonSnapshots)
    ComparisonSnapshots& comparisonSnapshots();
    const ComparisonSnapshots& comparisonSnapshots() const;
    bool canCaptureComparisonSnapshot() const;
    void captureComparisonSnapshot(int slot);
    void renameComparisonSnapshot(int slot, const std::string& name);
    void clearComparisonSnapshot(int slot);
    void loadComparisonSnapshotSet(const PCM91SnapshotSet& set);
    // Recalling a snapshot, in the editor or on the device (snapshots/SnapshotRecall)
    SnapshotRecall& snapshotRecall();
    const SnapshotRecall& snapshotRecall() const;
    bool snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const;
    void recallComparisonSnapshot(int slot, double fadeDuration);

    // ---- Creative random (creative/) and route identification (identity/ProductProof)
    // Random Parameters and its wait for the device's state (creative/RandomParameters)
    RandomParameters& randomParameters();
    int runRandomParametersCommand(ParameterRandomizationIntensity intensity, double fadeDuration);
    // Random FX and Wild FX (the Creative actions)
    std::optional<PCMLibraryPreset> startRandomFX(double fadeDuration, std::function<void()> onLoaded = {},
                                                  bool recordsHistory = true, bool defersToStartupDecision = true);
    std::optional<PCMLibraryPreset> startWildFX(double fadeDuration, std::function<void()> onLoaded = {},
                                                bool recordsHistory = true, bool defersToStartupDecision = true);
    // The startup-state question and Creative starts parked behind a loading preset (creative/CreativeStartup)
    void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice);
    const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const;

private:
    void installTransportCallbacks();
    void startRouteObservation();
    void restoreAndObserve(const std::optional<std::filesystem::path>& lastSessionFile, bool observesPersistence);
    void startPublishTrace();
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) const;
    // The adapters that hand the file writer, the user defaults or the random source on.
    friend class EditorSessionLastSessionEditor;
    friend class EditorSessionNativePresetRecallEditor;
    friend class EditorSessionLibraryEditor;
    friend class EditorSessionRegisterStoreEditor;
    friend class EditorSessionCreativeEditor;

    // Constructed first and never replaced: the views subscribe to them.
    EditorMetadataPresentationState metadataPresentation_;
    EditorMetadataDiscoveryPresentationState metadataDiscoveryPresentation_;
    EditorParameterDisplayState parameterDisplayPresentation_;
    EditorSoftRowPresentationState softRowPresentation_;
    EditorDiagnosticPresentationState diagnosticPresentation_;
    EditorSessionEnvironment environment_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<PresetLibraryFolders> folders_;
    std::shared_ptr<std::mt19937_64> random_;
    SessionRandomSource parameterDraws_;
    // Built once the settings above are in place; goes after the transport and the edit state.
    std::unique_ptr<EditorSessionParts> parts_;
    std::shared_ptr<EditorSessionPublishTrace> publishTrace_;
    EditorSessionTimings timings_;
    EditorSessionEditState edit_{*this};
    std::unique_ptr<AnyPCM91Transport> transport_;
};

} // namespace ostrel
