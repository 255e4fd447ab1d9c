/*
 * Checks how rows and cells are built from two flat lists, named row/column positions and
 * parameter records. In the "Mod" row a cell gathers the parameters whose row name equals its
 * label; the other rows are partitioned, each cell running from the parameter its label matches up
 * to the start of the next cell. The build tests begin with the same Fixture, which yields a full
 * layout, and some alter it first. The outcome is a complete layout or none, not a partial one.
 */
#include "CatalogTestRecords.h"

#include "editor/catalog/PCMMatrixLayout.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::record;
using testing::Source;
using Entries = std::vector<DeviceMapSoftRowDictionaryEntry>;
using Records = std::vector<EditorParameterMetadata>;

// Destination list 0 marks a parameter that a partitioned row has to hold; if no row takes it, the
// whole build fails.
EditorParameterMetadata algorithmParameter(int offset, const char* row, const char* name, uint16_t index)
{
    return record(1, offset, row, name, 100, Source::deviceMap, 0, 0, index);
}

// Destination list 1 ties the parameter to a modulation cell through its row name, and a name that
// matches no cell leaves no layout.
EditorParameterMetadata modulationParameter(int offset, const char* row, const char* name, uint16_t index)
{
    return record(1, offset, row, name, 100, Source::deviceMap, 0, 1, index);
}

// Type 2 with 127 as both list and index. A modulation cell picks it up by row name, but unlike
// the two kinds above it may match nothing and is then just left out.
EditorParameterMetadata controlParameter(int offset, const char* row, const char* name)
{
    return record(2, offset, row, name, 255, Source::deviceMap, 0, 127, 127);
}

// A small algorithm: a Control row, a Delay row split by Master/Left/Right, and a modulation row.
struct Fixture {
    // Each entry is row, column and name, in shuffled order, so build has to sort them. The first
    // word names the row and the rest the cell: "Mod Sw 1" gives row "Mod", cell "Sw 1". Tests
    // below change entries by their place in this list, so add new ones at the end.
    Entries positions = {
        {2, 4, "Mod Latch"},   {0, 0, "Control Mix"},    {1, 0, "Delay Master"},
        {2, 1, "Mod Sw 1"},    {0, 1, "Control In Lvl"}, {1, 1, "Delay Left"},
        {1, 2, "Delay Right"}, {2, 7, "Mod Empty"},      {14, 0, "Custom Control 1"}, // not a matrix row
    };
    // Also out of order: "Mix" comes third here but first in its row. Entries 0 and 10 are changed
    // by place in a later test.
    Records parameters = {
        algorithmParameter(24, "Control", "In Lvl", 1),
        algorithmParameter(25, "Control", "Out Lvl", 2),
        algorithmParameter(0, "Control", "Mix", 0),
        algorithmParameter(40, "Delay", "Mstr Dly", 3),
        algorithmParameter(41, "Delay", "Mstr Lvl", 4),
        algorithmParameter(42, "Delay", "Dly L", 5),
        algorithmParameter(43, "Delay", "Lvl L", 6),
        algorithmParameter(44, "Delay", "Dly R", 7),
        algorithmParameter(45, "Delay", "Lvl R", 8),
        modulationParameter(15, "Sw 1", "Mode", 14),
        modulationParameter(16, "Sw 1", "Rate", 16),
        controlParameter(7, "Sw 1", "T Src"),
        controlParameter(9, "Latch", "Src"),
        controlParameter(5, "Latch", "High"),
        controlParameter(4, "Latch", "Low"),
        controlParameter(20, "Tempo", "Rate"),                                         // matches no cell: not placed
        record(1, 60, "Algorithm", "Parameter 60", 127, Source::builtIn, 0, 127, 127), // no patch destination
    };
};

std::vector<std::string> names(const PCMMatrixLayout::Cell& cell)
{
    std::vector<std::string> out;
    for (const auto& p : cell.parameters)
        out.push_back(p.parameterName);
    return out;
}

TEST(PCMMatrixLayout, ArrangesRowsCellsAndParametersLikeTheFrontPanel)
{
    const Fixture f;
    const auto layout = PCMMatrixLayout::build(f.positions, f.parameters);
    // Has to stop the test on failure, since the lines below dereference the optional and index
    // into its rows.
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->rows.size(), 3u);

    const auto& control = layout->rows[0];
    EXPECT_EQ(control.index, 0);
    EXPECT_EQ(control.label, "Control");
    ASSERT_EQ(control.cells.size(), 2u);
    EXPECT_EQ(control.cells[0].label, "Mix");
    EXPECT_EQ(names(control.cells[0]), (std::vector<std::string>{"Mix"}));
    EXPECT_EQ(control.cells[1].label, "In Lvl");
    EXPECT_EQ(names(control.cells[1]), (std::vector<std::string>{"In Lvl", "Out Lvl"}));

    const auto& delay = layout->rows[1];
    // Master, Left and Right start at "Mstr Dly", "Dly L" and "Dly R", so destination indexes 3 to
    // 8 split into 3-4, 5-6 and 7-8.
    ASSERT_EQ(delay.cells.size(), 3u);
    EXPECT_EQ(names(delay.cells[0]), (std::vector<std::string>{"Mstr Dly", "Mstr Lvl"}));
    EXPECT_EQ(names(delay.cells[1]), (std::vector<std::string>{"Dly L", "Lvl L"}));
    EXPECT_EQ(names(delay.cells[2]), (std::vector<std::string>{"Dly R", "Lvl R"}));
    EXPECT_EQ(delay.cells[2].id(), "1.2");

    const auto& mod = layout->rows[2];
    EXPECT_EQ(mod.label, "Mod");
    ASSERT_EQ(mod.cells.size(), 3u);
    EXPECT_EQ(mod.cells[0].label, "Sw 1");
    EXPECT_EQ(mod.cells[0].column, 1);
    // Neither offset nor index order: "Mode" has offset 15 and "Rate" 16, yet "Rate" leads. Known
    // modulation names have a fixed order of their own.
    EXPECT_EQ(names(mod.cells[0]), (std::vector<std::string>{"Rate", "Mode", "T Src"}));
    EXPECT_EQ(mod.cells[1].id(), "2.4");
    EXPECT_EQ(names(mod.cells[1]), (std::vector<std::string>{"Src", "High", "Low"}));
    // A modulation cell without parameters is kept, whereas a partitioned cell must start at some
    // parameter.
    EXPECT_EQ(mod.cells[2].label, "Empty");
    EXPECT_TRUE(mod.cells[2].parameters.empty());

    EXPECT_EQ(PCMMatrixLayout::build(f.positions, f.parameters), layout);
}

TEST(PCMMatrixLayout, NamesCompareWithTheirWhitespaceCollapsed)
{
    Fixture f;
    f.positions[1].name = "  Control\tMix\n";
    f.positions[4].name = "Control   In Lvl";
    f.parameters[0].rowName = " Control ";
    f.parameters[0].parameterName = "In\u00A0 Lvl";
    f.parameters[10].rowName = "Sw\t1";
    const auto layout = PCMMatrixLayout::build(f.positions, f.parameters);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rows[0].cells[1].label, "In Lvl");
    // Only the comparison and the cell's label are collapsed; the parameter keeps its name as
    // supplied, non-breaking space included.
    EXPECT_EQ(names(layout->rows[0].cells[1]).front(), "In\u00A0 Lvl");
    EXPECT_EQ(names(layout->rows[2].cells[0]), (std::vector<std::string>{"Rate", "Mode", "T Src"}));
}

TEST(PCMMatrixLayout, UnlistedModulationNamesFollowInTheirOrder)
{
    Fixture f;
    // Neither name is in the fixed order, so both go after "T Src". "Extra" precedes "Zed"
    // although it was added later; it has the lower offset and the earlier name.
    f.parameters.push_back(controlParameter(2, "Sw 1", "Zed"));
    f.parameters.push_back(controlParameter(1, "Sw 1", "Extra"));
    const auto layout = PCMMatrixLayout::build(f.positions, f.parameters);
    ASSERT_TRUE(layout);
    EXPECT_EQ(names(layout->rows[2].cells[0]), (std::vector<std::string>{"Rate", "Mode", "T Src", "Extra", "Zed"}));
}

TEST(PCMMatrixLayout, AnyIrregularityLeavesNoLayout)
{
    struct Case {
        const char* what;
        void (*change)(Fixture&);
    };
    const Case cases[] = {
        {"only rows 14 and above",
         [](Fixture& f) {
             // Rows from 14 up are skipped, so nothing is left to lay out.
             f.positions = {{14, 0, "Custom Control 1"}, {15, 1, "X Y"}};
         }},
        {"no positions", [](Fixture& f) { f.positions.clear(); }},
        {"a blank first name", [](Fixture& f) { f.positions[1].name = " \t "; }},
        {"a name not starting with the row word", [](Fixture& f) { f.positions[5].name = "Dlay Left"; }},
        {"a single-word name", [](Fixture& f) { f.positions[1].name = "Control"; }},
        {"a label that starts no parameter", [](Fixture& f) { f.positions[6].name = "Delay Bogus"; }},
        {"a first cell after the group's first parameter", [](Fixture& f) { f.positions[1].name = "Control Out Lvl"; }},
        {"two cells starting at one parameter", [](Fixture& f) { f.positions[4].name = "Control Mix"; }},
        {"cells out of order", [](Fixture& f) { std::swap(f.positions[5].column, f.positions[6].column); }},
        {"an algorithm parameter of no row",
         [](Fixture& f) { f.parameters.push_back(algorithmParameter(50, "Reflect", "Dly L", 9)); }},
        {"a modulation parameter of no cell",
         [](Fixture& f) { f.parameters.push_back(modulationParameter(1, "LFO1", "Rate", 0)); }},
        {"a capitalised MOD row is partitioned",
         [](Fixture& f) {
             // The row word is matched with its case: "MOD" is handled like "Control" or "Delay",
             // and its labels then find no algorithm parameters to start at.
             for (auto& p : f.positions)
                 if (p.row == 2)
                     p.name.replace(0, 3, "MOD");
         }},
        {"one parameter placed twice",
         [](Fixture& f) {
             // Columns 4 and 9 would both claim the three "Latch" parameters.
             f.positions.push_back({2, 9, "Mod Latch"});
         }},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so that one change can't cause the next case's failure.
        Fixture f;
        c.change(f);
        EXPECT_EQ(PCMMatrixLayout::build(f.positions, f.parameters), std::nullopt) << c.what;
    }
}

TEST(PCMMatrixLayout, CellsShareAnIdentityButCompareByContent)
{
    PCMMatrixLayout::Cell a{3, 2, "Left", {}};
    PCMMatrixLayout::Cell b{3, 2, "Right", {}};
    EXPECT_EQ(a.id(), "3.2");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

} // namespace
} // namespace ostrel
