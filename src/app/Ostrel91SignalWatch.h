#pragma once

#include <functional>
#include <thread>

namespace ostrel {

// SIGTERM and SIGINT end the application as Quit does: the handler only writes one byte to a
// pipe, and a thread that waits on the pipe hands the request to the message thread.
class Ostrel91SignalWatch {
public:
    // `requested` runs on the watch's own thread once per signal; it must only post work.
    explicit Ostrel91SignalWatch(std::function<void()> requested);
    ~Ostrel91SignalWatch();
    Ostrel91SignalWatch(const Ostrel91SignalWatch&) = delete;
    Ostrel91SignalWatch& operator=(const Ostrel91SignalWatch&) = delete;

    bool isInstalled() const { return thread_.joinable(); }

private:
    void run();

    std::function<void()> requested_;
    std::thread thread_;
};

} // namespace ostrel
