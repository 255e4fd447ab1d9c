/*
 * Checks when a device map shows the text of a parameter's raw value and when it withholds it. The
 * fixture builds one synthetic map, bends it so that single rules apply to known parameters, loads
 * it once and shares it read-only among the tests. Those tests ask for a text or its table by
 * algorithm, type and offset. The last test needs no map and checks the table's own bounds.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;
using Role = SyntheticDeviceMap::Role;

constexpr auto T1 = PCMParameterType::patchable;
constexpr auto T2 = PCMParameterType::nonPatchable;

// Finds the first table with this algorithm and name. It throws if there is none, so a wrong name
// stops the setup instead of editing nothing. The reference points into the map's table list,
// which the setup later extends, so use it at once.
DeviceMapValueTextTable& tableOf(SyntheticDeviceMap& map, uint8_t algorithmID, const std::string& name)
{
    for (auto& table : map.document.valueText.tables)
        if (table.algorithmID == algorithmID && table.name == name)
            return table;
    throw std::logic_error("no such table");
}

// Every rule that withholds a text, on one map with the dependency and independence layers.
class DeviceMapValueTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The setup has a fixed order: add the layers, edit parameters and tables, recount, then
        // load. The map is immutable once loaded.
        SyntheticDeviceMap synthetic({.parametersPerAlgorithm = 12});
        synthetic.addDisplayDependencies();
        synthetic.addIndependentDisplays();
        auto& parameters = synthetic.document.algorithms[1].parameters;
        // Algorithm 1: "Size" is independent and verified, yet "Link" changes its display.
        auto& entry = synthetic.document.displayDependencies->algorithms[1];
        const auto& link = parameters[Role::link];
        const auto& size = parameters[Role::size];
        entry.displays.push_back(
            {size.type, size.offset, size.group, size.name, {{link.type, link.offset, link.group, link.name}}});
        // The added entry is one display with one influencer, so both totals rise by exactly one
        // to stay in step with the lists.
        ++synthetic.document.displayDependencies->counts.influencedDisplays;
        ++synthetic.document.displayDependencies->counts.edges;
        // Algorithm 1: "Link" carries the inactive flag; "Mstr Dly" and "P11" rest on screening only.
        parameters[Role::link].flags = 0x08;
        tableOf(synthetic, 1, "Mstr Dly").evidence = DeviceMapEvidence::sampleScreened;
        tableOf(synthetic, 1, "P11").evidence = DeviceMapEvidence::sampleScreened;
        // Tables that exist but must not serve: an inactive parameter's, a tempo-capable one's, and
        // algorithm 4's own Tempo Rate table for its narrower range.
        for (int role : {Role::inactive, Role::tap}) {
            const auto& p = parameters[size_t(role)];
            // A table holds one text per raw value from 0 to the maximum, hence maximum + 1
            // copies. With full, measured tables in place, a withheld text can only be due to the
            // parameter itself.
            synthetic.document.valueText.tables.push_back({1, p.group, p.name, p.maximum,
                                                           std::vector<std::string>(p.maximum + 1u, "x"),
                                                           DeviceMapEvidence::measured, false});
        }
        auto& narrowRate = synthetic.document.algorithms[4].parameters[Role::tempoRate];
        // Values 0 to 359 need 360 texts. "own" would show up in a lookup if this table were
        // wrongly used.
        narrowRate.maximum = 359;
        synthetic.document.valueText.tables.push_back(
            {4, "Tempo", "Rate", 359, std::vector<std::string>(360, "own"), DeviceMapEvidence::measured, false});
        // Brings the counts in line with the tables added above, so it has to come after the last
        // of them and before the load.
        synthetic.recount();
        map = synthetic.load(folder->path());
        // The layers are asserted separately because a degraded one does not stop the load, and
        // the tests below would then check the wrong rules.
        ASSERT_TRUE(map->status().isAvailable()) << *map->degradationReason();
        ASSERT_TRUE(map->displayDependencyStatus().isAvailable()) << *map->displayDependencyStatus().degradationReason;
        ASSERT_TRUE(map->independentDisplayStatus().isAvailable());
    }
    static void TearDownTestSuite() { map.reset(); }

    static inline std::unique_ptr<ScratchFolder> folder = std::make_unique<ScratchFolder>();
    static inline std::shared_ptr<const DeviceMap> map;
};

TEST_F(DeviceMapValueTexts, AnIndependentMeasuredParameterShowsItsTexts)
{
    EXPECT_EQ(map->valueText(2, T1, 0, 50, false), "a2 50%");
    EXPECT_EQ(map->valueTextTable(2, T1, 0, false)->name, "Wet");
    EXPECT_EQ(map->valueText(2, T2, 0, 31, false), "a2 S31");
    // 31 is the last value of this parameter. A value past it, an algorithm without the parameter
    // and an unused offset give nothing rather than throw.
    EXPECT_FALSE(map->valueText(2, T2, 0, 32, false));
    EXPECT_FALSE(map->valueText(15, T1, 0, 0, false));
    EXPECT_FALSE(map->valueText(2, T1, 90, 0, false));
}

TEST_F(DeviceMapValueTexts, WithheldWhereTheTextCouldMislead)
{
    struct Case {
        const char* what;
        uint8_t algorithm;
        PCMParameterType type;
        uint8_t offset;
        // Whether a table is expected with the lookup's last argument false and with it true.
        bool withFalse, withTrue;
    };
    // Passing true lifts only the rule on displays that depend on other parameters, which is why
    // just two rows differ. It does not lift the demand for evidence: a sample-screened table
    // serves only where the parameter is also verified independent.
    const Case cases[] = {
        {"maximum 0", 1, PCMParameterType::system, 0, false, false},
        {"inactive flag", 1, T1, 5, false, false},
        {"named ?/?", 1, T1, 7, false, false},
        {"dependent, not verified independent", 1, T1, 4, false, true},
        {"independent with an influencer", 1, T2, 0, false, true},
        {"sample-screened, verified independent", 1, T1, 1, true, true},
        {"sample-screened, not verified", 1, T1, 9, false, false},
        {"tempo-capable with a measured table", 1, T1, 2, false, false},
        {"measured and independent", 1, T1, 0, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map->valueTextTable(c.algorithm, c.type, c.offset, false).has_value(), c.withFalse) << c.what;
        EXPECT_EQ(map->valueTextTable(c.algorithm, c.type, c.offset, true).has_value(), c.withTrue) << c.what;
    }
}

TEST_F(DeviceMapValueTexts, TempoRateUsesTheSharedTableOfItsRange)
{
    EXPECT_EQ(map->valueText(3, T1, 3, 200, false), "Tempo");
    // Algorithm 0 marks the shared table, although the question was about algorithm 3.
    EXPECT_EQ(map->valueTextTable(3, T1, 3, false)->algorithmID, 0);
    EXPECT_FALSE(map->valueText(4, T1, 3, 200, false)); // its own table is not a shared one
}

TEST(DeviceMapValueTextTable, TextOfARawValue)
{
    DeviceMapValueTextTable table;
    table.maximum = 9;
    for (int i = 0; i < 10; ++i)
        table.texts.push_back(std::to_string(i));
    EXPECT_EQ(table.text(9), "9");
    EXPECT_FALSE(table.text(10));
    // The value must pass two limits. 12 is now within the maximum of 20, but there are only ten
    // texts, so it still gives nothing.
    table.maximum = 20;
    EXPECT_FALSE(table.text(12));
    table.constantForFactoryPresets = true;
    // A constant table answers with its first text whatever the value, even far beyond the
    // maximum. It still needs that one text, so an empty list gives nothing.
    for (uint16_t value : {0, 9, 65535})
        EXPECT_EQ(table.text(value), "0");
    table.texts.clear();
    EXPECT_FALSE(table.text(0));
}

} // namespace
} // namespace ostrel
