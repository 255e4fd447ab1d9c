#include "platform/SingleInstanceLock.h"

#include "platform/FileIO.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ostrel {

namespace {

// Opens the lock file without following a link planted in its place; only this user's own
// regular file is trusted (the fallback folder is shared by every user).
int openOwnLockFile(const std::filesystem::path& file, bool create, std::error_code& error)
{
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    const int fd = ::open(file.c_str(), flags, 0600);
    if (fd < 0) {
        error = {errno, std::generic_category()};
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        error = {errno, std::generic_category()};
    else if (!S_ISREG(st.st_mode))
        error = FileReadError::notRegularFile;
    else if (st.st_uid != ::geteuid())
        error = std::make_error_code(std::errc::permission_denied);
    if (error) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int flockRetryingOnSignal(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

std::filesystem::path SingleInstanceLock::defaultPath(const AppPaths& paths)
{
    return paths.runtimeDir / ("ostrel91-" + std::to_string(::geteuid()) + ".lock");
}

std::optional<SingleInstanceLock> SingleInstanceLock::acquire(const std::filesystem::path& file)
{
    std::error_code error;
    return acquire(file, error);
}

std::optional<SingleInstanceLock> SingleInstanceLock::acquire(const std::filesystem::path& file, std::error_code& error)
{
    error.clear();
    const int fd = openOwnLockFile(file, true, error);
    if (fd < 0)
        return std::nullopt;
    // Someone asking isHeld() holds a shared lock for microseconds; a running instance holds it
    // for good. A few tries over a tenth of a second tell the two apart.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (flockRetryingOnSignal(fd, LOCK_EX | LOCK_NB) == 0)
            return SingleInstanceLock(fd);
        error = {errno, std::generic_category()};
        if (errno != EWOULDBLOCK)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return std::nullopt;
}

bool SingleInstanceLock::isHeld(const std::filesystem::path& file)
{
    std::error_code error;
    const int fd = openOwnLockFile(file, false, error);
    if (fd < 0)
        return false;
    const bool held = flockRetryingOnSignal(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Closing the descriptor releases the shared lock, if it was taken.
    ::close(fd);
    return held;
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace ostrel
