#pragma once

#include "emulator/VOR91Emulator.h"
#include "protocol/PCM91SysEx.h"

#include <optional>

namespace ostrel::e2e {

// The Verbose Mode (0x1E) the device last heard, in either model's form; none before any. The
// session turns the device's verbose display traffic off while it asks the device about its
// parameters (as it does for a read or a Library scan), and back on once none of them needs the
// device any more: the wire's own mark of a metadata discovery's start and end.
inline std::optional<int> lastVerboseMode(const VOR91Emulator& device)
{
    for (auto m = device.received.rbegin(); m != device.received.rend(); ++m) {
        if (m->size() < 7 || (*m)[0] != 0xF0 || (*m)[4] != 0x1E)
            continue;
        for (const auto product : {PCMProductID::pcm91, PCMProductID::pcm90})
            for (const int mode : {0, 1})
                if (*m == PCM91SysEx::verboseMode((*m)[3], product, mode))
                    return mode;
    }
    return std::nullopt;
}

// The device's verbose display is held off by the session.
inline bool verboseDisplayHeldOff(const VOR91Emulator& device)
{
    return lastVerboseMode(device) == 0;
}

} // namespace ostrel::e2e
