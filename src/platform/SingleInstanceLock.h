#pragma once

#include "platform/AppPaths.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace ostrel {

// The lock that a running Ostrel 91 application holds for its whole life: an exclusive flock(2)
// on the file "ostrel91-<uid>.lock" in $XDG_RUNTIME_DIR (the temporary folder when that is not
// set, hence the user id in the name). The kernel drops the lock when the process ends, however
// it ends, so a stale file never reads as a running application.
//
// The installer asks whether the application runs (isHeld) without keeping anything. That
// question takes a shared lock for an instant, so an application starting at that very moment
// may find the file busy once: acquire() tries again for a short while before it concludes that
// another instance holds it.
class SingleInstanceLock {
public:
    static std::filesystem::path defaultPath(const AppPaths& paths);

    // Takes the lock, creating the file (mode 0600) when needed. None when another process
    // holds it, or when the file cannot be used (not a regular file of this user, say).
    static std::optional<SingleInstanceLock> acquire(const std::filesystem::path& file);
    // The same, saying why there is no lock: heldByAnotherProcess() of the error when another
    // process holds it; any other error means the file could not be used at all (a folder that
    // cannot be written, another user's file in a shared folder), which says nothing about
    // whether another copy runs.
    static std::optional<SingleInstanceLock> acquire(const std::filesystem::path& file, std::error_code& error);
    static bool heldByAnotherProcess(const std::error_code& error)
    {
        return error == std::errc::resource_unavailable_try_again;
    }

    // Whether some process holds the lock now. A missing file, or one that is not this user's
    // own regular file, is held by nobody that counts.
    static bool isHeld(const std::filesystem::path& file);

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

private:
    explicit SingleInstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace ostrel
