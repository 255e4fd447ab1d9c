/*
 * Checks how a library slot is labelled and identified, using plain values without a session.
 */
#include "editor/session/core/PCMLibraryPreset.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(LibrarySlot, LabelsAndIdentifiers)
{
    struct Case {
        uint8_t bank;
        uint8_t program;
        const char* label;
    };
    // The label splits the program by ten, so 123 reads 12.3. Banks from 16 count from C0: 255 -
    // 16 = 239.
    for (const Case& c : {Case{8, 0, "P8 0.0"}, Case{9, 9, "R0 0.9"}, Case{10, 10, "R1 1.0"}, Case{11, 0, "X0 0.0"},
                          Case{15, 1, "X4 0.1"}, Case{16, 2, "C0 0.2"}, Case{255, 3, "C239 0.3"},
                          Case{0, 123, "P0 12.3"}})
        EXPECT_EQ(PCMLibraryPreset::locationLabel(c.bank, c.program), c.label);
    EXPECT_EQ((PCMLibraryPreset{0, 5, "A", "B"}.id()), "0:5");
    const PCMLibraryPreset first{10, 7, "One", "Hall"};
    const PCMLibraryPreset second{10, 7, "Two", "Hall"};
    EXPECT_NE(first, second);
    EXPECT_EQ(first.id(), "10:7");
    // The identifier ignores the name, though equality does not.
    EXPECT_EQ(first.id(), second.id());
}

} // namespace
} // namespace ostrel
