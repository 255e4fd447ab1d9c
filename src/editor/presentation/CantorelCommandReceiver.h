#pragma once

#include "editor/presentation/CantorelCommandCenter.h"

#include <functional>

namespace ostrel {

// The window's end of the command channel: for as long as it exists it runs every command posted
// for its own session (by the session's key) and ignores all others silently. While
// `acceptsCommands` says no (a modal window or a sheet is up) every command is dropped; before the
// commands that change the section, the modes or the zoom, the open pop-ups are dismissed first.
class CantorelCommandReceiver {
public:
    CantorelCommandReceiver(SessionCommandKey session, std::function<void(const CantorelCommand&)> run,
                            std::function<bool()> acceptsCommands = {},
                            CantorelCommandCenter& center = CantorelCommandCenter::shared());

private:
    void received(SessionCommandKey session, const CantorelCommand& command) const;

    SessionCommandKey session_; // compared and names the window's Esc owners
    std::function<void(const CantorelCommand&)> run_;
    std::function<bool()> acceptsCommands_;
    Subscription subscription_;
};

} // namespace ostrel
