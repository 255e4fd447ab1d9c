#pragma once

// Sums and products of numbers read from the map. The map is outside input: a figure far beyond
// any the device has must give "no answer", never a wrapped value.

#include <cstdint>
#include <optional>

namespace ostrel::devicemaparithmetic {

inline std::optional<int64_t> add(int64_t a, int64_t b)
{
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

inline std::optional<int64_t> subtract(int64_t a, int64_t b)
{
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

inline std::optional<int64_t> multiply(int64_t a, int64_t b)
{
    int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

// Quotient truncated toward zero; nothing for a zero divisor or the one quotient that overflows.
inline std::optional<int64_t> divide(int64_t a, int64_t b)
{
    if (b == 0 || (b == -1 && a == INT64_MIN))
        return std::nullopt;
    return a / b;
}

// Quotient rounded toward minus infinity; b must be positive.
inline std::optional<int64_t> floorDivide(int64_t a, int64_t b)
{
    if (b <= 0)
        return std::nullopt;
    int64_t quotient = a / b;
    if (a % b != 0 && a < 0)
        --quotient;
    return quotient;
}

} // namespace ostrel::devicemaparithmetic
