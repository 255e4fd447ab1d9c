#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "plugin/shared/Ostrel91Automation.h"
#include "plugin/shared/Ostrel91Bridge.h"
#include "plugin/shared/Ostrel91StateCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

namespace ostrel {

class EditorSession;
class EditorSessionViewAdapter;
class CantorelPresentationModel;
class Ostrel91InstanceControl;
class Ostrel91PluginHost;
class PCM91TransportProtocol;

// The processor's context and callbacks; any pointer may be null.
struct Ostrel91HostCallbacks {
    void* context = nullptr;
    ostrel91_parameter_changed parameterChanged = nullptr;
    ostrel91_preview_start previewStart = nullptr;
    ostrel91_preview_stop previewStop = nullptr;
    ostrel91_snapshot_names snapshotNames = nullptr;
    ostrel91_state_changed stateChanged = nullptr;
    ostrel91_host_is_processing hostIsProcessing = nullptr;
};

// The host's program list: the 450 factory presets, P0 program 0 first. Any thread.
const std::vector<PCMLibraryPreset>& ostrel91ProgramList();

// One plug-in instance in a DAW: its own editing session, whether it drives the device, its host
// automation and its state in the DAW's project. Main thread only.
class Ostrel91PluginInstance : public std::enable_shared_from_this<Ostrel91PluginInstance> {
    struct ConstructionKey {};

public:
    static constexpr Seconds hostSyncDelay = 0.05;
    static constexpr Seconds stateRefreshDelay = 0.5;
    static constexpr Seconds programChangeQuietTime = 2.0;
    static constexpr Seconds reconcileDelay = 0.2;
    static constexpr int reconcileAttemptLimit = 25;
    static constexpr Seconds testPreviewDelay = 4.0;
    static constexpr double minimumScale = 0.75;
    static constexpr double maximumScale = 2.0;
    // The editor is laid out at the compact window's size and scaled as a whole.
    static constexpr double designWidth = 980;
    static constexpr double designHeight = 680;

    // The scale at which the design fills a frame of width x height, within the limits.
    static double scaleOfFrame(double width, double height);
    // The editor's size at a scale, in whole points (halves away from zero).
    static std::pair<double, double> editorSize(double scale);

    static std::shared_ptr<Ostrel91PluginInstance> create(int instanceNumber, const Ostrel91HostCallbacks& callbacks,
                                                          std::shared_ptr<Ostrel91StateCache> stateCache,
                                                          std::shared_ptr<Ostrel91PluginHost> host);
    Ostrel91PluginInstance(ConstructionKey, int instanceNumber, std::shared_ptr<Ostrel91StateCache> stateCache,
                           std::shared_ptr<Ostrel91PluginHost> host);

    int instanceNumber() const { return instanceNumber_; }
    EditorSession& session() const { return *session_; }
    const std::shared_ptr<EditorSession>& sessionPointer() const { return session_; }
    // The session as the editor's views see it.
    const std::shared_ptr<EditorSessionViewAdapter>& sessionView() const { return sessionView_; }
    Ostrel91InstanceControl& control() const { return *control_; }
    const std::shared_ptr<Ostrel91InstanceControl>& controlPointer() const { return control_; }
    Ostrel91Automation& automation() const { return *automation_; }
    double editorScale() const { return editorScale_; }
    CantorelPresentationModel& presentation() const { return *presentation_; }
    const std::shared_ptr<CantorelPresentationModel>& presentationPointer() const { return presentation_; }

    // The host gave the editor a frame: the presentation follows it, and a new scale reaches the
    // project's state.
    void editorFrameDidChange(double width, double height);
    // The editor's own views ask for a size (zoom corner, Size menu): the host is asked for the
    // editor size of that scale.
    void handleHostResizeRequest(double width, double height);

    void scheduleHostSync();
    void performHostSync();
    void scheduleStateRefresh();
    void refreshState(bool reportChange);
    void applyState(std::span<const uint8_t> bytes);
    // A state the host gave that is too large to read: said once, and nothing changes.
    void refuseOversizedState(size_t length);

    int currentProgramIndex() const;
    void selectProgram(int index);
    void loadFactoryPreset(const PCMLibraryPreset& preset, const std::string& source);

    void scheduleReconcile(const UUID& id);
    void reconcileWithPCM(const UUID& id);

    int parameterUnderMouse();
    // Developer switch OSTREL91_TEST_PREVIEW: previews P0 program 0 through whatever takes it and
    // prints what happened.
    void startTestPreview();
    void shutdown();

    // Set while an editor view exists: asks the host for a new editor size.
    std::function<void(double width, double height)> requestEditorSize;
    // The editor's answer to "which control is under the mouse"; empty without an editor.
    std::function<std::optional<PCM91PluginAutomationTarget>()> targetUnderMouse;

private:
    void startObservations();
    Ostrel91PluginState ownState() const;
    static std::optional<std::vector<uint8_t>> encoded(const Ostrel91PluginState& state);
    // The state cache follows the sound at once, telling nothing.
    void followState();
    void keepUnreadableState(std::span<const uint8_t> bytes);
    void logWhatWasRestored(const Ostrel91PluginState& state, bool restoredSound, size_t byteCount);
    std::shared_ptr<PCM91TransportProtocol> makeTransport();

    int instanceNumber_;
    std::shared_ptr<Ostrel91StateCache> stateCache_;
    std::shared_ptr<Ostrel91PluginHost> host_;
    std::shared_ptr<EditorSession> session_;
    std::shared_ptr<EditorSessionViewAdapter> sessionView_;
    std::shared_ptr<CantorelPresentationModel> presentation_;
    std::shared_ptr<Ostrel91InstanceControl> control_;
    std::unique_ptr<Ostrel91Automation> automation_;
    double editorScale_ = 1.0;
    std::vector<Subscription> observations_;
    StrictTimer syncTimer_;
    bool syncScheduled_ = false;
    std::optional<WorkItem> stateRefresh_;
    int recoveryAttempts_ = 0;
    std::optional<UUID> lastRecoveryID_;
    std::function<void(const std::string&)> reportSnapshotNames_;
    std::optional<std::string> reportedSnapshotNames_;
    std::function<void()> reportStateChanged_;
    Seconds ignoresProgramChangesUntil_ = 0;
    // A project's state this version could not read stays in the project until the sound here
    // changes: saving never replaces it silently.
    bool keepsUnreadableState_ = false;
    std::vector<uint8_t> stateBeforeUnreadable_;
    bool isShutDown_ = false;
    // Why the system's MIDI could not be opened (no sequencer on this machine); none when it was.
};

// The instance behind a handle of the C interface, for the plug-in's editor; none before the
// main thread built it or after destroy. Main thread only.
std::shared_ptr<Ostrel91PluginInstance> ostrel91InstanceForHandle(void* handle);

} // namespace ostrel
