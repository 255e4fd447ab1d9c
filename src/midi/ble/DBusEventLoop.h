#pragma once

#include <sdbus-c++/IConnection.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel {

// One D-Bus connection and the thread that serves it. Everything that touches the connection
// (proxies, calls, signal handlers) runs on that thread: other threads hand it work with post().
// Handlers must not block; they hand results to the main queue.
class DBusEventLoop {
public:
    explicit DBusEventLoop(std::unique_ptr<sdbus::IConnection> connection);
    ~DBusEventLoop();
    DBusEventLoop(const DBusEventLoop&) = delete;
    DBusEventLoop& operator=(const DBusEventLoop&) = delete;

    // Runs work on the loop thread, in the order posted. Callable from any thread.
    void post(std::function<void()> work);
    // Ends the thread after the work already posted; afterwards the connection may be used from
    // the calling thread to tear down what was built on it.
    void stop();
    // The connection: on the loop thread, or after stop().
    sdbus::IConnection& connection() { return *connection_; }

private:
    void run();
    void wake();

    std::unique_ptr<sdbus::IConnection> connection_;
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::vector<std::function<void()>> work_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ostrel
