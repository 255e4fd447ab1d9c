#pragma once

#include "editor/presentation/CantorelCommand.h"
#include "editor/presentation/CantorelKeyEvent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// The editor's keyboard shortcuts: one table from a key (modifiers and the key's own lower-case
// character) to the command it posts, built once for the process, and the few keys known by
// position (Tab, F9, the digits).
//
// On this keyboard Ctrl stands where the Mac keyboard has Command and Alt where it has Option.
// The Mac's separate Control key has no place of its own, so its shortcuts take keys that collide
// with nothing else: Ctrl+Tab and Ctrl+Shift+Tab cycle the sections, Ctrl+Alt with a digit
// addresses a snapshot (the router's own path), F9 shows or hides the sidebar, Ctrl+Shift+F steps
// the Library scope and Ctrl+Alt+Shift+S stores in R0/R1.
class CantorelShortcut {
public:
    struct Key {
        uint32_t flags = 0;    // CantorelKeyModifiers bits, reduced to CantorelKeyModifiers::relevant
        std::string character; // exactly one character, lower case

        friend bool operator==(const Key&, const Key&) = default;
    };

    // How a command's shortcut is typed, for the menus that show it: a character key, or a key
    // known by position (keyCode, with an empty character).
    struct Binding {
        uint32_t flags = 0;
        std::string character;
        uint16_t keyCode = CantorelKeyCode::none;

        friend bool operator==(const Binding&, const Binding&) = default;
    };

    // The command of a key press: `characters` is the key's own character (modifiers ignored),
    // `modifierFlags` its CantorelKeyModifiers bits; lock keys and mouse buttons are masked out.
    static std::optional<CantorelCommand> command(const std::optional<std::string>& characters, uint16_t keyCode,
                                                  uint32_t modifierFlags);
    // The digit of a main-row or keypad key, by its position.
    static std::optional<int> digit(uint16_t keyCode) { return CantorelKeyCode::digit(keyCode); }
    // The shortcut that posts `command`; none for the commands no key posts directly.
    static std::optional<Binding> binding(const CantorelCommand& command);
};

} // namespace ostrel
