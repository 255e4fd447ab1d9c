#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <span>

namespace ostrel {

// The programs selected in one user register bank (R0 or R1) of the library. A plain click
// selects one slot, Ctrl-click adds or removes one, Shift-click selects a run from the last
// clicked slot.
struct RegisterSlotSelection {
    uint8_t bank = 9;
    std::set<uint8_t> programs{0}; // never empty, each 0-49
    uint8_t anchor = 0;            // where a Shift-click extends from
    std::set<uint8_t> base{0};     // what a Shift-click extends: the selection after the last plain or Ctrl click

    // Programs above 49 are dropped; with none left the selection is program 0.
    static RegisterSlotSelection make(uint8_t bank, std::span<const uint8_t> programs);
    static RegisterSlotSelection make(uint8_t bank, std::initializer_list<uint8_t> programs);

    // `extending` while Shift is held, `toggling` while Ctrl is held (toggling wins).
    void select(uint8_t bank, uint8_t program, bool extending, bool toggling);

    friend bool operator==(const RegisterSlotSelection&, const RegisterSlotSelection&) = default;
};

} // namespace ostrel
