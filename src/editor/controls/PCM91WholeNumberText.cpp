#include "editor/controls/PCM91WholeNumberText.h"

#include <fmt/format.h>

#include <cmath>

namespace ostrel {

std::string pcm91WholeNumberText(double value)
{
    if (!std::isfinite(value))
        return "";
    const double rounded = std::round(value);
    // Within ±2^53 every whole number is exact and fits a 64-bit integer; beyond, print the double.
    if (std::fabs(rounded) < 9007199254740992.0)
        return fmt::format("{}", static_cast<long long>(rounded));
    return fmt::format("{:.0f}", rounded);
}

} // namespace ostrel
