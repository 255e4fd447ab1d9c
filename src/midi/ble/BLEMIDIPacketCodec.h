#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ostrel {

// Wraps outgoing MIDI bytes into BLE-MIDI packets for the adapter's data characteristic: each packet
// starts with a header byte holding the high bits of a 13-bit millisecond timestamp, and timestamp
// bytes holding its low 7 bits stand before status bytes. All bytes of one call share one timestamp.
namespace BLEMIDIPacketCodec {

// Cuts `bytes` into packets of at most `maximumPacketSize` bytes (never fewer than 3), in sending
// order. A complete SysEx message (F0 … F7) is laid out as one message whose continuation packets
// carry no timestamp; anything else is laid out as a stream. Empty input gives no packets.
std::vector<std::vector<uint8_t>> packets(std::span<const uint8_t> bytes, int maximumPacketSize, uint16_t timestamp);

// Milliseconds since boot on the monotonic clock, modulo 8192.
uint16_t currentTimestamp();

// The header and timestamp bytes of a timestamp; bits above 12 are ignored.
constexpr uint8_t headerByte(uint16_t timestamp)
{
    return static_cast<uint8_t>(0x80 | ((timestamp >> 7) & 0x3F));
}
constexpr uint8_t timestampByte(uint16_t timestamp)
{
    return static_cast<uint8_t>(0x80 | (timestamp & 0x7F));
}

} // namespace BLEMIDIPacketCodec

// Data bytes that follow a status byte, shared by the packet writer and the receive decoder:
// channel messages 80-BF and E0-EF take 2, C0-DF take 1; F1 and F3 take 1, F2 takes 2; F0 and
// F4-F7 take none (SysEx data is not counted). Real-time bytes F8-FF take none.
constexpr int midiDataByteCount(uint8_t status)
{
    if (status >= 0xC0 && status <= 0xDF)
        return 1;
    if (status >= 0x80 && status <= 0xEF)
        return 2;
    if (status == 0xF1 || status == 0xF3)
        return 1;
    if (status == 0xF2)
        return 2;
    return 0;
}

// Data bytes still expected after a data byte that starts a new running-status message.
constexpr int midiRunningStatusRemainder(uint8_t runningStatus)
{
    return (runningStatus >= 0xC0 && runningStatus <= 0xDF) ? 0 : 1;
}

} // namespace ostrel
