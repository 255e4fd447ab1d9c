#pragma once

#include "platform/UUID.h"

#include <functional>
#include <vector>

namespace ostrel {

// The sub-parameter stars whose popovers are open, in the order they opened, so that Esc folds
// the most recently opened one first. One list for the process (tests make their own); used on
// the main thread only.
class PCM91OpenStarRegistry {
public:
    struct Entry {
        UUID id;
        std::function<void()> fold;
    };

    static PCM91OpenStarRegistry& shared();

    void append(const UUID& id, std::function<void()> fold);
    // Removes every entry with this id; one that is not there is no error.
    void remove(const UUID& id);
    // Takes the most recently opened star off the list and folds it; false when none is open.
    bool foldMostRecent();

    bool isEmpty() const { return entries_.empty(); }
    std::vector<UUID> openStars() const;

private:
    std::vector<Entry> entries_;
};

} // namespace ostrel
