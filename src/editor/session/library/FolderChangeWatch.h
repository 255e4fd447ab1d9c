#pragma once

#include <string>

namespace ostrel {

// Tells whether anything changed in a set of folders since they were last looked at, without
// looking: the kernel's file notifications (inotify) for each folder watched. A listing that
// finds nothing changed costs no walk of the folder. When notifications cannot be had (no
// watch left, a queue that overflowed) it answers that something may have changed, so the caller
// looks. Files changed by another machine on a network file system are not seen until the
// folder is walked again for another reason. Main thread only.
class FolderChangeWatch {
public:
    FolderChangeWatch();
    ~FolderChangeWatch();
    FolderChangeWatch(const FolderChangeWatch&) = delete;
    FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;

    // Starts a new look: forgets what was noted, so that what changes from now on is noted.
    void beginLook();
    // Watches `folder` (before it is listed, so nothing listed after is missed); false when it
    // cannot be watched, and then mayHaveChanged() holds until the next look.
    bool watch(const std::string& folder);
    // Whether anything in a watched folder may have changed since the last look began.
    bool mayHaveChanged();

private:
    int fd_ = -1;
    bool complete_ = false; // every folder of the last look is watched
    int watched_ = 0;
};

} // namespace ostrel
