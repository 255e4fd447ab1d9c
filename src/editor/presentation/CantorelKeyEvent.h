#pragma once

#include "platform/MainQueue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// The modifier keys of a key event, as bits. The values are those of the toolkit's modifier keys,
// so a view hands its flags over unchanged. The Ctrl key takes the place that the Command key has
// on a Mac keyboard, and Alt that of Option.
struct CantorelKeyModifiers {
    static constexpr uint32_t shift = 1;
    static constexpr uint32_t ctrl = 2;
    static constexpr uint32_t alt = 4;
    // Only these take part in a shortcut: lock keys and mouse buttons never do.
    static constexpr uint32_t relevant = shift | ctrl | alt;
};

// The physical keys the router knows by position, whatever the layout or the modifiers make of
// them: Tab, Esc, F9 and the digits of the main row and the numeric keypad.
struct CantorelKeyCode {
    static constexpr uint16_t tab = 48;
    static constexpr uint16_t escape = 53;
    static constexpr uint16_t f9 = 101;
    static constexpr uint16_t none = 0xFFFF; // a key the router does not know by position

    // The main-row key of a digit 0-9.
    static uint16_t mainRowDigit(int digit);
    // The digit of a main-row or keypad key; none for every other key.
    static std::optional<int> digit(uint16_t keyCode);
};

// One key press as the keyboard router sees it.
struct CantorelKeyEvent {
    uint16_t keyCode = CantorelKeyCode::none;
    std::optional<std::string> characters;                 // as typed, modifiers applied
    std::optional<std::string> charactersIgnoringModifiers; // the key's own character
    uint32_t modifierFlags = 0;                             // CantorelKeyModifiers bits
    bool isRepeat = false;                                  // produced by holding the key
    Seconds timestamp = 0;                                  // seconds on a monotonic clock

    friend bool operator==(const CantorelKeyEvent&, const CantorelKeyEvent&) = default;
};

} // namespace ostrel
