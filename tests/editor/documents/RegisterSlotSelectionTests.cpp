/*
 * Replays mouse clicks on a register slot selection and compares its whole state after each one. A
 * selection holds one bank, the chosen programs, an anchor from which Shift measures, and a base
 * set to which the Shift run is added. `make` sets the starting state and `select` changes it
 * click by click.
 */
#include "editor/documents/RegisterSlotSelection.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Programs = std::set<uint8_t>;

struct Click {
    uint8_t bank;
    uint8_t program;
    bool shift;
    bool ctrl;
};

// Lists all four fields, because anchor and base are not visible in the selected programs yet
// decide what the next Shift-click does.
struct Expected {
    uint8_t bank;
    Programs programs;
    uint8_t anchor;
    Programs base;
};

void expectState(const RegisterSlotSelection& s, const Expected& e, const std::string& step)
{
    EXPECT_EQ(s.bank, e.bank) << step;
    EXPECT_EQ(s.programs, e.programs) << step;
    EXPECT_EQ(s.anchor, e.anchor) << step;
    EXPECT_EQ(s.base, e.base) << step;
}

TEST(RegisterSlotSelection, ClicksFollowTheLibrarysRules)
{
    // The steps of a sequence act on one selection, so each expected state is also the start of
    // the next click.
    struct Sequence {
        const char* what;
        RegisterSlotSelection start;
        std::vector<std::pair<Click, Expected>> steps;
    };
    // In the first sequence, anchor 3 and base {3} give 3 to 7 for a click on 7; the click on 1
    // starts again from the base, so 4 to 7 fall away. After a Ctrl-click the anchor moves even
    // when that slot was just removed: {3, 4} without 3 leaves {4} with anchor 3. An ignored
    // program does not switch the bank either.
    const Sequence sequences[] = {
        {"Shift-clicks replace the run from the base",
         RegisterSlotSelection::make(9, {3}),
         {{{9, 7, true, false}, {9, {3, 4, 5, 6, 7}, 3, {3}}}, {{9, 1, true, false}, {9, {1, 2, 3}, 3, {3}}}}},
        {"Ctrl-click adds and moves the anchor; Shift extends from there",
         RegisterSlotSelection::make(9, {3, 4}),
         {{{9, 9, false, true}, {9, {3, 4, 9}, 9, {3, 4, 9}}},
          {{9, 11, true, false}, {9, {3, 4, 9, 10, 11}, 9, {3, 4, 9}}}}},
        {"Ctrl-click removes, but never the last one",
         RegisterSlotSelection::make(10, {3, 4}),
         {{{10, 3, false, true}, {10, {4}, 3, {4}}}, {{10, 4, false, true}, {10, {4}, 4, {4}}}}},
        {"Ctrl wins over Shift",
         RegisterSlotSelection::make(9, {3}),
         {{{9, 8, true, true}, {9, {3, 8}, 8, {3, 8}}}}},
        {"a plain click selects one slot",
         RegisterSlotSelection::make(9, {3, 4, 5}),
         {{{9, 20, false, false}, {9, {20}, 20, {20}}}}},
        {"program 50 and above is ignored",
         RegisterSlotSelection::make(9, {3, 4}),
         {{{9, 50, false, false}, {9, {3, 4}, 3, {3, 4}}}, {{10, 77, true, true}, {9, {3, 4}, 3, {3, 4}}}}},
        {"the other bank starts over, whatever keys are held",
         RegisterSlotSelection::make(9, {3, 4}),
         {{{10, 6, true, false}, {10, {6}, 6, {6}}}, {{9, 2, false, true}, {9, {2}, 2, {2}}}}},
    };
    for (const auto& sequence : sequences) {
        RegisterSlotSelection selection = sequence.start;
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const auto& [click, expected] = sequence.steps[i];
            selection.select(click.bank, click.program, click.shift, click.ctrl);
            expectState(selection, expected, std::string(sequence.what) + ", click " + std::to_string(i + 1));
        }
    }
}

TEST(RegisterSlotSelection, MakingASelectionDropsProgramsWithoutASlot)
{
    // With no valid program left, slot 0 is selected, so a selection is never empty.
    expectState(RegisterSlotSelection::make(9, {50, 60}), {9, {0}, 0, {0}}, "{50, 60}");
    // 55 is dropped, and the lowest remaining program, 2, becomes the anchor.
    expectState(RegisterSlotSelection::make(10, {7, 2, 55}), {10, {2, 7}, 2, {2, 7}}, "{7, 2, 55}");
    expectState(RegisterSlotSelection::make(9, {}), {9, {0}, 0, {0}}, "{}");
    EXPECT_EQ(RegisterSlotSelection::make(9, {2, 7}), RegisterSlotSelection::make(9, {7, 2, 2}));
    EXPECT_NE(RegisterSlotSelection::make(9, {2, 7}), RegisterSlotSelection::make(10, {2, 7}));
}

} // namespace
} // namespace ostrel
