/*
 * Turns inotify's byte stream into a list of changes per watched folder. One non-blocking
 * descriptor carries all the watches: watch() and forget() add and remove folders on it, and
 * take() drains it without waiting, translating each record through kindOf(). A flag remembers
 * that a folder could not be watched, so the next take() reports its list as incomplete. restart()
 * closes the descriptor, which drops the watches and unread events together, and opens a new one.
 */
#include "platform/FolderChangeWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel {

namespace {

// Any change to what a listing shows: a file or folder made, removed, renamed, written or its
// attributes changed, and the folder itself removed or moved.
constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

uint8_t kindOf(uint32_t mask)
{
    uint8_t kind = 0;
    if (mask & (IN_CREATE | IN_MOVED_TO))
        kind |= FolderChangeWatch::Change::arrived;
    if (mask & (IN_DELETE | IN_MOVED_FROM))
        kind |= FolderChangeWatch::Change::left;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB))
        kind |= FolderChangeWatch::Change::written;
    // The kernel sends IN_UNMOUNT, and IN_IGNORED below, without being asked, so neither is part
    // of `changes`.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
        kind |= FolderChangeWatch::Change::folderGone;
    if (mask & IN_IGNORED)
        kind |= FolderChangeWatch::Change::watchEnded;
    return kind;
}

} // namespace

FolderChangeWatch::FolderChangeWatch()
{
    restart();
}

FolderChangeWatch::~FolderChangeWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderChangeWatch::restart()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    complete_ = fd_ >= 0;
}

int FolderChangeWatch::watch(const std::string& folder)
{
    const int id = fd_ < 0 ? -1 : ::inotify_add_watch(fd_, folder.c_str(), changes);
    if (id < 0)
        complete_ = false;
    return id;
}

void FolderChangeWatch::forget(int folder)
{
    // Removing a watch makes the kernel queue IN_IGNORED, so a later take() still reports
    // watchEnded for this number.
    if (fd_ >= 0 && folder >= 0)
        ::inotify_rm_watch(fd_, folder);
}

FolderChangeWatch::Changes FolderChangeWatch::take()
{
    Changes heard;
    heard.complete = complete_;
    // What was missed is told once; the caller's look at everything starts afresh.
    complete_ = fd_ >= 0;
    if (fd_ < 0)
        return heard;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // Only whole records are returned. Once the queue is empty the read fails with EAGAIN,
        // which ends the loop.
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // `len` counts the zero bytes that pad the name: "a.txt" takes 16, so the step is 16 +
            // 16 = 32. Stepping before the overflow test keeps its `continue` from reading the
            // same record forever.
            at += ssize_t(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                heard.complete = false;
                continue;
            }
            Change change;
            change.folder = event.wd;
            change.kind = kindOf(event.mask);
            change.isFolder = (event.mask & IN_ISDIR) != 0;
            if (event.len > 0)
                change.name.assign(name, ::strnlen(name, event.len));
            heard.changes.push_back(std::move(change));
        }
    }
    return heard;
}

} // namespace ostrel
