#pragma once

#include "editor/presentation/CantorelCommand.h"
#include "editor/session/core/SessionCommandKey.h"
#include "platform/Published.h"

#include <functional>

namespace ostrel {

// The notification "Cantorel.EditorCommand": one process-wide channel on which menus, shortcuts
// and the application post editor commands, each naming by its key the session it is for. Delivery is
// synchronous, on the posting thread (always the main thread). Several windows of one process
// (plug-in instances in one host) share it; each runs only the commands for its own session.
class CantorelCommandCenter {
public:
    static constexpr const char* notificationName = "Cantorel.EditorCommand";

    static CantorelCommandCenter& shared();

    // `session` is the command's addressee; none reaches no window.
    void post(SessionCommandKey session, const CantorelCommand& command) const { posted_.emit(session, command); }
    Subscription observe(std::function<void(SessionCommandKey, const CantorelCommand&)> observer)
    {
        return posted_.connect(std::move(observer));
    }

private:
    Signal<SessionCommandKey, const CantorelCommand&> posted_;
};

} // namespace ostrel
