#pragma once

#include "platform/MainQueue.h"

#include <optional>

namespace ostrel {

// The first press of a possible double press of Esc: its key-event time, or none.
struct PCM91DoublePress {
    std::optional<Seconds> lastPress;
    friend bool operator==(const PCM91DoublePress&, const PCM91DoublePress&) = default;
};

} // namespace ostrel
