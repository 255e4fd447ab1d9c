#pragma once

#include <cstddef>

namespace ostrel {

// Mixes one more field's hash into a record's hash.
inline void hashCombine(size_t& seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace ostrel
