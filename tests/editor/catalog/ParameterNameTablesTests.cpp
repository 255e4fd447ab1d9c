/*
 * Checks the static lookups that turn algorithm numbers, MIDI controller numbers and modulation
 * source codes into display text. A number without a name still yields a text that contains it, so
 * the cases pair named entries with their unnamed neighbours. The low source codes come out as the
 * same texts as the controllers they stand for, only shifted.
 */
#include "editor/catalog/ParameterCatalog.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ParameterNameTables, AlgorithmNamesRunToMatrixChamberThenFallBackToTheNumber)
{
    EXPECT_EQ(ParameterCatalog::algorithmName(0), "Random Hall");
    EXPECT_EQ(ParameterCatalog::algorithmName(4), "Chamber / Room");
    EXPECT_EQ(ParameterCatalog::algorithmName(6), "Chamber > Room 2");
    EXPECT_EQ(ParameterCatalog::algorithmName(14), "Matrix Chamber");
    EXPECT_EQ(ParameterCatalog::algorithmName(15), "Algorithm 15");
    EXPECT_EQ(ParameterCatalog::algorithmName(127), "Algorithm 127");
    EXPECT_EQ(ParameterCatalog::algorithmName(255), "Algorithm 255");
}

TEST(ParameterNameTables, ControllersCarryTheirNumber)
{
    // Numbers outside 0…127, here -1 and 128, must still give a text instead of reading past a
    // table.
    const std::pair<int, const char*> cases[] = {
        {1, "Modulation Wheel \u00B7 CC1"},
        {95, "Phaser \u00B7 CC95"},
        {64, "Sustain Pedal \u00B7 CC64"},
        {0, "MIDI CC 0"},
        {3, "MIDI CC 3"},
        {32, "MIDI CC 32"},
        {-1, "MIDI CC -1"},
        {128, "MIDI CC 128"},
    };
    for (const auto& [cc, text] : cases)
        EXPECT_EQ(ParameterCatalog::controllerName(cc), text) << cc;
}

TEST(ParameterNameTables, SourceCodesSkipBankSelectFineAndNameTheInternalSources)
{
    // Codes up to 30 stand for the controller one higher, 31…117 for the one two higher: 63 gives
    // CC65 and 117 gives CC119.
    const std::pair<int, const char*> cases[] = {
        {0, "Modulation Wheel \u00B7 CC1"},
        {30, "MIDI CC 31"},
        {31, "MIDI CC 33"}, // controller 32 is Bank Select's fine byte
        {63, "Portamento \u00B7 CC65"},
        {117, "MIDI CC 119"},
        {118, "Pitch Bend"},
        {140, "LFO 2 Random"},
        {150, "Sample & Hold Output"},
        {157, "ADJUST"},
        {162, "Tempo"},
        {163, "Reserved 163"},
        {200, "Reserved 200"},
        {253, "Reserved 253"},
        {254, "Always On"},
        {255, "Always Off"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ParameterCatalog::sourceName(uint8_t(code)), text) << code;
}

} // namespace
} // namespace ostrel
