#pragma once

#include <functional>
#include <thread>

namespace ostrel {

// SIGTERM and SIGINT end the application as Quit does: the handler only writes one byte to a
// pipe, and a thread that waits on the pipe hands the request to the message thread. Should the
// message thread not get there (stuck in a call that does not return), a second signal, or the
// grace period after the first, ends the process the default way: a signal always ends it.
class Ostrel91SignalWatch {
public:
    // `requested` runs on the watch's own thread once per signal; it must only post work.
    explicit Ostrel91SignalWatch(std::function<void()> requested);
    ~Ostrel91SignalWatch();
    Ostrel91SignalWatch(const Ostrel91SignalWatch&) = delete;
    Ostrel91SignalWatch& operator=(const Ostrel91SignalWatch&) = delete;

    bool isInstalled() const { return thread_.joinable(); }

    // How long an orderly quit may take after the first signal. Every kept file is written
    // atomically, so ending in the middle of a write loses only that write.
    static constexpr int graceMilliseconds = 15000;

private:
    void run();

    std::function<void()> requested_;
    std::thread thread_;
};

} // namespace ostrel
