#pragma once

#include "editor/session/EditorDiagnosticPresentationState.h"
#include "editor/session/EditorHistoryState.h"
#include "editor/session/EditorMetadataDiscoveryPresentationState.h"
#include "editor/session/EditorMetadataPresentationState.h"
#include "editor/session/EditorParameterDisplayState.h"
#include "editor/session/EditorSessionCommandState.h"
#include "editor/session/EditorSessionCreativeState.h"
#include "editor/session/EditorSessionEditState.h"
#include "editor/session/EditorSessionEnvironment.h"
#include "editor/session/EditorSessionIdentityState.h"
#include "editor/session/EditorSessionLibraryState.h"
#include "editor/session/EditorSessionLogState.h"
#include "editor/session/EditorSessionMetadataState.h"
#include "editor/session/EditorSessionPersistenceState.h"
#include "editor/session/EditorSessionReadingState.h"
#include "editor/session/EditorSessionSnapshotState.h"
#include "editor/session/EditorSessionTimings.h"
#include "editor/session/EditorSoftRowPresentationState.h"
#include "editor/session/PersistedEditorSession.h"
#include "midi/AnyPCM91Transport.h"
#include "platform/Published.h"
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
class UserDefaults;
struct DeviceMapPreset;

// The editing session of the application window or of one plug-in instance: the transport, the
// edited effect, the Library, the snapshots, the history and the bookkeeping of every request to
// the device. Main thread only. Its state is kept in one struct per concern; each concern's
// members live in their own source file. Created in two steps, so every callback and delayed
// block it hands out holds it weakly and does nothing once it is gone.
class EditorSession : public ObservableObject, public std::enable_shared_from_this<EditorSession> {
    struct ConstructionKey {};

public:
    // The application's session: its own system MIDI transport, the run's log file, the last
    // session and the register-bank cache restored, and the session file kept up to date.
    static std::shared_ptr<EditorSession> create(EditorSessionEnvironment environment);
    // A session around a ready transport (the plug-in, developer tools, tests): no log file, no
    // connection-history logging, no session file written; restores only from the files given.
    static std::shared_ptr<EditorSession> create(EditorSessionEnvironment environment,
                                                 std::shared_ptr<PCM91TransportProtocol> transport,
                                                 std::optional<std::filesystem::path> lastSessionFile = std::nullopt,
                                                 std::optional<std::filesystem::path> registerBankCacheFile = std::nullopt);

    EditorSession(ConstructionKey, EditorSessionEnvironment environment,
                  std::shared_ptr<PCM91TransportProtocol> transport);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // The five slices of state that only some views observe; first, never replaced.
    EditorMetadataPresentationState metadataPresentation;
    EditorMetadataDiscoveryPresentationState metadataDiscoveryPresentation;
    EditorParameterDisplayState parameterDisplayPresentation;
    EditorSoftRowPresentationState softRowPresentation;
    EditorDiagnosticPresentationState diagnosticPresentation;

private:
    EditorSessionEnvironment environment_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<PresetLibraryFolders> folders_;
    std::shared_ptr<std::mt19937_64> random_;

public:
    EditorSessionTimings timings;
    EditorSessionEditState edit{*this};
    EditorSessionIdentityState identity{*this};
    EditorSessionCreativeState creative{*this};
    EditorSessionLibraryState library{*this};
    EditorSessionSnapshotState snapshots{*this};
    EditorSessionCommandState commands{*this};
    EditorSessionMetadataState metadata;
    EditorSessionReadingState reading;
    EditorSessionLogState logging;
    EditorSessionPersistenceState persistence;
    std::unique_ptr<AnyPCM91Transport> transport;

    MainQueue& mainQueue() const { return *environment_.mainQueue; }
    const EditorSessionEnvironment& environment() const { return environment_; }
    std::shared_ptr<const DeviceMap> deviceMap() const;
    UUID makeToken();
    // Runs `work` on a later turn of the main queue, while the session still exists.
    void asyncOnMain(std::function<void(EditorSession&)> work);

    // ---- Construction and start-up (EditorSession.cpp)
    void startConnectionHistoryLogging();
    void logNewConnectionStatusEntries();
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const;

    // ---- Event log (EditorSessionEventLog.cpp)
    void log(const std::string& message);
    void replaceEventLog(const std::vector<std::string>& lines);
    void scheduleEventLogPublication();
    void publishPendingEventLog();
    const std::vector<std::string>& eventLogBuffer() const { return logging.eventLogBuffer; }
    const std::shared_ptr<DiagnosticLogFile>& diagnosticLogFile() const { return logging.diagnosticLogFile; }

    // ---- Published state and its change-only accessors (EditorSessionEditState.cpp)
    const std::optional<PCMEffect>& effect() const { return edit.effectStorage.get(); }
    void setEffect(std::optional<PCMEffect> effect);
    PCMProductID sourceProduct() const { return edit.sourceProduct; }
    int deviceID() const { return edit.deviceIDStorage; }
    void setDeviceID(int deviceID);
    int midiChannel() const { return edit.midiChannel; }
    int adjustFeedbackCC() const { return edit.adjustFeedbackCC; }
    bool onlineEditing() const { return edit.onlineEditing; }
    bool followHardwareChanges() const { return edit.followHardwareChanges; }
    bool isDirty() const { return edit.isDirtyStorage; }
    void setIsDirty(bool dirty);
    const std::optional<PCMEffect>& savedModifiedEffect() const { return edit.savedModifiedEffectStorage.get(); }
    void setSavedModifiedEffect(std::optional<PCMEffect> effect);
    const std::optional<FoundFactoryOrigin>& foundFactoryOrigin() const { return edit.foundFactoryOriginStorage.get(); }
    const std::optional<std::string>& errorText() const { return edit.errorText.get(); }
    // Every new text is logged as "Error shown: " and the text.
    void setErrorText(std::optional<std::string> text);
    bool isReadingCurrentBuffer() const { return edit.isReadingCurrentBuffer; }
    const std::optional<std::string>& readStatus() const { return edit.readStatus.get(); }
    void setReadStatus(std::optional<std::string> status) { edit.readStatus = std::move(status); }
    bool restoredLastSession() const { return edit.restoredLastSession; }
    bool isCreativeRandomBusy() const { return creative.isCreativeRandomBusyStorage; }
    const std::optional<int>& activeComparisonSnapshotSlot() const
    {
        return snapshots.activeComparisonSnapshotSlotStorage.get();
    }
    void setActiveComparisonSnapshotSlot(std::optional<int> slot);
    const std::optional<std::string>& undoUnavailableReason() const
    {
        return snapshots.undoUnavailableReasonStorage.get();
    }
    void setUndoUnavailableReason(std::optional<std::string> reason);
    // The first ten Soft Row slots with the empty-slot code 255 read as 127.
    static std::vector<uint8_t> comparableSoftRowAssignments(const std::vector<uint8_t>& assignments);
    void recordChangedParameterValues(const std::optional<PCMEffect>& old, const std::optional<PCMEffect>& now);
    void cancelExpertParameterPreviews();
    void recordFoundFactoryOrigin(const PCMEffect& effect, bool searching);
    std::optional<FoundFactoryOrigin> currentFoundFactoryOrigin() const;
    void refreshActiveFactoryBaseFromFoundOrigin(bool enabled);

    // ---- Preset identity and edit gates (EditorSessionIdentity.cpp)
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const
    {
        return identity.loadedLibraryPresetStorage.get();
    }
    void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset);
    const std::optional<uint8_t>& activeFactoryBaseBank() const { return identity.activeFactoryBaseBankStorage.get(); }
    const std::optional<uint8_t>& activeFactoryBaseProgram() const
    {
        return identity.activeFactoryBaseProgramStorage.get();
    }
    static void assignIfChanged(Published<std::optional<uint8_t>>& property, std::optional<uint8_t> value);
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset);
    std::optional<PCMLibraryPreset> activeFactoryBasePreset() const;
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const;
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const;
    std::pair<std::optional<PCMLibraryPreset>, bool> snapshotProvenancePreset() const;
    std::optional<PCMLibraryPreset> settledDevicePreset() const;
    std::optional<PCMLibraryPreset> validatedNameInferredSnapshotPreset() const;
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset);
    bool presetSelectionIsUnsettled() const;
    bool hasPendingHardwareSynchronization() const;
    bool canEditParameters();
    bool canStartOperation(const std::string& operation);
    std::optional<std::string> deviceMapSoftRowName(uint8_t position) const;
    // `formatDate` is the caller's date style.
    std::string registerBankDumpDateText(uint8_t bank, const std::function<std::string(TimePoint)>& formatDate) const;

    // ---- Commands and comparisons (EditorSessionCommands.cpp)
    PCMEffect comparableEffect(const PCMEffect& effect) const;
    static PCMCustomControl controlClampedToRange(const PCMCustomControl& control, int rangeOffset,
                                                  const PCMEffect& effect);
    bool isSameSound(const PCMEffect& a, const PCMEffect& b) const;
    static std::optional<PCMLibraryPreset> validatedPresetLocation(const PCMLibraryPreset& preset, bool allowRegisters);
    std::vector<PCM91SnapshotBank> orderedOfflineRegisterBanks(const std::vector<uint8_t>& banks) const;
    std::optional<PCMLibraryPreset> uniqueSnapshotBaseLocation(
        const std::optional<PCMEffect>& effect, const std::vector<PCM91ComparisonSnapshot>& snapshots) const;
    static std::optional<std::vector<uint8_t>> encodedSoftRowAssignments(const DeviceMapPreset& preset);
    std::optional<std::pair<PCMLibraryPreset, PCMEffect>> findFactoryOrigin(const PCMEffect& effect) const;
    void scanNativePresetFolder();

    // ---- Parameter metadata (EditorSessionMetadata.cpp)
    std::vector<PCMLibraryPreset> factoryLibraryPresets() const;
    std::string libraryCatalogStatus() const;
    const std::vector<EditorParameterMetadata>& editorMetadata() const { return metadataPresentation.editorMetadata; }
    void setEditorMetadata(std::vector<EditorParameterMetadata> metadata);
    double metadataProgress() const { return metadataDiscoveryPresentation.progress; }
    void setMetadataProgress(double progress) { metadataDiscoveryPresentation.progress.setIfChanged(progress); }
    const std::string& metadataStatus() const { return metadataDiscoveryPresentation.status.get(); }
    void publishMetadataDiscoveryStatus(const std::string& status);
    const SoftRowCatalogState& softRowCatalogState() const { return softRowPresentation.catalogState.get(); }
    void setSoftRowCatalogState(SoftRowCatalogState state) { softRowPresentation.catalogState.setIfChanged(state); }
    void publishSoftRowDescriptors(const std::map<uint8_t, std::string>& descriptors);
    void clearSoftRowMetadataCaches();
    std::optional<DeviceMapPreset> loadedFactoryPresetForCurrentAlgorithm() const;
    void sourceProductDidChange();
    void rebuildEditorMetadata();

    // ---- Reading and ingress (EditorSessionReading.cpp)
    void handleSysExArrival(const std::vector<uint8_t>& bytes);
    void handleChannelMessage(const std::vector<uint8_t>& bytes);
    void handleRouteChange();
    void supersedePresetOperations(SupersedePresetOperationsOptions options);

    // ---- Library and register banks (EditorSessionRegisterBanks.cpp)
    void writeRegisterBankCache(const PCM91SnapshotBank& bank, TimePoint dumpedAt);
    void restoreRegisterBankCache();
    void installRegisterBankInLibrary(uint8_t logicalBank, std::span<const PCMEffect> effects);
    void refreshSnapshotStatus();
    std::string lastMIDIDumpText() const;
    bool offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const;
    std::vector<uint8_t> offlineSlotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const;
    void refreshOfflineSlotsAwaitingSend();

    // ---- Creative random and undo availability (EditorSessionCreative.cpp)
    std::optional<std::string> selectedRouteKey() const;
    bool isLivePCM91Proven() const;
    void recordOutgoingSysEx(const std::vector<uint8_t>& bytes);
    EditorHistoryState currentHistoryState() const;
    void updateUndoRedoState();
    void retireCreativeTransactionForRead(const std::optional<UUID>& readToken);
    void handleFollowPCMTurnedOff();

    // ---- Last-session persistence (EditorSessionPersistence.cpp)
    const std::filesystem::path& lastSessionURL() const { return persistence.lastSessionURL; }
    PersistedEditorSession persistedSession(TimePoint savedAt) const;
    std::optional<PCMLibraryPreset> persistedCreativeReturnBase(const EditorHistoryState& state) const;
    std::optional<PCMLibraryPreset> currentCreativeReturnLocation() const;
    void startPersistenceObservation();
    void persistenceStateDidChange();
    void schedulePersistenceWrite();
    void writeLastSession(const std::filesystem::path& file);
    void persistLastSessionNow();
    void restoreLastSession(const std::filesystem::path& file);
    // Applies a decoded record of version 1 or 2; returns false, changing nothing, for another.
    // Throws DocumentError when the bytes are not a complete record.
    bool applyRestoredSession(std::span<const uint8_t> bytes);
    std::optional<PCMLibraryPreset> restoredCreativeReturnLocation(const PersistedEditorSession& record) const;
    void resetEditHistory(bool supersedingPresetOperations);
    void loadSoftRowPresentationFromDeviceMap();

    // ---- Publish trace (EditorSessionPublishTraceAttachment.cpp)
    void startPublishTrace();

private:
    void installTransportCallbacks();
    void startRouteObservation();
    void restoreAndObserve(const std::optional<std::filesystem::path>& lastSessionFile, bool observesPersistence);
    void applyRestoredRecord(const PersistedEditorSession& record);
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) const;
};

} // namespace ostrel
