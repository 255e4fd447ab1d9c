#pragma once

#include "editor/session/core/DeviceRequestLane.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ostrel {

// The wire a class's request lane sends on in a test: every message is kept with the completion
// the output would run, so the test confirms, refuses or leaves each send unconfirmed.
struct HeldRequestWire {
    struct Sent {
        std::vector<uint8_t> bytes;
        MIDISendCompletion done;
    };
    std::vector<Sent> wire;
    DeviceRequestLane::Send send()
    {
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion done) {
            wire.push_back({std::move(bytes), std::move(done)});
        };
    }
};

} // namespace ostrel
