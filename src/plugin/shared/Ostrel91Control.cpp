/*
 * Decides which plug-in instance of the process keeps its session online. Registering enters a
 * control and activates it after a delay; activating demotes the previous holder, and
 * unregistering the holder can hand the device back to the one before it. A repeating look at the
 * application's presence cuts across this: a launch moves the entered controls to appRunning, and
 * a quit moves them to appQuit, where they wait for activate. The transitions go through setState,
 * which also sets the session's offline mode. Raw control pointers serve as identities only;
 * controls are reached through weak pointers.
 */
#include "plugin/shared/Ostrel91Control.h"

#include "editor/session/EditorSessionView.h"

#include <algorithm>

namespace ostrel {

using State = Ostrel91InstanceControl::State;

const char* Ostrel91InstanceControl::name(State state)
{
    switch (state) {
    case State::starting: return "starting";
    case State::active: return "active";
    case State::appRunning: return "appRunning";
    case State::appQuit: return "appQuit";
    case State::otherInstance: return "otherInstance";
    }
    return "starting";
}

void Ostrel91InstanceControl::setState(State state)
{
    auto owner = session.lock();
    if (state != this->state()) {
        stateStorage = state;
        if (owner)
            owner->log(std::string("Plug-in control: ") + name(state));
    }
    // Runs also when the state stays the same, so a session just attached to the control gets the
    // mode that fits it.
    if (owner)
        owner->setOfflineMode(state != State::active);
}

std::optional<Ostrel91ControlBannerText> ostrel91ControlBannerText(State state)
{
    switch (state) {
    case State::appRunning:
        return Ostrel91ControlBannerText{"The Ostrel 91 app controls the PCM",
                                         "The plug-in sends nothing while the app runs. Connect takes the PCM over "
                                         "and sends this plug-in's sound."};
    case State::appQuit:
        return Ostrel91ControlBannerText{"The Ostrel 91 app has quit",
                                         "Connect sends this plug-in's sound to the PCM and gives it control."};
    case State::otherInstance:
        return Ostrel91ControlBannerText{"Another Ostrel 91 plug-in controls the PCM",
                                         "Connect gives this plug-in control of the PCM and sends its sound."};
    case State::starting:
    case State::active: break;
    }
    return std::nullopt;
}

std::shared_ptr<Ostrel91ControlCoordinator> Ostrel91ControlCoordinator::create(MainQueue& queue,
                                                                               Ostrel91ApplicationPresence presence)
{
    auto coordinator = std::make_shared<Ostrel91ControlCoordinator>(ConstructionKey{}, queue, std::move(presence));
    // The coordinator owns the timer, so a strong capture would keep it alive forever. The timer
    // starts here and not in the constructor because weak_from_this is empty until make_shared has
    // finished.
    coordinator->presenceTimer_ = queue.scheduleRepeating(presencePollInterval, [weak = coordinator->weak_from_this()] {
        if (auto self = weak.lock())
            self->pollApplication();
    });
    return coordinator;
}

Ostrel91ControlCoordinator::Ostrel91ControlCoordinator(ConstructionKey, MainQueue& queue,
                                                       Ostrel91ApplicationPresence presence)
    : queue_(queue), presence_(std::move(presence))
{
    appIsRunning_ = presence_ && presence_();
}

void Ostrel91ControlCoordinator::registerControl(const std::shared_ptr<Ostrel91InstanceControl>& control,
                                                 const std::shared_ptr<EditorSessionView>& session, bool hostIsValidator)
{
    if (!control)
        return;
    control->session = session;
    // Returns before an entry is made, so later launches and quits of the application do not touch
    // this control; its session is put offline.
    if (hostIsValidator) {
        control->setState(State::starting);
        return;
    }
    if (!isEntered(control.get()))
        entries_.push_back({control.get(), control});
    if (appIsRunning_) {
        control->setState(State::appRunning);
        return;
    }
    control->setState(State::starting);
    // Each new control takes the device in its turn. If A registers at 0 s and B at 0.2 s, A
    // becomes active at 0.5 s, then B at 0.7 s, which moves A to otherInstance.
    queue_.asyncAfter(firstActivationDelay,
                      [weakSelf = weak_from_this(), weakControl = std::weak_ptr<Ostrel91InstanceControl>(control)] {
                          if (auto self = weakSelf.lock())
                              self->firstActivation(weakControl);
                      });
}

void Ostrel91ControlCoordinator::firstActivation(const std::weak_ptr<Ostrel91InstanceControl>& weakControl)
{
    auto control = weakControl.lock();
    // During the delay the control may have been unregistered, activated by the user or moved to
    // appRunning; the delayed step must not override any of these.
    if (!control || !isEntered(control.get()) || control->state() != State::starting)
        return;
    // The application may have started since the last look.
    if (presence_ && presence_() && !appIsRunning_)
        applicationLaunched();
    if (appIsRunning_)
        control->setState(State::appRunning);
    else
        activate(control);
}

void Ostrel91ControlCoordinator::unregisterControl(const Ostrel91InstanceControl* control)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.id == control; });
    std::erase(activationOrder_, control);
    if (activeControlID_ != control || control == nullptr)
        return;
    activeControlID_ = nullptr;
    // Nobody inherits the device while the application runs.
    if (appIsRunning_ || activationOrder_.empty())
        return;
    // If A, B and C were activated in that order and C leaves, B gets the device. Only this one
    // candidate is tried: if it is gone or not in otherInstance, the device stays free.
    const auto* previous = activationOrder_.back();
    for (const auto& entry : entries_) {
        if (entry.id != previous)
            continue;
        if (auto next = entry.control.lock(); next && next->state() == State::otherInstance)
            activate(next);
        return;
    }
}

void Ostrel91ControlCoordinator::activate(const std::shared_ptr<Ostrel91InstanceControl>& control)
{
    if (!control)
        return;
    for (const auto& entry : entries_) {
        if (entry.id == control.get())
            continue;
        // The old holder leaves active before the new one enters it, so two entered controls are
        // not active together. Controls in appRunning keep that state and its banner.
        if (auto other = entry.control.lock(); other && other->state() == State::active)
            other->setState(State::otherInstance);
    }
    activeControlID_ = control.get();
    // Removing the control first keeps it in the list once: after A, B and A again the order is B,
    // A.
    std::erase(activationOrder_, control.get());
    activationOrder_.push_back(control.get());
    control->setState(State::active);
}

std::shared_ptr<Ostrel91InstanceControl> Ostrel91ControlCoordinator::activeControl() const
{
    for (const auto& entry : entries_)
        if (entry.id == activeControlID_)
            return entry.control.lock();
    return nullptr;
}

void Ostrel91ControlCoordinator::pollApplication()
{
    if (!presence_)
        return;
    // Only a change of presence acts, so a control the user activated while the application runs
    // stays active at the next look.
    const bool running = presence_();
    if (running && !appIsRunning_)
        applicationLaunched();
    else if (!running && appIsRunning_)
        applicationTerminated();
}

void Ostrel91ControlCoordinator::applicationLaunched()
{
    appIsRunning_ = true;
    activeControlID_ = nullptr;
    activationOrder_.clear();
    // A copy, because setState publishes and an observer that registers or unregisters a control
    // would otherwise change the vector during the loop.
    const auto entries = entries_;
    for (const auto& entry : entries)
        if (auto control = entry.control.lock())
            control->setState(State::appRunning);
}

void Ostrel91ControlCoordinator::applicationTerminated()
{
    appIsRunning_ = false;
    // Nobody takes the device by itself: the user presses Connect.
    const auto entries = entries_;
    // A control that took the device while the application ran is active, not appRunning, and
    // keeps it.
    for (const auto& entry : entries)
        if (auto control = entry.control.lock(); control && control->state() == State::appRunning)
            control->setState(State::appQuit);
}

bool Ostrel91ControlCoordinator::isEntered(const Ostrel91InstanceControl* id) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

} // namespace ostrel
