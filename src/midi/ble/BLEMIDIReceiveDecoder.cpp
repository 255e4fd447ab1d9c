#include "midi/ble/BLEMIDIReceiveDecoder.h"

#include "midi/ble/BLEMIDIPacketCodec.h"

namespace ostrel {

void BLEMIDIReceiveDecoder::handleEmitted(uint8_t byte)
{
    if (byte >= 0xF8)
        return;
    if (byte >= 0xF0) {
        runningStatus_.reset();
        dataBytesRemaining_ = midiDataByteCount(byte);
        insideSysEx_ = byte == 0xF0;
    } else if (byte >= 0x80) {
        runningStatus_ = byte;
        dataBytesRemaining_ = midiDataByteCount(byte);
    } else if (dataBytesRemaining_ > 0) {
        --dataBytesRemaining_;
    } else if (runningStatus_) {
        dataBytesRemaining_ = midiRunningStatusRemainder(*runningStatus_);
    }
}

std::vector<uint8_t> BLEMIDIReceiveDecoder::decode(std::span<const uint8_t> packet)
{
    std::vector<uint8_t> out;
    const size_t n = packet.size();
    if (n < 2 || (packet[0] & 0x80) == 0 || (packet[0] & 0x40) != 0)
        return out;

    // A lone end of SysEx in a packet of its own: the adapter sends it without a timestamp.
    if (n == 2 && insideSysEx_) {
        if (packet[1] == 0xF7) {
            insideSysEx_ = false;
            out.push_back(0xF7);
            return out;
        }
        if (packet[1] >= 0x80)
            return out;
    }

    size_t i = 1;
    bool afterTimestamp = false;
    if (packet[1] & 0x80) {
        i = 2;
        afterTimestamp = true;
    }
    bool sysExTimestamp = false;
    bool afterSysEx = false;

    auto emit = [&](uint8_t byte) {
        out.push_back(byte);
        handleEmitted(byte);
        afterTimestamp = false;
        sysExTimestamp = false;
    };

    while (i < n) {
        const uint8_t b = packet[i];
        const bool nextIsStatus = i + 1 < n && (packet[i + 1] & 0x80) != 0;
        if (insideSysEx_) {
            if (b < 0x80) {
                emit(b);
            } else if (afterTimestamp || sysExTimestamp) {
                // Status bytes right after a timestamp: F7 and other system bytes end the SysEx
                // (F0 begins a new one), real-time bytes pass through and the SysEx goes on.
                out.push_back(b);
                if (b == 0xF7) {
                    insideSysEx_ = false;
                    afterSysEx = true;
                } else if (b < 0xF8) {
                    insideSysEx_ = b == 0xF0;
                }
                afterTimestamp = false;
                sysExTimestamp = false;
            } else if (nextIsStatus) {
                sysExTimestamp = true;
            } else if (b == 0xF7) {
                out.push_back(b);
                insideSysEx_ = false;
                afterSysEx = true;
                afterTimestamp = false;
                sysExTimestamp = false;
            } else if (b >= 0xF8) {
                out.push_back(b);
                afterTimestamp = false;
                sysExTimestamp = false;
            } else {
                sysExTimestamp = true;
            }
            ++i;
            continue;
        }

        if (afterSysEx && b >= 0x80) {
            // The timestamp after an end of SysEx; whatever follows it is taken as it comes.
            ++i;
            if (i < n)
                emit(packet[i]);
        } else if (afterTimestamp) {
            emit(b);
        } else if (b >= 0x80 &&
                   (nextIsStatus || (i + 1 < n && dataBytesRemaining_ == 0 && runningStatus_.has_value()))) {
            afterTimestamp = true;
        } else {
            emit(b);
        }
        afterSysEx = false;
        ++i;
    }
    return out;
}

} // namespace ostrel
