#pragma once

#include "editor/session/EditorSessionEditState.h"
#include "editor/session/EditorSessionEnvironment.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/SessionEventLog.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/SessionRandomSource.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/presentation/EditorDiagnosticPresentationState.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/presentation/EditorMetadataDiscoveryPresentationState.h"
#include "editor/session/presentation/EditorMetadataPresentationState.h"
#include "editor/session/presentation/EditorParameterDisplayState.h"
#include "editor/session/presentation/EditorSoftRowPresentationState.h"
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

struct EditorSessionParts;
struct SelectedEndpoints;
class DeviceMap;
class EditorSessionPublishTrace;
class PresetLibraryFolders;
class UserDefaults;
struct PCM91PresetDocument;

// The editing session of the application window or of one plug-in instance: the transport, the
// edited effect, the Library, the snapshots, the history and the bookkeeping of every request to
// the device. Main thread only. It composes the concerns (link/, reading/, metadata/, library/, live/,
// transitions/, snapshots/, history/, creative/, files/, identity/), each a folder with its own state,
// built and wired to one another in `EditorSessionParts`, and arbitrates between them: which operation may
// start, which supersedes which, start-up and teardown. It keeps the edited sound and its status
// texts itself. The windows, the application and the plug-in see it only through its view
// (EditorSessionViewAdapter), which runs each command on the concern that owns it. Created in two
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

    // What menus, keys and the command channel address this session by.
    SessionCommandKey commandKey() const { return SessionCommandKey(this); }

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

    MainQueue& mainQueue() const;
    const EditorSessionEnvironment& environment() const;
    // The route to the device: its endpoints and their verification, every send and arrival.
    AnyPCM91Transport& transport() const;
    // The request lanes' timing settings; tests set them per session.
    EditorSessionTimings& timings();
    const EditorSessionTimings& timings() const;
    std::shared_ptr<const DeviceMap> deviceMap() const;
    const PresetLibraryFolders& libraryFolders() const;
    std::filesystem::path nativePresetsFolder() const;
    UUID makeToken();
    // Runs `work` on a later turn of the main queue, while the session still exists.
    void asyncOnMain(std::function<void(EditorSession&)> work);
    // Every lane's requests go out on the selected route.
    DeviceRequestLane::Send deviceRequestSend();
    // The transport's connection history is logged from now on.
    void startConnectionHistoryLogging();
    // None unless the developer setting asks (EditorSessionPublishTraceAttachment.cpp).
    const std::shared_ptr<EditorSessionPublishTrace>& publishTrace() const;
    // What happened in the session, newest first: what the log window shows and the run's log file
    // keeps.
    SessionEventLog& eventLog();
    const SessionEventLog& eventLog() const;

    // ---- The edited sound and the status texts, published on change (kept by EditorSessionEditState)
    const std::optional<PCMEffect>& effect() const;
    void setEffect(std::optional<PCMEffect> effect);
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const;
    PCMProductID sourceProduct() const;
    // Published on every call. The adopted product is published only when it differs, and then
    // the metadata read for the other product is reset.
    void setSourceProduct(PCMProductID product);
    void adoptSourceProduct(PCMProductID product);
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
    // What an observer of the edited sound, the error alert or the status line subscribes to.
    const Published<std::optional<PCMEffect>>& publishedEffect() const;
    const Published<std::optional<std::string>>& publishedErrorText() const;
    const Published<std::optional<std::string>>& publishedReadStatus() const;
    // The editor's context from a recorded state: baseline, presets, factory base, product, sound.
    void restoreHistoryContext(const EditorHistoryState& state);
    void resetEditHistory(bool supersedingPresetOperations);

    // ---- The edit gates (EditorSessionEditGates.cpp)
    bool presetSelectionIsUnsettled() const;
    bool hasPendingHardwareSynchronization() const;
    bool canEditParameters();
    bool canStartOperation(const std::string& operation);

    // ---- Parameter metadata and the Soft Row as the views read them (EditorSessionPublishedMetadata.cpp)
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
    const std::vector<PCMSoftRowDescriptor>& softRowCatalog() const;
    std::optional<EditorParameterMetadata> mappedSoftRowMetadata(const std::string& name);
    std::optional<EditorParameterMetadata> softRowMetadata(uint8_t number, const std::optional<std::string>& name);
    // The parameters the Soft Row `codes` show, in position order, each once: a code's metadata
    // from the Soft Row metadata cache, found by the device's name for it, else the map's.
    std::vector<PCMParameterKey> softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& codes);

    // ---- The supersession of preset loads and reads across the concerns (EditorSessionSupersession.cpp)
    void supersedePresetOperations(SupersedePresetOperationsOptions options);
    // Starts a new preset-load generation and ends the read and the Library load in flight.
    void endPresetLoadsAndReads();
    // No Library preset waits for a buffer any more; its completion is dropped uncalled.
    void dropPendingLibraryLoad();
    // A Library preset load waits for the device's edit buffer.
    bool libraryLoadAwaitsBuffer() const;
    // The Library preset load ends: its token retired too.
    void closeLibraryPresetLoadLane();
    // Metadata requests and a Library scan give way to a reply-heavy read.
    void pauseCompetingRequestsForRead();
    // A display retry must not go while a register request waits for its answer.
    bool unkeyedRequestOwnsTheWire() const;

    // ---- The route (core/SelectedEndpoints) and a change of it (EditorSessionStartupRead.cpp)
    SelectedEndpoints selectedEndpoints() const;
    bool messageMatchesRoute(PCMProductID product, uint8_t deviceID, const VerboseSuppressionRoute& route) const;
    bool activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const;
    void handleRouteChange();
    void handOffProductProofToSelectedRoute();
    // The edited sound with its baseline and where it came from; none without both.
    std::optional<KeptEdit> editToKeep() const;
    // Edits go to the device as they happen: online editing, not Offline, no sound waiting for Send.
    bool isLiveEditingEnabled() const;

    // ---- Offline mode and the files and registers it works with (files/, library/)
    bool registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const;

private:
    void installTransportCallbacks();
    void startRouteObservation();
    void restoreAndObserve(const std::optional<std::filesystem::path>& lastSessionFile, bool observesPersistence);
    void startPublishTrace();
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) const;
    // The composed concerns: for the session itself, its wiring and its view.
    EditorSessionParts& parts() { return *parts_; }
    const EditorSessionParts& parts() const { return *parts_; }
    // The wiring reaches the concerns; the context and some hosts hand the file writer, the user
    // defaults or the random source on.
    friend class EditorSessionContext;
    friend class EditorSessionLinkHost;
    friend class EditorSessionReadingHost;
    friend class EditorSessionSnapshotsHost;
    friend class EditorSessionHistoryHost;
    friend class EditorSessionFilesHost;
    friend class EditorSessionCreativeHost;
    friend class EditorSessionMetadataHost;
    friend class EditorSessionLibraryHost;
    friend class EditorSessionViewAdapter;
    // A concern's tests inside the whole session, and the benchmarks.
    friend struct EditorSessionPartsAccess;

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
