/*
 * Builds and updates a selection of program slots within one bank. Both make overloads and select
 * drop programs above 49 and keep programs non-empty. After a plain or toggling click base equals
 * programs, while an extending click reads anchor and base and leaves both as they were.
 */
#include "editor/documents/RegisterSlotSelection.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr uint8_t lastProgram = 49;

} // namespace

RegisterSlotSelection RegisterSlotSelection::make(uint8_t bank, std::span<const uint8_t> programs)
{
    RegisterSlotSelection selection;
    selection.bank = bank;
    selection.programs.clear();
    for (uint8_t program : programs)
        if (program <= lastProgram)
            selection.programs.insert(program);
    if (selection.programs.empty())
        selection.programs.insert(0);
    // The set is ordered, so the anchor is the lowest kept program: input 7, 3, 60 gives anchor 3.
    selection.anchor = *selection.programs.begin();
    selection.base = selection.programs;
    return selection;
}

RegisterSlotSelection RegisterSlotSelection::make(uint8_t bank, std::initializer_list<uint8_t> programs)
{
    return make(bank, std::span<const uint8_t>(programs.begin(), programs.size()));
}

void RegisterSlotSelection::select(uint8_t clickedBank, uint8_t program, bool extending, bool toggling)
{
    if (program > lastProgram)
        return;
    if (clickedBank != bank || (!toggling && !extending)) {
        // A click in the other bank starts over there, whatever keys are held.
        bank = clickedBank;
        programs = base = {program};
        anchor = program;
        return;
    }
    if (toggling) {
        if (!programs.contains(program))
            programs.insert(program);
        else if (programs.size() >= 2)
            programs.erase(program);
        // The anchor moves even when this click removed the program or kept it as the last one
        // left.
        anchor = program;
        base = programs;
        return;
    }
    // Rebuilt from the base every time, so successive Shift-clicks replace the run.
    const uint8_t lo = std::min(anchor, program);
    const uint8_t hi = std::max(anchor, program);
    // With base {3, 10} and anchor 10, extending to 12 gives 3, 10, 11, 12; extending next to 11
    // gives 3, 10, 11.
    programs = base;
    for (int p = lo; p <= hi; ++p)
        programs.insert(uint8_t(p));
}

} // namespace ostrel
