#pragma once

#include "platform/ISO8601.h"

#include <string>

namespace ostrel {

// One step of the edit history as the undo history lists it: ids count from 1, the undo entries
// from the oldest first (done), then the redo entries from the next one to redo (not done).
struct EditHistoryStep {
    int id = 0;
    std::string label;
    TimePoint time{};
    bool isDone = true;
    friend bool operator==(const EditHistoryStep&, const EditHistoryStep&) = default;
};

} // namespace ostrel
