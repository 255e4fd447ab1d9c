#include "midi/MIDIConnectionStatusJournal.h"

#include <cstdlib>

namespace ostrel {

MIDIConnectionStatusJournal::MIDIConnectionStatusJournal(int capacity) : capacity_(capacity)
{
    if (capacity < 1)
        std::abort(); // a programming error: the history must keep at least the newest line
}

bool MIDIConnectionStatusJournal::record(std::string message, TimePoint at)
{
    if (!entries_.empty() && entries_.front().message == message)
        return false;
    ++nextID_;
    entries_.insert(entries_.begin(), MIDIConnectionStatusEntry{nextID_, at, std::move(message)});
    if (entries_.size() > size_t(capacity_))
        entries_.resize(size_t(capacity_));
    return true;
}

} // namespace ostrel
