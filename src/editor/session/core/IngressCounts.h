#pragma once

#include <cstdint>

namespace ostrel {

// The input's running totals, as counted by the transport.
struct IngressCounts {
    int64_t bytes = 0;
    int64_t packets = 0;
    int64_t messages = 0;
};

} // namespace ostrel
