/*
 * Checks the watch over a single MIDI send, where the output's answer races a watchdog timer.
 * watch() starts the timer and returns the completion the output calls; whichever comes first
 * reaches the owner through a handler. After the watchdog, an answer can still arrive as a late
 * one, unless the watch was forgotten, replaced or destroyed. Both tests run on a manual queue, so
 * the order of events is fixed by the script.
 */
#include "editor/session/core/WatchedSend.h"

#include "midi/MIDITransportError.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Each case watches one send with a 3 s watchdog, then plays the output's answer, the clock and the
// owner through a script, and checks what the owner heard and where the watch stands at the end.
TEST(WatchedSend, WhicheverOfTheAnswerAndTheWatchdogComesFirstDecides)
{
    enum class Step { confirm, refuse, advance, forget, watchAnother, ownerGone };
    struct Do {
        Step step;
        double seconds = 0; // for advance
    };
    struct Case {
        const char* name;
        bool hearsLate;
        std::vector<Do> script;
        std::vector<std::string> heard;
        // The state expected once the script has ended: open while neither answer nor watchdog has
        // come, awaiting a late answer once the watchdog has passed with a late handler set.
        bool open = false;
        bool awaitsLate = false;
    };
    const std::string refused = MIDITransportError::destinationNotFound().what();
    const Case cases[] = {
        {"confirmed: the watchdog is ignored", true, {{Step::confirm}, {Step::advance, 5}}, {"answered confirmed"}},
        {"refused: its error reaches the owner", true, {{Step::refuse}, {Step::advance, 5}}, {"answered " + refused}},
        {"the watchdog waits its whole time", true, {{Step::advance, 2.99}}, {}, true},
        {"watchdog first, then the late confirmation",
         true,
         {{Step::advance, 3.0}, {Step::confirm}},
         {"unconfirmed", "late confirmed"}},
        {"watchdog first: the late answer is still awaited",
         true,
         {{Step::advance, 3.0}},
         {"unconfirmed"},
         false,
         true},
        {"watchdog first, and no one listens for a late answer",
         false,
         {{Step::advance, 3.0}, {Step::refuse}},
         {"unconfirmed"}},
        {"forgotten: neither the answer nor the watchdog is heard",
         true,
         {{Step::forget}, {Step::advance, 5}, {Step::confirm}},
         {}},
        {"forgotten after the watchdog: the late answer is not heard",
         true,
         {{Step::advance, 3.0}, {Step::forget}, {Step::confirm}},
         {"unconfirmed"}},
        {"another send watched in its place",
         true,
         {{Step::watchAnother}, {Step::confirm}, {Step::advance, 5}},
         {},
         true},
        {"owner gone", true, {{Step::ownerGone}, {Step::confirm}, {Step::advance, 5}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualMainQueue queue;
        std::vector<std::string> heard;
        const auto text = [](const MIDISendResult& r) { return r.failed() ? r.errorDescription() : "confirmed"; };
        WatchedSend::Handlers on;
        on.answered = [&](const MIDISendResult& r) { heard.push_back("answered " + text(r)); };
        on.unconfirmed = [&] { heard.push_back("unconfirmed"); };
        // Otherwise the handler stays empty, and a late answer must then be dropped without
        // calling it.
        if (c.hearsLate)
            on.late = [&](const MIDISendResult& r) { heard.push_back("late " + text(r)); };
        const WatchedSend::Timer after = [&queue](Seconds delay, std::function<void()> work) {
            queue.asyncAfter(delay, std::move(work));
        };

        auto owner = std::make_unique<WatchedSend>();
        // The completion is held by the test and not by the owner, so a script can call it after
        // the owner has forgotten the send or is gone.
        MIDISendCompletion done = owner->watch(after, 3.0, on);
        for (const auto& d : c.script) {
            switch (d.step) {
            case Step::confirm: done({}); break;
            case Step::refuse: done(MIDISendResult::failure(MIDITransportError::destinationNotFound())); break;
            case Step::advance: queue.advance(d.seconds); break;
            case Step::forget: owner->forget(); break;
            // Uses 10 s and no handlers, so after the script's 5 s the new watch is still open,
            // and the old completion must not close it.
            case Step::watchAnother: owner->watch(after, 10.0, {}); break;
            case Step::ownerGone: owner.reset(); break;
            }
        }
        EXPECT_EQ(heard, c.heard);
        // After ownerGone there is no object left to ask; what was heard is the whole check.
        if (owner) {
            EXPECT_EQ(owner->isOpen(), c.open);
            EXPECT_EQ(owner->awaitsLateAnswer(), c.awaitsLate);
        }
    }
}

// The owner may watch its next send from inside a handler: that send is open, and only its own
// answer and watchdog count from then on.
TEST(WatchedSend, AHandlerMayWatchTheNextSend)
{
    ManualMainQueue queue;
    const WatchedSend::Timer after = [&queue](Seconds delay, std::function<void()> work) {
        queue.asyncAfter(delay, std::move(work));
    };
    WatchedSend watch;
    std::vector<std::string> heard;
    MIDISendCompletion second;
    WatchedSend::Handlers next;
    next.unconfirmed = [&] { heard.push_back("second unconfirmed"); };
    WatchedSend::Handlers on;
    on.unconfirmed = [&] {
        heard.push_back("first unconfirmed");
        // Starts a new watch while the first one's handler is still running. The watch must settle
        // its own state before calling the handler, or it would overwrite that of the new send.
        second = watch.watch(after, 3.0, next);
    };
    on.late = [&](const MIDISendResult&) { heard.push_back("first late"); };
    MIDISendCompletion first = watch.watch(after, 1.0, on);
    queue.advance(1.0);
    // This is the second send, begun at 1.0 s and due at 4.0 s.
    EXPECT_TRUE(watch.isOpen());
    // The first send's answer comes after it was replaced, so it must neither reach on.late nor
    // close the second watch.
    first({});
    queue.advance(3.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"first unconfirmed", "second unconfirmed"}));
}

} // namespace
} // namespace ostrel
