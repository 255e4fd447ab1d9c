#pragma once

#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"

#include <functional>
#include <memory>

namespace ostrel {

// One message on the output, watched for its confirmation: whichever of the output's answer and
// the watchdog comes first decides, and the other is ignored, or heard as late when its owner
// asked for that. Phases: open -> answered | given up (-> heard late). Used by the request lane
// and by the sends of verbose mode, program selection and register writes; main thread only (an
// output that answers on another thread is handed to the main queue by the owner first).
//
// The watchdog and the completion hold the watch weakly: once its owner forgets it, watches
// another send with it or is gone, they do nothing.
class WatchedSend {
public:
    // Runs `work` on the main queue `delay` seconds from now. The watchdog is never cancelled: once
    // the send is decided or forgotten, it finds nothing to do.
    using Timer = std::function<void(Seconds delay, std::function<void()> work)>;

    struct Handlers {
        // The output answered first: it confirmed the send, or refused it with its error.
        std::function<void(const MIDISendResult&)> answered;
        // The watchdog came first: the output did not confirm the send in time.
        std::function<void()> unconfirmed;
        // The output answered after the watchdog had given up on the send; unset, that answer is
        // ignored.
        std::function<void(const MIDISendResult&)> late;
    };

    // Starts watching one send, forgetting the one watched before: arms the watchdog `timeout`
    // seconds from now and returns the completion to hand to the output with the message.
    MIDISendCompletion watch(const Timer& after, Seconds timeout, Handlers handlers);
    // Neither the output's answer nor the watchdog of the send watched now does anything more.
    void forget();

    // Watched, and neither answered nor given up yet.
    bool isOpen() const;
    // Given up by the watchdog, and its late answer is still wanted.
    bool awaitsLateAnswer() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace ostrel
