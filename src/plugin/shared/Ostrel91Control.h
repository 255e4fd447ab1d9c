#pragma once

#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "plugin/shared/Ostrel91ApplicationPresence.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
struct Ostrel91PreviewSink;

// Whether one plug-in instance drives the VOR 91. Only the instance that does keeps its session
// online; every other one edits locally in Offline mode and sends nothing. Main thread only.
class Ostrel91InstanceControl : public ObservableObject {
public:
    // The raw values order the cases.
    enum class State { starting = 0, active = 1, appRunning = 2, appQuit = 3, otherInstance = 4 };
    static const char* name(State state);

    State state() const { return stateStorage.get(); }
    // Publishes and logs a new state; in every case puts the session online only when active.
    void setState(State state);
    // The banner stays hidden in these two states.
    bool isActiveOrStarting() const { return state() == State::active || state() == State::starting; }

    // The instance's session, weakly: a control outlives nothing it does not own.
    std::weak_ptr<EditorSessionView> session;
    // Where the processor plays previews; none when it offers no preview callbacks.
    std::shared_ptr<Ostrel91PreviewSink> previewSink;
    // A new control waits as `otherInstance` until its instance registers it.
    Published<State> stateStorage{this, State::otherInstance};
};

// The banner's texts for a control that does not drive the device; none while it is active or
// starting.
struct Ostrel91ControlBannerText {
    std::string title;
    std::string detail;
};
std::optional<Ostrel91ControlBannerText> ostrel91ControlBannerText(Ostrel91InstanceControl::State state);

// Decides which instance of this host process drives the device: at most one, and none while
// the application runs unless the user presses Connect in one. The newest instance takes the
// device half a second after it starts. One per process; main thread only.
class Ostrel91ControlCoordinator : public std::enable_shared_from_this<Ostrel91ControlCoordinator> {
    struct ConstructionKey {};

public:
    static constexpr Seconds presencePollInterval = 0.5;
    static constexpr Seconds firstActivationDelay = 0.5;

    // Looks at the application's presence at once and then every half second.
    static std::shared_ptr<Ostrel91ControlCoordinator> create(MainQueue& queue, Ostrel91ApplicationPresence presence);
    Ostrel91ControlCoordinator(ConstructionKey, MainQueue& queue, Ostrel91ApplicationPresence presence);

    // A validation host's control stays `starting`, is never entered and never drives the device.
    void registerControl(const std::shared_ptr<Ostrel91InstanceControl>& control,
                         const std::shared_ptr<EditorSessionView>& session, bool hostIsValidator);
    void unregisterControl(const Ostrel91InstanceControl* control);
    // Gives the control the device, also while the application runs (Connect takes it over).
    void activate(const std::shared_ptr<Ostrel91InstanceControl>& control);
    std::shared_ptr<Ostrel91InstanceControl> activeControl() const;
    bool appIsRunning() const { return appIsRunning_; }

    // One look at the application's presence; the timer calls it every half second.
    void pollApplication();

private:
    struct Entry {
        const Ostrel91InstanceControl* id;
        std::weak_ptr<Ostrel91InstanceControl> control;
    };
    void applicationLaunched();
    void applicationTerminated();
    bool isEntered(const Ostrel91InstanceControl* id) const;
    void firstActivation(const std::weak_ptr<Ostrel91InstanceControl>& weakControl);

    MainQueue& queue_;
    Ostrel91ApplicationPresence presence_;
    std::vector<Entry> entries_; // in registration order
    const Ostrel91InstanceControl* activeControlID_ = nullptr;
    std::vector<const Ostrel91InstanceControl*> activationOrder_; // most recent last
    bool appIsRunning_ = false;
    StrictTimer presenceTimer_;
};

} // namespace ostrel
