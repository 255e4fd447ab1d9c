/*
 * Settles one send between the output's answer and a timeout by moving a stage from open to over,
 * through givenUp when a late answer is wanted. Each watch() makes a new state that the timer and
 * the returned completion reach only weakly. forget() drops the owning pointer, after which
 * neither finds anything to act on.
 */
#include "editor/session/core/WatchedSend.h"

#include <utility>

namespace ostrel {

struct WatchedSend::State {
    enum class Stage { open, givenUp, over };
    Stage stage = Stage::open;
    Handlers handlers;

    // A handler may forget this watch or start the next one: the caller keeps the state alive, and
    // the handler runs from its own copy.
    void answer(const MIDISendResult& result)
    {
        if (stage == Stage::open) {
            // The stage moves before the handler runs, so a second answer or the watchdog finds
            // the send decided.
            stage = Stage::over;
            if (auto answered = std::move(handlers.answered))
                answered(result);
        } else if (stage == Stage::givenUp) {
            stage = Stage::over;
            if (auto late = std::move(handlers.late))
                late(result);
        }
    }

    void giveUp()
    {
        if (stage != Stage::open)
            return;
        // Without a `late` handler the send is over at once and awaitsLateAnswer() stays false.
        stage = handlers.late ? Stage::givenUp : Stage::over;
        if (auto unconfirmed = std::move(handlers.unconfirmed))
            unconfirmed();
    }
};

MIDISendCompletion WatchedSend::watch(const Timer& after, Seconds timeout, Handlers handlers)
{
    forget();
    state_ = std::make_shared<State>();
    state_->handlers = std::move(handlers);
    std::weak_ptr<State> weak = state_;
    after(timeout, [weak] {
        if (auto state = weak.lock())
            state->giveUp();
    });
    return [weak](const MIDISendResult& result) {
        if (auto state = weak.lock())
            state->answer(result);
    };
}

void WatchedSend::forget()
{
    state_.reset();
}

bool WatchedSend::isOpen() const
{
    return state_ && state_->stage == State::Stage::open;
}

bool WatchedSend::awaitsLateAnswer() const
{
    return state_ && state_->stage == State::Stage::givenUp;
}

} // namespace ostrel
