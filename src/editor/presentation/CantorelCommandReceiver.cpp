/*
 * Filters posted commands by session and by the acceptsCommands check, then hands them to the run
 * callback.
 */
#include "editor/presentation/CantorelCommandReceiver.h"

#include "editor/presentation/CantorelKeyHooks.h"

namespace ostrel {

CantorelCommandReceiver::CantorelCommandReceiver(SessionCommandKey session,
                                                 std::function<void(const CantorelCommand&)> run,
                                                 std::function<bool()> acceptsCommands, CantorelCommandCenter& center)
    : session_(session), run_(std::move(run)), acceptsCommands_(std::move(acceptsCommands))
{
    // The observer captures this, so the receiver must not move while subscribed.
    subscription_ = center.observe([this](SessionCommandKey addressee, const CantorelCommand& command) {
        received(addressee, command);
    });
}

void CantorelCommandReceiver::received(SessionCommandKey addressee, const CantorelCommand& command) const
{
    // An empty addressee is refused before the comparison, so it cannot match an empty session_.
    if (!addressee || addressee != session_ || !run_)
        return;
    if (acceptsCommands_ && !acceptsCommands_())
        return;
    // Dismissal comes first, so run_ starts with the old pop-ups already told to close.
    if (command.dismissesTransientPresentations())
        CantorelKeyHooks::of(session_).dismissAll();
    run_(command);
}

} // namespace ostrel
