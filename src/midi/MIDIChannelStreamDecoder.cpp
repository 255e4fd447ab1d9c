/*
 * Builds whole channel messages from a MIDI stream one byte at a time. Status bytes set or clear
 * the running status, and data bytes gather behind it until the message is full.
 */
#include "midi/MIDIChannelStreamDecoder.h"

namespace ostrel {

std::optional<std::vector<uint8_t>> MIDIChannelStreamDecoder::append(uint8_t b)
{
    if (b >= 0xF8) // real-time bytes interrupt nothing
        return std::nullopt;
    if (insideSysEx) {
        if (b == 0xF7) {
            insideSysEx = false;
            return std::nullopt;
        }
        if (b < 0x80 || b == 0xF0)
            return std::nullopt;
        insideSysEx = false; // a status byte ends the SysEx message and is handled below
    }
    if (b == 0xF0) {
        insideSysEx = true;
        runningStatus.reset();
        dataBytes.clear();
        return std::nullopt;
    }
    if (b >= 0x80 && b <= 0xEF) {
        runningStatus = b;
        dataBytes.clear();
        return std::nullopt;
    }
    if (b >= 0xF1) { // system common: not delivered, and it ends the running status
        runningStatus.reset();
        dataBytes.clear();
        return std::nullopt;
    }
    // Data bytes with no status in force, such as those after F6, are dropped.
    if (!runningStatus)
        return std::nullopt;
    dataBytes.push_back(b);
    const uint8_t high = *runningStatus & 0xF0;
    // Program change (C0) and channel pressure (D0) carry one data byte, the other kinds two.
    const size_t length = (high == 0xC0 || high == 0xD0) ? 1 : 2;
    if (dataBytes.size() < length)
        return std::nullopt;
    std::vector<uint8_t> message;
    message.reserve(length + 1);
    message.push_back(*runningStatus);
    message.insert(message.end(), dataBytes.begin(), dataBytes.end());
    // The status stays, so 90 3C 40 3E 40 gives 90 3C 40 and then 90 3E 40.
    dataBytes.clear();
    return message;
}

void MIDIChannelStreamDecoder::reset()
{
    runningStatus.reset();
    dataBytes.clear();
    insideSysEx = false;
}

} // namespace ostrel
