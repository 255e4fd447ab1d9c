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
#include "editor/session/EditorSessionComparisonSnapshotsEditor.h"
#include "editor/session/EditorSessionContext.h"
#include "editor/session/EditorSessionCreativeEditor.h"
#include "editor/session/EditorSessionDeviceSettingsEditor.h"
#include "editor/session/EditorSessionEditState.h"
#include "editor/session/EditorSessionEnvironment.h"
#include "editor/session/EditorSessionIdentityEditor.h"
#include "editor/session/EditorSessionIngressEditor.h"
#include "editor/session/EditorSessionKnownScalarTransitionsEditor.h"
#include "editor/session/EditorSessionLibraryEditor.h"
#include "editor/session/EditorSessionRegisterStoreEditor.h"
#include "editor/session/EditorSessionLiveEditor.h"
#include "editor/session/EditorSessionNativePresetRecallEditor.h"
#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/EditorSessionDocumentsEditor.h"
#include "editor/session/EditorSessionLastSessionEditor.h"
#include "editor/session/EditorSessionOfflineEditor.h"
#include "editor/session/EditorSessionOpeningsEditor.h"
#include "editor/session/EditorSessionPacedScalarSendEditor.h"
#include "editor/session/EditorSessionPresetLoadsEditor.h"
#include "editor/session/EditorSessionRandomParameterFadeEditor.h"
#include "editor/session/EditorSessionProgramSelectionEditor.h"
#include "editor/session/EditorSessionReadingEditor.h"
#include "editor/session/EditorSessionReplyAdoptionEditor.h"
#include "editor/session/EditorSessionStartupReadEditor.h"
#include "editor/session/EditorSessionRestoreEditor.h"
#include "editor/session/EditorSessionSavedRecordEditor.h"
#include "editor/session/EditorSessionScalarFadesEditor.h"
#include "editor/session/ScalarDifferences.h"
#include "editor/session/EditorSessionSnapshotRecallEditor.h"
#include "editor/session/EditorSessionMetadataEditor.h"
#include "editor/session/EditorSessionMetadataPassEditor.h"
#include "editor/session/EditorSessionParameterDisplayEditor.h"
#include "editor/session/EditorSessionTimings.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/EditorSoftRowPresentationState.h"
#include "editor/session/PersistedEditorSession.h"
#include "editor/session/PlaceholderParameters.h"
#include "editor/session/RouteUnavailableReason.h"
#include "editor/session/SessionEventLog.h"
#include "editor/session/SupersedePresetOperationsOptions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/LoadedPresetRevert.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryReplies.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterRenames.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DiscoveryStages.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/metadata/ParameterCardTexts.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/SelectedEndpoints.h"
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

class DeviceMap;
class PresetLibraryFolders;
struct PCM91PresetDocument;
class UserDefaults;

// The editing session of the application window or of one plug-in instance: the transport, the
// edited effect, the Library, the snapshots, the history and the bookkeeping of every request to
// the device. Main thread only. It composes the concerns (reading/, metadata/, library/, live/,
// snapshots/, history/, creative/, files/, identity/), each a class with its own state reached through
// an accessor here, and arbitrates between them: which operation may start, which supersedes which,
// start-up and teardown. Its public commands forward to the concern that runs them. Created in two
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

    EditorSession(ConstructionKey, EditorSessionEnvironment environment,
                  std::shared_ptr<PCM91TransportProtocol> transport);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // The five slices of state that only some views observe.
    EditorMetadataPresentationState& metadataPresentation() { return metadataPresentation_; }
    const EditorMetadataPresentationState& metadataPresentation() const { return metadataPresentation_; }
    EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation() { return metadataDiscoveryPresentation_; }
    const EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation() const
    {
        return metadataDiscoveryPresentation_;
    }
    EditorParameterDisplayState& parameterDisplayPresentation() { return parameterDisplayPresentation_; }
    const EditorParameterDisplayState& parameterDisplayPresentation() const { return parameterDisplayPresentation_; }
    EditorSoftRowPresentationState& softRowPresentation() { return softRowPresentation_; }
    const EditorSoftRowPresentationState& softRowPresentation() const { return softRowPresentation_; }
    EditorDiagnosticPresentationState& diagnosticPresentation() { return diagnosticPresentation_; }
    const EditorDiagnosticPresentationState& diagnosticPresentation() const { return diagnosticPresentation_; }

private:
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
    // The concerns see the session only through this.
    EditorSessionContext context_{*this};
    SessionEventLog eventLog_{context_, [this] { diagnosticPresentation_.raiseRevision(); },
                              [this] { sendWillChange(); }};
    EditorSessionRestoreEditor restoreEditor_{*this};
    EditHistory history_{context_, [this](bool isUndo) { restore_.applyStep(isUndo); }};
    HistoryRestore restore_{context_, restoreEditor_, history_};
    EditedSoundRecovery recovery_{*this, context_, restoreEditor_, history_, restore_};
    LoadedPresetRevert revert_{context_, restoreEditor_, restore_};
    // Undo and Redo wait while a Creative action or a transition holds the device.
    UndoRedoAvailability undoRedo_{*this, history_,
                                   [this] { return creative_.holdsUndo() || hasPendingHardwareSynchronization(); }};
    EditorSessionLastSessionEditor lastSessionEditor_{*this};
    LastSessionFile lastSession_{context_, lastSessionEditor_, environment_.paths.lastSessionFile()};
    EditorSessionDocumentsEditor documentsEditor_{*this};
    SessionDocuments documents_{context_, documentsEditor_};
    EditorSessionOpeningsEditor openingsEditor_{*this};
    SoundOpenings openings_{context_, openingsEditor_};
    EditorSessionOfflineEditor offlineEditor_{*this};
    OfflineMode offline_{context_, offlineEditor_, *this};
    EditorSessionDeviceSettingsEditor settingsEditor_{*this};
    DeviceSettings settings_{context_, settingsEditor_, *this};
    EditorSessionSavedRecordEditor savedRecordEditor_{*this};
    SavedSessionRecord savedRecord_{context_, savedRecordEditor_, offline_, settings_, *this};
    EditorSessionCreativeEditor creativeEditor_{*this};
    CreativeActions creative_{context_, creativeEditor_, *this};
    CreativeStartup creativeStartup_{context_, creativeEditor_, creative_};
    RandomParameters randomParameters_{context_, creativeEditor_, creative_};
    CreativeProductProbe creativeProbe_{context_, creativeEditor_, creative_, mainQueue(), deviceRequestSend()};
    EditorSessionLiveEditor liveEditor_{*this};
    LiveEdits live_{context_, liveEditor_};
    SoundEdits soundEdits_{context_, liveEditor_, live_};
    SoundUploads uploads_{context_, liveEditor_};
    EditorSessionComparisonSnapshotsEditor comparisonSnapshotsEditor_{*this};
    ComparisonSnapshots comparisonSnapshots_{context_, comparisonSnapshotsEditor_, *this};
    EditorSessionScalarFadesEditor scalarFadesEditor_{*this};
    ScalarFades fades_{context_, scalarFadesEditor_};
    EditorSessionPacedScalarSendEditor pacedSendEditor_{*this};
    PacedScalarSend pacedSend_{context_, pacedSendEditor_, fades_};
    EditorSessionSnapshotRecallEditor snapshotRecallEditor_{*this};
    SnapshotRecall snapshotRecall_{context_, snapshotRecallEditor_, comparisonSnapshots_, fades_};
    EditorSessionRandomParameterFadeEditor randomFadeEditor_{*this};
    RandomParameterFade randomFade_{context_, randomFadeEditor_, fades_};
    EditorSessionKnownScalarTransitionsEditor knownScalarEditor_{*this};
    KnownScalarTransitions knownScalar_{context_, knownScalarEditor_, fades_};
    EditorSessionNativePresetRecallEditor nativeRecallEditor_{*this};
    NativePresetRecall nativeRecall_{context_, nativeRecallEditor_, knownScalar_};
    EditorSessionMetadataPassEditor metadataPassEditor_{*this};
    EditorSessionMetadataEditor metadataEditor_{*this};
    DeviceMapMetadata deviceMapMetadata_{context_, metadataEditor_};
    OfflineValueTexts valueTexts_{context_, deviceMapMetadata_};
    MetadataDiscovery discovery_{context_,
                                 metadataPassEditor_,
                                 {catalog_, quarantine_, softRows_, customNames_, softRowDisplays_, specifications_}};
    MetadataContext metadataContext_{context_, metadataPassEditor_, discovery_};
    MetadataCatalog catalog_{context_, metadataPassEditor_};
    SoftRowAssignmentReads softRows_{context_, metadataPassEditor_, mainQueue(), customNames_};
    CustomControlNameReads customNames_{context_, metadataPassEditor_, mainQueue(), softRows_};
    ParameterSpecificationReads specifications_{
        context_, metadataPassEditor_, mainQueue(), {catalog_, discovery_, metadataContext_, displayTexts_}};
    MetadataWireSends wireSends_{context_, deviceRequestSend(), [this] { quarantine_.retiredSendConfirmed(); }};
    SoftRowDisplayReads softRowDisplays_{context_, metadataPassEditor_, mainQueue()};
    MetadataReplyQuarantine quarantine_{context_, metadataPassEditor_, wireSends_, {softRows_, displays_}};
    SoftRowMetadataCache softRowCache_;
    ParameterDisplayTexts displayTexts_{context_, [this] { parameterDisplayPresentation_.raiseRevision(); }};
    EditorSessionParameterDisplayEditor displayEditor_{*this};
    ParameterDisplayReads displays_{context_, displayEditor_, mainQueue(), {displayTexts_, catalog_, softRowDisplays_}};
    DisplayRefresh displayRefresh_{context_, displayEditor_, displays_};
    ParameterCardTexts cardTexts_{context_, displayEditor_, valueTexts_, displayTexts_, displayRefresh_};
    DiscoveryStages stages_{
        context_,
        metadataPassEditor_,
        {discovery_, metadataContext_, catalog_, specifications_, softRowDisplays_, displayTexts_, displayRefresh_}};
    MetadataReplies metadataReplies_{context_,
                                     metadataPassEditor_,
                                     {discovery_, metadataContext_, catalog_, quarantine_, specifications_,
                                      customNames_, softRowDisplays_, displays_, displayTexts_, softRows_,
                                      displayRefresh_}};
    MetadataRefusals metadataRefusals_{context_,
                                       metadataPassEditor_,
                                       {metadataContext_, catalog_, quarantine_, metadataReplies_, specifications_,
                                        softRows_, customNames_, softRowDisplays_, displays_, displayTexts_}};
    MetadataReplyLane replyLane_{context_, metadataPassEditor_, discovery_, quarantine_, wireSends_, displays_};
    MetadataResets metadataResets_{context_,
                                   metadataEditor_,
                                   {discovery_, metadataContext_, catalog_, quarantine_, softRows_, customNames_,
                                    specifications_, softRowDisplays_, displayTexts_, displays_, displayRefresh_,
                                    deviceMapMetadata_}};
    EditorSessionLibraryEditor libraryEditor_{*this};
    LibraryScans libraryScans_{context_, libraryEditor_, mainQueue(), *this};
    RegisterBankReads registerBanks_{context_, libraryEditor_, *this};
    RegisterWrites registerWrites_{context_, libraryEditor_};
    EditorSessionRegisterStoreEditor registerStoreEditor_{*this};
    RegisterStore registerStore_{context_, registerStoreEditor_, registerWrites_, *this};
    RegisterCopies registerCopies_{context_, registerStoreEditor_, registerWrites_, registerStore_};
    RegisterRenames registerRenames_{context_, registerStoreEditor_, registerWrites_};
    RegisterBankCache registerBankCache_{context_, registerStoreEditor_, libraryScans_, registerBanks_, registerStore_, *this};
    EditorSessionReadingEditor readingEditor_{*this};
    VerboseMode verbose_{context_, readingEditor_};
    CurrentEditBufferReads reads_{context_, readingEditor_, mainQueue(), deviceRequestSend()};
    ReadQuiescence quiescence_{context_, readingEditor_, reads_};
    PresetLoadGenerations generations_{quiescence_};
    EditorSessionStartupReadEditor startupReadEditor_{*this};
    StartupRead startupRead_{context_, startupReadEditor_, reads_, quiescence_};
    CurrentEditBufferReplies replies_{context_, readingEditor_, reads_};
    MetadataReplyHolds holds_{context_, readingEditor_};
    EditorSessionProgramSelectionEditor programSelectionEditor_{*this};
    ProgramSelection programSelection_{context_, programSelectionEditor_};
    EditorSessionIngressEditor ingressEditor_{*this};
    ArrivalCorrelation arrivalCorrelation_{context_, ingressEditor_, reads_, programSelection_};
    SysExIngress ingress_{context_, ingressEditor_};
    MessageDispatch dispatch_{context_, ingressEditor_, ingress_};
    EditorSessionPresetLoadsEditor presetLoadsEditor_{*this};
    QuietReadOwners quietReadOwners_{context_,         presetLoadsEditor_, reads_,   quiescence_, generations_,
                                     programSelection_, startupRead_,       ingress_};
    ActionStateReads actionStateReads_{context_,     creativeEditor_,   reads_,       quiescence_,
                                       generations_, programSelection_, startupRead_, ingress_};
    DevicePresetLoads devicePresetLoads_{context_,     presetLoadsEditor_, reads_,       quiescence_,
                                         generations_, programSelection_,  startupRead_, ingress_};
    SingleEffectDumpGate singleEffectDumpGate_{
        context_, ingressEditor_, {reads_, quiescence_, generations_, programSelection_, quietReadOwners_, ingress_}};
    FailureReplies failureReplies_{
        context_, ingressEditor_, {reads_, quiescence_, generations_, programSelection_, holds_, devicePresetLoads_}};
    RejectedReplies rejectedReplies_{
        context_, ingressEditor_, {reads_, generations_, ingress_, quietReadOwners_, devicePresetLoads_}};
    ManualRead manualRead_{context_,          presetLoadsEditor_, reads_,  quiescence_,
                           programSelection_, startupRead_,       replies_};
    EditorSessionIdentityEditor identityEditor_{*this};
    SoundIdentity identity_{context_, identityEditor_, *this};
    FactoryOrigin factoryOrigin_{context_, identity_, *this};
    ProductProof proof_{context_, identityEditor_};
    EditorSessionReplyAdoptionEditor replyAdoptionEditor_{*this};
    ReplyBaseline replyBaseline_{context_, replyAdoptionEditor_, startupRead_, replies_};
    CurrentEditBufferAdoption adoption_{
        context_,
        replyAdoptionEditor_,
        {replies_, reads_, startupRead_, generations_, programSelection_, ingress_, replyBaseline_}};
    RegisterNameProbes nameProbes_{context_, libraryEditor_, mainQueue(), libraryScans_};
    LibraryPresetLoads presetLoads_{context_, libraryEditor_, nameProbes_};
    LibraryReplies libraryReplies_{libraryScans_, nameProbes_, registerBankCache_};
    OfflineRegisters offlineRegisters_{context_, libraryEditor_, registerWrites_, *this};
    NativePresetFiles nativePresets_{context_, [this] { return nativePresetsFolder(); }, *this};
    std::shared_ptr<EditorSessionPublishTrace> publishTrace_;
    EditorSessionTimings timings_;
    EditorSessionEditState edit_{*this};
    std::unique_ptr<AnyPCM91Transport> transport_;

public:

    MainQueue& mainQueue() const { return *environment_.mainQueue; }
    const EditorSessionEnvironment& environment() const { return environment_; }
    // The route to the device: its endpoints and their verification, every send and arrival.
    AnyPCM91Transport& transport() const { return *transport_; }
    // The request lanes' timing settings; tests set them per session.
    EditorSessionTimings& timings() { return timings_; }
    const EditorSessionTimings& timings() const { return timings_; }
    std::shared_ptr<const DeviceMap> deviceMap() const;
    UUID makeToken();
    // Runs `work` on a later turn of the main queue, while the session still exists.
    void asyncOnMain(std::function<void(EditorSession&)> work);

    // ---- Construction and start-up (EditorSession.cpp)
    // The transport's connection history is logged from now on.
    void startConnectionHistoryLogging() { eventLog_.followConnectionHistory(*transport_); }
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const;

    // ---- Event log: the log views' lines and the run's diagnostic log file (SessionEventLog)
    SessionEventLog& eventLog() { return eventLog_; }
    const SessionEventLog& eventLog() const { return eventLog_; }
    void log(const std::string& message) { eventLog_.log(message); }
    void replaceEventLog(const std::vector<std::string>& lines) { eventLog_.replace(lines); }
    const std::vector<std::string>& eventLogBuffer() const { return eventLog_.lines(); }
    const std::shared_ptr<DiagnosticLogFile>& diagnosticLogFile() const { return eventLog_.file(); }

    // ---- Published state and its change-only accessors (EditorSessionEditState.cpp)
    const std::optional<PCMEffect>& effect() const { return edit_.effectStorage.get(); }
    void setEffect(std::optional<PCMEffect> effect);
    PCMProductID sourceProduct() const { return edit_.sourceProduct; }
    // Published on every call. The adopted product is published only when it differs, and then
    // the metadata read for the other product is reset.
    void setSourceProduct(PCMProductID product) { edit_.sourceProduct = product; }
    void adoptSourceProduct(PCMProductID product)
    {
        if (edit_.sourceProduct.setIfChanged(product))
            metadataResets_.sourceProductChanged();
    }
    // The settings under Device (files/DeviceSettings)
    int deviceID() const { return settings_.deviceID(); }
    void setDeviceID(int deviceID) { settings_.setDeviceID(deviceID); }
    int midiChannel() const { return settings_.midiChannel(); }
    int adjustFeedbackCC() const { return settings_.adjustFeedbackCC(); }
    bool onlineEditing() const { return settings_.onlineEditing(); }
    bool followHardwareChanges() const { return settings_.followHardwareChanges(); }
    bool isDirty() const { return edit_.isDirtyStorage; }
    void setIsDirty(bool dirty);
    const std::optional<PCMEffect>& savedModifiedEffect() const { return edit_.savedModifiedEffectStorage.get(); }
    void setSavedModifiedEffect(std::optional<PCMEffect> effect);
    const std::optional<std::string>& errorText() const { return edit_.errorText.get(); }
    // Every new text is logged as "Error shown: " and the text.
    void setErrorText(std::optional<std::string> text);
    bool isReadingCurrentBuffer() const { return edit_.isReadingCurrentBuffer; }
    void setIsReadingCurrentBuffer(bool reading) { edit_.isReadingCurrentBuffer.setIfChanged(reading); }
    const std::optional<std::string>& readStatus() const { return edit_.readStatus.get(); }
    void setReadStatus(std::optional<std::string> status) { edit_.readStatus = std::move(status); }
    bool restoredLastSession() const { return savedRecord_.restoredLastSession(); }
    // What an observer of the edited sound, the error alert or the status line subscribes to.
    const Published<std::optional<PCMEffect>>& publishedEffect() const { return edit_.effectStorage; }
    const Published<std::optional<std::string>>& publishedErrorText() const { return edit_.errorText; }
    const Published<std::optional<std::string>>& publishedReadStatus() const { return edit_.readStatus; }
    bool isCreativeRandomBusy() const { return creative_.isBusy(); }
    const std::optional<int>& activeComparisonSnapshotSlot() const { return comparisonSnapshots_.active(); }
    void setActiveComparisonSnapshotSlot(std::optional<int> slot) { comparisonSnapshots_.setActiveSlot(slot); }
    const std::optional<std::string>& undoUnavailableReason() const { return undoRedo_.undoUnavailableReason(); }

    // ---- Where the edited sound came from (identity/SoundIdentity) and the edit gates
    //      (EditorSessionEditGates.cpp)
    SoundIdentity& soundIdentity() { return identity_; }
    const SoundIdentity& soundIdentity() const { return identity_; }
    // The factory preset a received sound was found to modify (identity/FactoryOrigin)
    FactoryOrigin& factoryOrigin() { return factoryOrigin_; }
    const FactoryOrigin& factoryOrigin() const { return factoryOrigin_; }
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const { return identity_.loadedLibraryPreset(); }
    void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset)
    {
        identity_.setLoadedLibraryPreset(std::move(preset));
    }
    const std::optional<uint8_t>& activeFactoryBaseBank() const { return identity_.activeFactoryBaseBank(); }
    const std::optional<uint8_t>& activeFactoryBaseProgram() const { return identity_.activeFactoryBaseProgram(); }
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset)
    {
        identity_.updateActiveFactoryBase(preset);
    }
    std::optional<PCMLibraryPreset> activeFactoryBasePreset() const { return identity_.activeFactoryBasePreset(); }
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const
    {
        return identity_.currentSoundPresetLocation();
    }
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const
    {
        return identity_.restorablePresetLocation(state);
    }
    std::pair<std::optional<PCMLibraryPreset>, bool> snapshotProvenancePreset() const
    {
        return identity_.snapshotProvenancePreset();
    }
    std::optional<PCMLibraryPreset> settledDevicePreset() const { return identity_.settledDevicePreset(); }
    std::optional<PCMLibraryPreset> validatedNameInferredSnapshotPreset() const
    {
        return identity_.validatedNameInferredSnapshotPreset();
    }
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
    {
        identity_.setConfirmedRegisterSnapshotPreset(preset);
    }
    bool presetSelectionIsUnsettled() const;
    bool hasPendingHardwareSynchronization() const;
    bool canEditParameters();
    bool canStartOperation(const std::string& operation);

    // ---- Parameter metadata (EditorSessionMetadata.cpp)
    const std::vector<EditorParameterMetadata>& editorMetadata() const { return metadataPresentation_.editorMetadata; }
    void setEditorMetadata(std::vector<EditorParameterMetadata> metadata);
    double metadataProgress() const { return metadataDiscoveryPresentation_.progress; }
    void setMetadataProgress(double progress) { metadataDiscoveryPresentation_.progress.setIfChanged(progress); }
    const std::string& metadataStatus() const { return metadataDiscoveryPresentation_.status.get(); }
    void publishMetadataDiscoveryStatus(const std::string& status);
    const SoftRowCatalogState& softRowCatalogState() const { return softRowPresentation_.catalogState.get(); }
    void setSoftRowCatalogState(SoftRowCatalogState state) { softRowPresentation_.catalogState.setIfChanged(state); }
    void publishSoftRowDescriptors(const std::map<uint8_t, std::string>& descriptors);
    void clearSoftRowMetadataCaches() { softRowCache_.clear(); }
    std::optional<DeviceMapPreset> loadedFactoryPresetForCurrentAlgorithm() const
    {
        return deviceMapMetadata_.loadedFactoryPreset();
    }

    // ---- SysEx arrival and decoding (reading/SysExIngress); the request state at arrival
    //      (reading/ArrivalCorrelation); where each decoded message goes (reading/MessageDispatch)
    SysExIngress& sysExIngress() { return ingress_; }
    const SysExIngress& sysExIngress() const { return ingress_; }
    MessageDispatch& messageDispatch() { return dispatch_; }
    void handleSysExArrival(const std::vector<uint8_t>& bytes) { ingress_.arrived(bytes); }
    ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>& bytes)
    {
        return arrivalCorrelation_.at(bytes);
    }

    // ---- The Current Edit Buffer reads (reading/CurrentEditBufferReads) and the supersession of
    // preset loads and reads (EditorSessionReading.cpp)
    CurrentEditBufferReads& currentEditBufferReads() { return reads_; }
    const CurrentEditBufferReads& currentEditBufferReads() const { return reads_; }
    // What a Current Edit Buffer reply answers, and the sound Read PCM compares it with
    // (reading/CurrentEditBufferReplies)
    CurrentEditBufferReplies& currentEditBufferReplies() { return replies_; }
    const CurrentEditBufferReplies& currentEditBufferReplies() const { return replies_; }
    void supersedePresetOperations(SupersedePresetOperationsOptions options);
    // Starts a new preset-load generation and ends the read and the Library load in flight.
    void endPresetLoadsAndReads();
    // No Library preset waits for a buffer any more; its completion is dropped uncalled.
    void dropPendingLibraryLoad();
    // The Library preset load ends: its token retired too.
    void closeLibraryPresetLoadLane();
    // Unsolicited Single Effect Dumps are ignored for a drain interval from now.
    void extendUnsolicitedSingleEffectWindow();
    // Metadata requests and a Library scan give way to a reply-heavy read.
    void pauseCompetingRequestsForRead();

    // ---- Verbose display mode around reads (reading/VerboseMode); the route checks
    // (reading/SelectedEndpoints)
    void beginVerboseSuppression(const UUID& owner, const VerboseSuppressionRoute& route,
                                 VerboseSuppressionCompletion completion)
    {
        verbose_.suppress(owner, route, std::move(completion));
    }
    void releaseVerboseSuppression(const std::optional<UUID>& owner, const std::optional<UUID>& current)
    {
        verbose_.release(owner, current);
    }
    SelectedEndpoints selectedEndpoints() const
    {
        return {transport_->selectedSourceID(), transport_->selectedDestinationID()};
    }
    bool messageMatchesRoute(PCMProductID product, uint8_t deviceID, const VerboseSuppressionRoute& route) const
    {
        return selectedEndpoints().mayAnswer(route, product, deviceID);
    }
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const { return selectedEndpoints().carry(route); }
    bool activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const
    {
        return selectedEndpoints().carryAny(routes);
    }

    // ---- The Current Edit Buffer reply: what it answers (reading/CurrentEditBufferReplies), how the
    // session adopts it (reading/CurrentEditBufferAdoption) and the baseline it sets (reading/ReplyBaseline)
    CurrentEditBufferAdoption& currentEditBufferAdoption() { return adoption_; }

    // ---- Route readiness, connection loss and the startup read (reading/StartupRead); the rest of a
    //      route change and the edit kept for the next read (EditorSessionStartupRead.cpp)
    StartupRead& startupRead() { return startupRead_; }
    const StartupRead& startupRead() const { return startupRead_; }
    void handleRouteReadinessChange() { startupRead_.readinessChanged(); }
    // The start-up routing coordinator's observer: each transport change re-checks readiness.
    void startRouteReadinessObservation() { startupRead_.observeReadiness(); }
    bool observesRouteReadiness() const { return startupRead_.observesReadiness(); }
    void handleRouteChange();
    void handOffProductProofToSelectedRoute();
    bool retireStartupRead(const std::string& reason, bool keepsAutomaticReadStarted, bool showsStatus)
    {
        return startupRead_.retire(reason, keepsAutomaticReadStarted, showsStatus);
    }
    // The edited sound with its baseline and where it came from; none without both.
    std::optional<KeptEdit> editToKeep() const;

    // ---- Reads that wait for a quiet input (reading/ReadQuiescence) and what their owners say about
    // them
    ReadQuiescence& readQuiescence() { return quiescence_; }
    const ReadQuiescence& readQuiescence() const { return quiescence_; }
    // What the owners of a waiting read say (reading/QuietReadOwners).
    QuietReadOwners& quietReadOwners() { return quietReadOwners_; }
    const QuietReadOwners& quietReadOwners() const { return quietReadOwners_; }
    // The reads the Creative actions ask for and drop (reading/ActionStateReads).
    ActionStateReads& actionStateReads() { return actionStateReads_; }

    // ---- Preset loads into the device and the reads of a loaded preset (reading/DevicePresetLoads),
    //      and the generations that name them (reading/PresetLoadGenerations)
    DevicePresetLoads& devicePresetLoads() { return devicePresetLoads_; }
    const DevicePresetLoads& devicePresetLoads() const { return devicePresetLoads_; }
    PresetLoadGenerations& presetLoadGenerations() { return generations_; }
    const PresetLoadGenerations& presetLoadGenerations() const { return generations_; }

    // ---- Follow PCM, front-panel program changes and the editor's own Program Changes
    //      (reading/ProgramSelection); Read PCM (reading/ManualRead)
    ProgramSelection& programSelection() { return programSelection_; }
    const ProgramSelection& programSelection() const { return programSelection_; }
    std::optional<uint8_t> wireBankForProgramChange(uint8_t logicalBank, uint8_t program, const std::string& label)
    {
        return programSelection_.wireBank(logicalBank, program, label);
    }
    void sendProgramSelection(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion)
    {
        programSelection_.send(bank, program, channel, std::move(completion));
    }
    void readPCM() { manualRead_.read(); }

    // ---- Messages the device sends back broken, refused or for other lanes
    //      (reading/RejectedReplies, reading/FailureReplies; what the metadata passes make
    //      of them: metadata/MetadataRefusals; the metadata replies: metadata/MetadataReplies; the
    //      Library's replies: library/LibraryReplies)
    MetadataRefusals& metadataRefusals() { return metadataRefusals_; }
    // The metadata pass was started for the edited effect's algorithm (both absent counts).
    MetadataReplies& metadataReplies() { return metadataReplies_; }

    // ---- Route product identity (identity/ProductProof); what a proven VOR 91 changes in the live
    //      metadata (metadata/MetadataResets)
    ProductProof& productProof() { return proof_; }
    const ProductProof& productProof() const { return proof_; }
    PCMProductID wireProduct() const { return proof_.wireProduct(); }
    std::optional<PCMSysExHeader> productProofHeader(std::span<const uint8_t> bytes)
    {
        return proof_.proofHeader(bytes);
    }
    void recordProductProof(PCMProductID product) { proof_.record(product); }

    // ---- The edited sound against the one it was loaded as (identity/SoundIdentity)
    // Marks the sound modified or not; a modified sound is no longer its comparison snapshot.
    void refreshDirtyState() { identity_.refreshDirtyState(); }

    // ---- What the reading lanes need of live edits, metadata discovery, the Library, snapshots and
    //      Creative random (defined in those concerns' files)
    // Edits go to the device as they happen: online editing, not Offline, no sound waiting for Send.
    bool isLiveEditingEnabled() const
    {
        return onlineEditing() && !offline_.soundAwaitsSend() && !offline_.isOn();
    }
    void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
    {
        live_.writeParameter(type, offset, value);
    }
    void applyControlValueFromPCM(uint8_t controlID, uint8_t value) { soundEdits_.applyControlValue(controlID, value); }
    bool consumeAdjustEcho(uint8_t value) { return live_.consumeAdjustEcho(value); }
    void refreshParameterMetadata(std::function<void(bool liveMetadata)> completion = {})
    {
        discovery_.refresh(std::move(completion));
    }
    std::optional<LiveParameterMetadataContext> metadataContextForReply(PCMProductID product, uint8_t deviceID) const
    {
        return metadataContext_.forReply(product, deviceID);
    }
    bool metadataContextIsCurrent(const LiveParameterMetadataContext& context) const
    {
        return metadataContext_.isCurrent(context);
    }
    void applyEchoedParameterValue(const PCMParameterValueMessage& message)
    {
        soundEdits_.applyEchoedValue(message.type, message.offset, message.value);
    }
    void acceptEffectBankDump(const PCMEffectBankDump& dump, bool fromDevice, const std::optional<UUID>& tokenAtArrival)
    {
        registerBankCache_.acceptEffectBankDump(dump, fromDevice, tokenAtArrival);
    }
    // Requests the device refuses with a Failure that names no request go only once no metadata or
    // display request can still be answered: a running discovery stops for them and resumes after
    // them (metadata/MetadataReplyLane); they wait for the quiet lane (reading/MetadataReplyHolds).
    MetadataReplyLane& metadataReplyLane() { return replyLane_; }
    const MetadataReplyLane& metadataReplyLane() const { return replyLane_; }
    MetadataReplyHolds& metadataReplyHolds() { return holds_; }
    const MetadataReplyHolds& metadataReplyHolds() const { return holds_; }
    // A display retry must not go while a register request waits for its answer.
    bool unkeyedRequestOwnsTheWire() const { return registerWrites_.isWriting() || registerBanks_.isRequesting(); }
    bool cancelKnownScalarTransition() { return knownScalar_.cancel(); }
    bool canRestoreExactly(const EditorHistoryState& state) const { return creative_.canRestoreExactly(state); }

    // ---- Register banks received (library/RegisterBankCache)
    RegisterBankCache& registerBankCache() { return registerBankCache_; }
    const RegisterBankCache& registerBankCache() const { return registerBankCache_; }
    void writeRegisterBankCache(const PCM91SnapshotBank& bank, TimePoint dumpedAt)
    {
        registerBankCache_.writeRegisterBankCache(bank, dumpedAt);
    }
    void restoreRegisterBankCache() { registerBankCache_.restoreRegisterBankCache(); }
    void installRegisterBankInLibrary(uint8_t logicalBank, std::span<const PCMEffect> effects)
    {
        registerBankCache_.installRegisterBankInLibrary(logicalBank, effects);
    }
    std::string lastMIDIDumpText() const { return registerBankCache_.lastMIDIDumpText(); }

    // ---- The selected route's proof (identity/ProductProof)
    std::optional<std::string> selectedRouteKey() const { return proof_.selectedRouteKey(); }
    bool isLivePCM91Proven() const { return proof_.isVOR91Proven(); }

    // ---- The session file and the saved record (files/LastSessionFile, files/SavedSessionRecord)
    // The editing session as the session file and the plug-in's state keep it.
    PersistedEditorSession persistedSession(TimePoint savedAt) const { return savedRecord_.build(savedAt); }
    void writeLastSessionNow() { lastSession_.writeNow(); }
    // Applies a decoded record of version 1 or 2; returns false, changing nothing, for another.
    // Throws DocumentError when the bytes are not a complete record.
    bool applyRestoredSession(std::span<const uint8_t> bytes) { return lastSession_.applyRestored(bytes); }
    void resetEditHistory(bool supersedingPresetOperations);

    // ---- Publish trace (EditorSessionPublishTraceAttachment.cpp): none unless the developer setting asks
    void startPublishTrace();
    const std::shared_ptr<EditorSessionPublishTrace>& publishTrace() const { return publishTrace_; }

    // ---- Presentation's reads
    const PresetLibraryFolders& libraryFolders() const { return *folders_; }

    // ---- Live writes, controls, patches, custom-control names and uploads (EditorSessionLive*.cpp)
    // The live lanes; the session's edits go through them.
    LiveEdits& liveEdits() { return live_; }
    const LiveEdits& liveEdits() const { return live_; }

    // Parameter edits and their live writes (live/SoundEdits)
    void setType1Value(int offset, const PCMParameterValue& value)
    {
        soundEdits_.setParameter(PCMParameterType::patchable, offset, value);
    }
    void setType2Value(int offset, const PCMParameterValue& value)
    {
        soundEdits_.setParameter(PCMParameterType::nonPatchable, offset, value);
    }
    // The value that may be written (clamped or snapped), or none when the write is refused.
    std::optional<PCMParameterValue> validateScalarWrite(PCMParameterType type, int offset,
                                                         const PCMParameterValue& value)
    {
        return live_.writableValue(type, offset, value);
    }
    bool parameterDiffersFromBaseline(PCMParameterType type, int offset) const
    {
        return soundEdits_.parameterDiffersFromBaseline(type, offset);
    }
    bool canRevertParameterToBaseline(PCMParameterType type, int offset) const
    {
        return soundEdits_.canRevertParameterToBaseline(type, offset);
    }
    void revertParameterToBaseline(PCMParameterType type, int offset)
    {
        soundEdits_.revertParameterToBaseline(type, offset);
    }

    // Expert drags (live/SoundEdits)
    std::optional<UUID> beginExpertParameterGesture(PCMParameterType type, int offset)
    {
        return soundEdits_.beginDrag(type, offset);
    }
    void previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value, const UUID& gesture)
    {
        soundEdits_.previewDrag(type, offset, value, gesture);
    }
    void commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                   const UUID& gesture)
    {
        soundEdits_.commitDrag(type, offset, value, gesture);
    }
    void endExpertParameterGesture(const UUID& gesture, bool commit) { soundEdits_.endDrag(gesture, commit); }

    // Whole-buffer uploads, Send to PCM and the output test (live/SoundUploads)
    void sendToPCM() { uploads_.sendToDevice(); }
    bool sendCurrentEditBufferForRoute(const PCMEffect& effect, const std::string& label,
                                       std::function<void(bool anySent)> completion = {})
    {
        return uploads_.sendEditBufferForRoute(effect, label, std::move(completion));
    }
    void sendMIDIOutputTest() { uploads_.sendOutputTest(); }

    // Load in PCM (reading/DevicePresetLoads)
    void loadPresetInPCM(const PCMLibraryPreset& preset) { devicePresetLoads_.loadInDevice(preset); }

    // ADJUST and custom control values and texts (live/SoundEdits); control index 0-3 names a custom
    // control, 4 ADJUST.
    void setControlValue(int index, uint8_t value) { soundEdits_.setControlValue(index, value); }
    void sendControlValueLive(int index, uint8_t value) { soundEdits_.sendControlValue(index, value); }
    bool controlDiffersFromBaseline(int index) const { return soundEdits_.controlDiffersFromBaseline(index); }
    void setControlText(int index, std::string PCMCustomControl::*field, const std::string& text)
    {
        soundEdits_.setControlText(index, field, text);
    }

    // Patch edits (live/SoundEdits)
    void editPatch(int index, std::optional<UUID> gestureID, const std::function<void(PCMPatch&)>& mutation)
    {
        soundEdits_.editPatch(index, gestureID, mutation);
    }

    // Where the edited sound comes from (identity/SoundIdentity); the algorithm's name (metadata/DeviceMapMetadata),
    // the preset name (live/SoundEdits), a register's preset file and a bank's dump date
    // (library/RegisterBankCache); the Controls Mix lock
    // (creative/CreativeActions), display texts (metadata/ParameterCardTexts) and Soft Row entries
    // (metadata/SoftRowMetadataCache)
    std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset() const
    {
        return identity_.confirmedLoadedRegisterPreset();
    }
    bool isEditingRegisterPreset() const { return identity_.isEditingRegisterPreset(); }
    PCM91PresetModificationState presetModificationState() const { return identity_.presetModificationState(); }
    std::string algorithmName() const { return deviceMapMetadata_.algorithmName(); }
    void setPresetName(const std::string& text) { soundEdits_.setPresetName(text); }
    std::optional<PresetFileDocument> registerPresetFileDocument(uint8_t bank, uint8_t program)
    {
        return registerBankCache_.presetFileDocument(bank, program);
    }
    // `formatDate` is the caller's date style.
    std::string registerBankDumpDateText(uint8_t bank, const std::function<std::string(TimePoint)>& formatDate) const
    {
        return registerBankCache_.bankDateText(bank, formatDate);
    }
    void setControlsMixRandomizationLocked(bool locked) { creative_.lockControlsMix(locked); }
    std::optional<EditorParameterMetadata> mappedSoftRowMetadata(const std::string& name)
    {
        return softRowCache_.mappedEntry(name, editorMetadata());
    }
    std::optional<EditorParameterMetadata> softRowMetadata(uint8_t number, const std::optional<std::string>& name)
    {
        return softRowCache_.entryAt(
            number, effect(),
            [&] {
                return name ? name : deviceMapMetadata_.softRowName(number, softRowPresentation_.descriptors.get());
            },
            editorMetadata());
    }
    const std::vector<PCMSoftRowDescriptor>& softRowCatalog() const { return softRowPresentation_.catalog.get(); }
    // The text a parameter card shows for a value; a missing text may ask the device for it.
    std::string parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value)
    {
        return cardTexts_.text(key, value);
    }
    std::optional<std::string> deviceDisplayText(PCMParameterType type, int offset,
                                                 const PCMParameterValue& value) const
    {
        return cardTexts_.knownText(type, offset, value);
    }

    // ---- File commands, offline mode, native and offline presets, backups and dump import (files/)
    // Offline mode (files/OfflineMode)
    bool offlineMode() const { return offline_.isOn(); }
    void setOfflineMode(bool on) { on ? offline_.switchOn() : offline_.switchOff(); }
    // Offline mode and the offline sound, for the concerns that give the editor a new sound.
    OfflineMode& offline() { return offline_; }
    const OfflineMode& offline() const { return offline_; }
    static std::map<uint8_t, PCM91SnapshotBank>
    makeOfflineRegisterBanks(const std::map<uint8_t, PCM91SnapshotBank>& received)
    {
        return ostrel::makeOfflineRegisterBanks(received);
    }
    // Why a command that needs the device cannot use the route: lower case, no final full stop
    // (RouteUnavailableReason.h).
    std::string routeUnavailableReason(bool needsInput, bool needsOutput) const
    {
        return ostrel::routeUnavailableReason(*transport_, needsInput, needsOutput);
    }

    // Native presets (the files the Library lists: library/NativePresetFiles; opening: files/SoundOpenings;
    // the saved document: files/SessionDocuments)
    NativePresetFiles& nativePresetFileList() { return nativePresets_; }
    const NativePresetFiles& nativePresetFileList() const { return nativePresets_; }
    const std::vector<NativePresetLibraryItem>& nativePresetFiles() const { return nativePresets_.list(); }
    void scanNativePresetFolder() { nativePresets_.scan(); }
    std::filesystem::path nativePresetsFolder() const;
    void openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened = {})
    {
        openings_.openNativePreset(preset, opened);
    }
    std::optional<NativePresetFileDocument> nativePresetDocumentForSaving() { return documents_.nativePresetForSaving(); }
    static PCMLibraryPreset nativePresetBase(const PCM91NativePreset& preset) { return ostrel::nativePresetBase(preset); }

    // Offline presets and projects (opening: files/SoundOpenings; the saved documents: files/SessionDocuments)
    std::optional<PresetFileDocument> offlinePresetDocument() const { return documents_.offlinePreset(); }
    void openOfflinePreset(const PCM91PresetDocument& document) { openings_.openOfflinePreset(document); }
    PCM91OfflineProject offlineProjectDocument() const { return documents_.offlineProject(); }
    void openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName)
    {
        openings_.openOfflineProject(project, displayName);
    }

    // Backups, snapshot sets and SysEx export (files/SessionDocuments), dump import (files/SoundOpenings)
    std::optional<SnapshotFileDocument> pcmBackupDocument() const { return documents_.pcmBackup(); }
    // Throws DocumentError (file-read-corrupt) when the bytes are neither a backup nor a set.
    void openBackupOrSnapshotSet(std::span<const uint8_t> bytes) { documents_.openBackupOrSnapshotSet(bytes); }
    int capturedComparisonSnapshotCount() const { return documents_.capturedSnapshotCount(); }
    std::optional<SnapshotSetFileDocument> snapshotSetDocumentForSaving() { return documents_.snapshotSetForSaving(); }
    // Throws DocumentError (no such file) without an edited effect.
    std::vector<uint8_t> sysExExportDocument() const { return documents_.sysExExport(); }
    void importDumpFile(const PCMImportedDump& dump) { openings_.importDumpFile(dump); }

    // Opening presets and PCM backups without MIDI (files/SoundOpenings), a random factory preset other
    // than the loaded one (creative/CreativeActions)
    void openOfflineBankPreset(const PCMLibraryPreset& preset, std::function<void()> completion = {})
    {
        openings_.openOfflineBankPreset(preset, completion);
    }
    void openPCMBackup(const PCM91Snapshot& backup) { openings_.openPCMBackup(backup); }
    std::optional<PCMLibraryPreset> randomFactoryPresetExcludingLoaded() { return creative_.randomOfflinePreset(); }

    // Device settings (files/DeviceSettings)
    void setMidiChannel(int channel) { settings_.setMidiChannel(channel); }
    void setAdjustFeedbackCC(int controller) { settings_.setAdjustFeedbackCC(controller); }
    void setOnlineEditing(bool on) { settings_.setOnlineEditing(on); }
    void setFollowHardwareChanges(bool on) { settings_.setFollowHardwareChanges(on); }
    // Revert to the loaded preset, as one undo step (history/LoadedPresetRevert)
    bool canRevertToLoadedPreset() const { return revert_.canRevert(); }
    void revertToLoadedPreset() { revert_.revert(); }
    // A slot the device map does not describe as a live parameter (PlaceholderParameters.h)
    bool isPlaceholderParameter(uint8_t algorithmID, PCMParameterType type, int offset) const
    {
        return ostrel::isPlaceholderParameter(deviceMap().get(), algorithmID, type, offset);
    }

    // The Native Preset's values on the device (snapshots/NativePresetRecall)
    NativePresetRecall& nativePresetRecall() { return nativeRecall_; }
    const NativePresetRecall& nativePresetRecall() const { return nativeRecall_; }
    void recallNativePreset(NativePresetRecallRequest request) { nativeRecall_.recall(std::move(request)); }


    // ---- Metadata discovery, catalog choice, quarantine and Soft Row display (metadata/)
    // The discovery pass, its waiter and its quiet lane (metadata/MetadataDiscovery)
    MetadataDiscovery& metadataDiscovery() { return discovery_; }
    const MetadataDiscovery& metadataDiscovery() const { return discovery_; }
    // The context the live metadata was read in (metadata/MetadataContext)
    MetadataContext& metadataContext() { return metadataContext_; }
    const MetadataContext& metadataContext() const { return metadataContext_; }
    // The parameter catalogue and the specifications the device gave (metadata/MetadataCatalog)
    MetadataCatalog& metadataCatalog() { return catalog_; }
    const MetadataCatalog& metadataCatalog() const { return catalog_; }
    // What the device map says of the edited sound, its Soft Rows and the factory presets
    // (metadata/DeviceMapMetadata); its value texts, patches and edit matrix (metadata/OfflineValueTexts)
    DeviceMapMetadata& deviceMapMetadata() { return deviceMapMetadata_; }
    const DeviceMapMetadata& deviceMapMetadata() const { return deviceMapMetadata_; }
    const OfflineValueTexts& offlineValueTexts() const { return valueTexts_; }
    // What the Soft Row views last resolved in the catalogue (metadata/SoftRowMetadataCache)
    SoftRowMetadataCache& softRowMetadataCache() { return softRowCache_; }
    const SoftRowMetadataCache& softRowMetadataCache() const { return softRowCache_; }

    // ---- Parameter Specification, display, Soft Row assignment and custom-name reads (metadata/)
    // Parameter Display (0x17) requests per value, and the refresh and batches that ask for them
    // (metadata/ParameterDisplayReads, metadata/DisplayRefresh)
    ParameterDisplayReads& parameterDisplays() { return displays_; }
    // The display texts of the edited values, what the device said for each value, and whether
    // the values are the device's own (metadata/ParameterDisplayTexts)
    ParameterDisplayTexts& parameterDisplayTexts() { return displayTexts_; }
    const ParameterDisplayTexts& parameterDisplayTexts() const { return displayTexts_; }
    const ParameterDisplayReads& parameterDisplays() const { return displays_; }
    DisplayRefresh& displayRefresh() { return displayRefresh_; }
    const DisplayRefresh& displayRefresh() const { return displayRefresh_; }
    // Sends a lane's request on the selected route (EditorSession.cpp).
    DeviceRequestLane::Send deviceRequestSend();
    // Metadata requests on the wire, whichever lane sent them (metadata/MetadataWireSends).
    MetadataWireSends& metadataWireSends() { return wireSends_; }
    const MetadataWireSends& metadataWireSends() const { return wireSends_; }

    // What keeps the metadata true when its context, product, preset or sound changes, and the
    // discovery ends that other work forces (metadata/MetadataResets)
    MetadataResets& metadataResets() { return metadataResets_; }
    // The reply quarantine after an algorithm or context change (metadata/MetadataReplyQuarantine)
    MetadataReplyQuarantine& metadataReplyQuarantine() { return quarantine_; }
    const MetadataReplyQuarantine& metadataReplyQuarantine() const { return quarantine_; }

    // The end of the Soft Row stage and the display pass that closes a discovery (metadata/DiscoveryStages)
    DiscoveryStages& discoveryStages() { return stages_; }

    // What the lanes share with the discovery around them.
    // Every parameter key of the edited algorithm's catalogue.
    std::vector<PCMParameterKey> allParameterKeys() const { return catalog_.allKeys(); }
    // Blocked: true = not now, false = done, nothing = impossible.
    std::optional<bool> refreshParameterDisplay(uint8_t type, int offset, const PCMParameterValue& value)
    {
        return displayRefresh_.refresh(type, offset, value);
    }

    // ---- Library scans, register banks, register writes, store and copy, offline registers (EditorSessionLibrary*.cpp)
    // The Library read, its bank and slot lists, status line and progress (library/LibraryScans)
    LibraryScans& libraryScans() { return libraryScans_; }
    const LibraryScans& libraryScans() const { return libraryScans_; }
    void readLibrary(bool readsRegisterBanks) { libraryScans_.read(readsRegisterBanks); }
    // R0/R1 bank reads (library/RegisterBankReads)
    RegisterBankReads& registerBankReads() { return registerBanks_; }
    const RegisterBankReads& registerBankReads() const { return registerBanks_; }
    void requestRegisterBankRead(uint8_t bank, std::vector<uint8_t> chain, std::function<void(bool)> completion)
    {
        registerBanks_.read(bank, std::move(chain), std::move(completion));
    }
    // Library preset loads (library/LibraryPresetLoads) and the register name probes before them
    // (library/RegisterNameProbes); a dumped register opens without MIDI
    LibraryPresetLoads& libraryPresetLoads() { return presetLoads_; }
    const LibraryPresetLoads& libraryPresetLoads() const { return presetLoads_; }
    RegisterNameProbes& registerNameProbes() { return nameProbes_; }
    void loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion = {})
    {
        presetLoads_.load(preset, std::move(completion));
    }
    void loadLibraryPresetForEditing(const PCMLibraryPreset& preset, std::function<void()> completion = {})
    {
        presetLoads_.loadForEditing(preset, std::move(completion));
    }
    // Register writes, one at a time, and the renames waiting for them (library/RegisterWrites)
    RegisterWrites& registerWrites() { return registerWrites_; }
    const RegisterWrites& registerWrites() const { return registerWrites_; }
    // Stores, ranges of stores and the record of confirmed stores (library/RegisterStore), copies
    // (library/RegisterCopies) and renames (library/RegisterRenames) into registers
    RegisterStore& registerStore() { return registerStore_; }
    const RegisterStore& registerStore() const { return registerStore_; }
    void storeInRegister(uint8_t bank, uint8_t program, const std::string& name)
    {
        registerStore_.storeInRegister(bank, program, name);
    }
    void storeToOpenedRegister() { registerStore_.storeToOpenedRegister(); }
    void storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name)
    {
        registerStore_.storeRange(bank, programs, name);
    }
    static std::string slotListText(uint8_t bank, const std::vector<uint8_t>& programs)
    {
        return RegisterStore::slotListText(bank, programs);
    }
    void copyPresetToRegisterCommand(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                     const std::string& name)
    {
        registerCopies_.copyPresetToRegister(source, bank, program, name);
    }
    void writePresetFileToRegister(const PCM91PresetDocument& document, const PCMLibraryPreset& destination)
    {
        registerCopies_.writePresetFileToRegister(document, destination);
    }
    void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name)
    {
        registerRenames_.renameRegisterPreset(preset, name);
    }
    void renameOfflineRegisterSlot(uint8_t bank, uint8_t program, const std::string& algorithmName,
                                   const std::string& name)
    {
        registerRenames_.renameOfflineRegisterSlot(bank, program, algorithmName, name);
    }
    bool registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const
    {
        return offline_.isOn() ? isRegisterBank(bank) && offlineRegisterEffect(bank, program).has_value()
                               : registerBankCache_.hasDumpedRegisterEffect(bank, program);
    }
    bool hasDumpedRegisterEffect(uint8_t bank, uint8_t program) const
    {
        return registerBankCache_.hasDumpedRegisterEffect(bank, program);
    }
    // Offline registers, the slots the device does not hold yet and Send R0/R1 (library/OfflineRegisters)
    OfflineRegisters& offlineRegisters() { return offlineRegisters_; }
    const OfflineRegisters& offlineRegisters() const { return offlineRegisters_; }
    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const
    {
        return offlineRegisters_.effect(bank, program);
    }
    bool canSendOfflineRegisters() const { return offlineRegisters_.canSend(); }
    void sendOfflineRegisterBank(uint8_t bank, bool backupFirst) { offlineRegisters_.sendBank(bank, backupFirst); }
    bool offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const
    {
        return offlineRegisters_.differsFromPCM(bank, program);
    }
    std::vector<uint8_t> offlineSlotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const
    {
        return offlineRegisters_.slotsAwaitingSend(programs, bank);
    }

    // ---- Fades, paced sends, snapshots, native recall, edit history, undo and recovery
    // The pacing, frames, tallies and watchdogs of every scalar transition (snapshots/ScalarFades)
    ScalarFades& scalarFades() { return fades_; }
    const ScalarFades& scalarFades() const { return fades_; }
    ScalarFadeTiming scalarFadeTiming(int messageCount, double duration) const
    {
        return fades_.timing(messageCount, duration);
    }
    // The product the selected route has proven to be; the products a transition sends for follow it.
    std::optional<PCMProductID> provenRouteProduct() const { return proof_.provenProduct(); }
    // The frames of every scalar transition, paced on the link (snapshots/PacedScalarSend)
    PacedScalarSend& pacedScalarSend() { return pacedSend_; }
    // Known-scalar transitions (snapshots/KnownScalarTransitions)
    KnownScalarTransitions& knownScalarTransitions() { return knownScalar_; }
    const KnownScalarTransitions& knownScalarTransitions() const { return knownScalar_; }
    // The record of undoable changes, for the concerns of this session and their tests.
    EditHistory& editHistory() { return history_; }
    const EditHistory& editHistory() const { return history_; }
    // Applying recorded states: Undo, Redo, Revert and the recoveries, with the device brought along.
    HistoryRestore& historyRestore() { return restore_; }
    const HistoryRestore& historyRestore() const { return restore_; }
    // What Undo and Redo offer now, and the standing offer to put the edited sound back.
    UndoRedoAvailability& undoRedoAvailability() { return undoRedo_; }
    const UndoRedoAvailability& undoRedoAvailability() const { return undoRedo_; }
    EditedSoundRecovery& editedSoundRecovery() { return recovery_; }
    const EditedSoundRecovery& editedSoundRecovery() const { return recovery_; }
    // The Creative actions while they own the editor, for the concerns of this session and their tests.
    CreativeActions& creativeActions() { return creative_; }
    const CreativeActions& creativeActions() const { return creative_; }
    CustomControlNameReads& customControlNameReads() { return customNames_; }
    const CustomControlNameReads& customControlNameReads() const { return customNames_; }
    SoftRowAssignmentReads& softRowAssignmentReads() { return softRows_; }
    SoftRowDisplayReads& softRowDisplayReads() { return softRowDisplays_; }
    const SoftRowDisplayReads& softRowDisplayReads() const { return softRowDisplays_; }
    const SoftRowAssignmentReads& softRowAssignmentReads() const { return softRows_; }
    ParameterSpecificationReads& parameterSpecificationReads() { return specifications_; }
    const ParameterSpecificationReads& parameterSpecificationReads() const { return specifications_; }
    // Undo and Redo, and the history list's moves (history/EditHistory, history/HistoryRestore)
    void enqueueHistoryStep(bool isUndo) { history_.enqueue(isUndo); }
    void moveToHistoryPosition(int position) { history_.moveTo(position); }
    void undo() { restore_.applyStep(true); }
    void redo() { restore_.applyStep(false); }
    // The editor's context from a recorded state: baseline, presets, factory base, product, sound.
    void restoreHistoryContext(const EditorHistoryState& state)
    {
        identity_.restore(state);
        adoptSourceProduct(state.sourceProduct);
        setEffect(state.effect);
    }
    // The offer to put the edited sound back when the device lost it (history/EditedSoundRecovery)
    void restoreEditedSoundToPCM(const PCMStateRecovery& recovery) { recovery_.restoreToPCM(recovery); }
    void keepOfflineSound(const UUID& id) { recovery_.keepOfflineSound(id); }
    void keepPCMState(const UUID& id) { recovery_.keepPCMState(id); }
    std::optional<NativePresetFileDocument> nativePresetDocumentForRecovery(const PCMStateRecovery& recovery)
    {
        return recovery_.nativePresetDocument(recovery);
    }
    void dismissPCMStateRecovery(const UUID& id) { recovery_.dismiss(id); }
    void reofferPCMStateRecovery(const PCMStateRecovery& recovery) { recovery_.reoffer(recovery); }
    void didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file)
    {
        recovery_.didSaveAsNativePreset(file);
    }
    // Comparison snapshot slots and their set (snapshots/ComparisonSnapshots)
    ComparisonSnapshots& comparisonSnapshots() { return comparisonSnapshots_; }
    const ComparisonSnapshots& comparisonSnapshots() const { return comparisonSnapshots_; }
    bool canCaptureComparisonSnapshot() const { return comparisonSnapshots_.canCapture(); }
    void captureComparisonSnapshot(int slot) { comparisonSnapshots_.capture(slot); }
    void renameComparisonSnapshot(int slot, const std::string& name) { comparisonSnapshots_.rename(slot, name); }
    void clearComparisonSnapshot(int slot) { comparisonSnapshots_.clear(slot); }
    void loadComparisonSnapshotSet(const PCM91SnapshotSet& set) { comparisonSnapshots_.loadSet(set); }
    void refreshSnapshotStatus() { comparisonSnapshots_.refreshStatus(); }
    // Recalling a snapshot, in the editor or on the device (snapshots/SnapshotRecall)
    SnapshotRecall& snapshotRecall() { return snapshotRecall_; }
    const SnapshotRecall& snapshotRecall() const { return snapshotRecall_; }
    bool snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const
    {
        return snapshotRecall_.requiresBaseChange(snapshot);
    }
    void recallComparisonSnapshot(int slot, double fadeDuration) { snapshotRecall_.recall(slot, fadeDuration); }
    // The Random Parameters Fade (snapshots/RandomParameterFade)
    RandomParameterFade& randomParameterFade() { return randomFade_; }
    const RandomParameterFade& randomParameterFade() const { return randomFade_; }

    // ---- Creative random (creative/) and route identification (identity/ProductProof)
    // The VOR 91 identification probe (creative/CreativeProductProbe)
    CreativeProductProbe& creativeProductProbe() { return creativeProbe_; }
    // Random Parameters and its wait for the device's state (creative/RandomParameters)
    RandomParameters& randomParameters() { return randomParameters_; }
    int runRandomParametersCommand(ParameterRandomizationIntensity intensity, double fadeDuration)
    {
        return randomParameters_.run(intensity, fadeDuration);
    }
    bool deferRandomParametersUntilPCMState(ParameterRandomizationIntensity intensity, double fadeDuration)
    {
        return randomParameters_.waitForDeviceState(intensity, fadeDuration);
    }
    bool prepareForRandomParameters() { return randomParameters_.prepare(); }
    int randomizeParameters(ParameterRandomizationIntensity intensity, double fadeDuration, bool recordsHistory = true,
                            bool appliesLocallyOnly = false)
    {
        return randomParameters_.randomize(intensity, fadeDuration, recordsHistory, appliesLocallyOnly);
    }
    std::optional<PCMLibraryPreset> wildFXCommand(double fadeDuration, std::function<void()> completion = {})
    {
        return creative_.wildFX(fadeDuration, std::move(completion));
    }
    // Random FX and Wild FX (the Creative actions)
    std::optional<PCMLibraryPreset> startRandomFX(double fadeDuration, std::function<void()> onLoaded = {},
                                                  bool recordsHistory = true, bool defersToStartupDecision = true)
    {
        return creative_.start(CreativeRandomKind::randomFX, fadeDuration, std::move(onLoaded), recordsHistory,
                               defersToStartupDecision);
    }
    std::optional<PCMLibraryPreset> startWildFX(double fadeDuration, std::function<void()> onLoaded = {},
                                                bool recordsHistory = true, bool defersToStartupDecision = true)
    {
        return creative_.start(CreativeRandomKind::wildFX, fadeDuration, std::move(onLoaded), recordsHistory,
                               defersToStartupDecision);
    }
    // The startup-state question and Creative starts parked behind a loading preset (creative/CreativeStartup)
    CreativeStartup& creativeStartup() { return creativeStartup_; }
    void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice)
    {
        creativeStartup_.answer(choice);
    }
    const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const
    {
        return creative_.pendingStartupQuestion();
    }

private:
    void installTransportCallbacks();
    void startRouteObservation();
    void restoreAndObserve(const std::optional<std::filesystem::path>& lastSessionFile, bool observesPersistence);
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) const;
    friend class EditorSessionLastSessionEditor;
    friend class EditorSessionOpeningsEditor;
    friend class EditorSessionOfflineEditor;
    friend class EditorSessionReplyAdoptionEditor;
    friend class EditorSessionLiveEditor;
    friend class EditorSessionNativePresetRecallEditor;
    friend class EditorSessionLibraryEditor;
    friend class EditorSessionRegisterStoreEditor;
    friend class EditorSessionIngressEditor;
    friend class EditorSessionStartupReadEditor;
    friend class EditorSessionCreativeEditor;
};

} // namespace ostrel
