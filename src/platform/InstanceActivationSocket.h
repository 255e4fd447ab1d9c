#pragma once

#include "platform/AppPaths.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace ostrel {

// The running application's door for later launches of it: a Unix socket "ostrel91-<uid>.socket"
// in $XDG_RUNTIME_DIR, on which a second copy asks the first to bring its window forward before
// it exits. Only requests from processes of the same user are taken; the request is one short
// line and nothing else is ever read from the socket.
class InstanceActivationSocket {
public:
    static std::filesystem::path defaultPath(const AppPaths& paths);

    // Listens at `file`, replacing a socket file left by a copy that ended. Call it only while
    // holding the SingleInstanceLock: the file then belongs to nobody else. `activated` runs on
    // the socket's own thread, once per request. None when the socket cannot be made.
    static std::unique_ptr<InstanceActivationSocket> listen(const std::filesystem::path& file,
                                                            std::function<void()> activated);

    // Asks the copy listening at `file` to come forward; false when nobody answered the door.
    static bool requestActivation(const std::filesystem::path& file);

    ~InstanceActivationSocket();
    InstanceActivationSocket(const InstanceActivationSocket&) = delete;
    InstanceActivationSocket& operator=(const InstanceActivationSocket&) = delete;

private:
    InstanceActivationSocket(std::filesystem::path file, int listener, int wakeRead, int wakeWrite,
                             std::function<void()> activated);
    void run();
    void serve(int connection);

    std::filesystem::path file_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::function<void()> activated_;
    std::thread thread_;
};

} // namespace ostrel
