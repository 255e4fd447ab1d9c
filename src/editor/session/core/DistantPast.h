#pragma once

#include "platform/MainQueue.h"

#include <limits>

namespace ostrel {

// A moment long gone: every window that ends there has ended.
inline constexpr Seconds distantPast = -std::numeric_limits<Seconds>::infinity();

} // namespace ostrel
