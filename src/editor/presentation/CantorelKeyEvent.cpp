/*
 * Translates between digits and physical key codes through two tables indexed by the digit.
 */
#include "editor/presentation/CantorelKeyEvent.h"

#include <array>

namespace ostrel {

namespace {

// Digit d's key: main row, then keypad.
constexpr std::array<uint16_t, 10> mainRow{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
// The codes jump from 89 for 7 to 91 for 8, so subtracting 82 would not give the digit.
constexpr std::array<uint16_t, 10> keypad{82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

} // namespace

uint16_t CantorelKeyCode::mainRowDigit(int digit)
{
    return digit >= 0 && digit <= 9 ? mainRow[static_cast<size_t>(digit)] : none;
}

std::optional<int> CantorelKeyCode::digit(uint16_t keyCode)
{
    for (int d = 0; d <= 9; ++d)
        if (mainRow[static_cast<size_t>(d)] == keyCode || keypad[static_cast<size_t>(d)] == keyCode)
            return d;
    return std::nullopt;
}

} // namespace ostrel
