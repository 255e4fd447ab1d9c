#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// What changed in a set of folders since it was last asked, without looking at them: the kernel's
// file notifications (inotify), one watch per folder, each naming the entry that changed. A
// listing that hears of no change costs no walk of the folder, and one that hears of a few costs
// only those few. When notifications cannot be had (no watch left, a queue that overflowed) the
// changes are incomplete and the caller looks at everything. Files changed by another machine on
// a network file system are not heard of. One thread at a time (a walk on a thread of its own makes
// its watches there and hands them over).
class FolderChangeWatch {
public:
    FolderChangeWatch();
    ~FolderChangeWatch();
    FolderChangeWatch(const FolderChangeWatch&) = delete;
    FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;

    // One entry of a watched folder, or the folder itself (an empty name).
    struct Change {
        enum Kind : uint8_t {
            arrived = 1,    // made, or moved in
            left = 2,       // removed, or moved away
            written = 4,    // its contents or attributes changed
            folderGone = 8, // the watched folder itself was removed or moved
            watchEnded = 16 // the watch is over (its folder is gone); nothing more comes from it
        };
        int folder = -1; // the watch that heard it
        uint8_t kind = 0;
        bool isFolder = false; // the entry is a folder
        std::string name;
    };
    struct Changes {
        bool complete = true; // false: some were lost, or a watch could not be made
        std::vector<Change> changes;
        bool empty() const { return complete && changes.empty(); }
    };

    // Forgets every watch and everything heard so far.
    void restart();
    // Watches `folder` from now on (before it is listed, so nothing listed after is missed): the
    // watch's number, the same for a folder watched again; -1 when it cannot be watched, and then
    // the next changes are incomplete.
    int watch(const std::string& folder);
    // Stops watching (a folder that left the watched tree).
    void forget(int folder);
    // Everything heard since the last call, in the order it happened.
    Changes take();

private:
    int fd_ = -1;
    bool complete_ = false;
};

} // namespace ostrel
