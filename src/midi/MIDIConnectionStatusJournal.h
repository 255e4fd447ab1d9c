#pragma once

#include "platform/ISO8601.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// One line of the connection history.
struct MIDIConnectionStatusEntry {
    uint64_t id = 0;
    TimePoint timestamp;
    std::string message;

    friend bool operator==(const MIDIConnectionStatusEntry&, const MIDIConnectionStatusEntry&) = default;
};

// A bounded history of connection status lines, newest first. A line equal to the newest one is
// not repeated.
class MIDIConnectionStatusJournal {
public:
    explicit MIDIConnectionStatusJournal(int capacity); // capacity of at least 1

    // Returns whether an entry was added; the caller republishes the entries only then.
    bool record(std::string message, TimePoint at);

    const std::vector<MIDIConnectionStatusEntry>& entries() const { return entries_; }
    int capacity() const { return capacity_; }

private:
    int capacity_;
    std::vector<MIDIConnectionStatusEntry> entries_;
    uint64_t nextID_ = 0;
};

} // namespace ostrel
