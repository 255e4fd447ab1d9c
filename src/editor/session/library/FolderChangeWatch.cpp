#include "editor/session/library/FolderChangeWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel {

namespace {

// Any change to what a listing shows: a file or folder made, removed, renamed, written or its
// attributes changed, and the folder itself removed or moved.
constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Reads every pending notification; whether there was any (or the queue overflowed).
bool drain(int fd)
{
    bool any = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return any;
    }
}

} // namespace

FolderChangeWatch::FolderChangeWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderChangeWatch::~FolderChangeWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderChangeWatch::beginLook()
{
    if (fd_ >= 0)
        drain(fd_);
    complete_ = fd_ >= 0;
    watched_ = 0;
}

bool FolderChangeWatch::watch(const std::string& folder)
{
    // Watching a folder again keeps its one watch.
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), changes) < 0) {
        complete_ = false;
        return false;
    }
    ++watched_;
    return true;
}

bool FolderChangeWatch::mayHaveChanged()
{
    // A folder that could not be opened was not watched: only a look tells whether it is there now.
    if (!complete_ || watched_ == 0)
        return true;
    if (drain(fd_)) {
        // What was noted is answered once; the caller's next look starts afresh.
        complete_ = false;
        return true;
    }
    return false;
}

} // namespace ostrel
