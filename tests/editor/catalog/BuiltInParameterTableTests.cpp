/*
 * Checks the parameter table that builtInCatalog() makes from an effect alone, without a device or
 * a device map. The tables tested here begin with the same 54 common records; known algorithms
 * then add a fixed list of their own, and unknown ones add generic records drawn from the effect's
 * stored Type 1 values. The tests therefore build an effect with effectOf(), change its stored
 * values where they matter, and look at sizes, positions and keys.
 */
#include "editor/catalog/EditorParameterMetadata.h"

#include "protocol/PCMEffect.h"

#include <set>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

PCMEffect effectOf(uint8_t algorithm)
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.algorithmID = algorithm;
    return effect;
}

TEST(BuiltInParameterTable, KnownAlgorithmsAddTheirOwnListToTheCommonOnes)
{
    // The 54 are 22 Type 1 records, offsets 0 to 21, followed by 32 Type 2 records, offsets 0 to
    // 31.
    const std::pair<uint8_t, size_t> counts[] = {{0, 54 + 32}, {1, 54 + 14}, {2, 54 + 37}, {5, 54 + 55}, {7, 54 + 45}};
    for (const auto& [algorithm, count] : counts) {
        PCMEffect effect = effectOf(algorithm);
        for (auto& value : effect.type1Parameters)
            value = PCMParameterValue::fromAbsoluteValue(77); // stored values do not matter here
        const auto table = EditorParameterMetadata::builtInCatalog(effect);
        EXPECT_EQ(table.size(), count) << int(algorithm);
        // A set drops repeated labels, so it is as large as the table only if no key occurs twice.
        std::set<std::string> keys;
        for (const auto& record : table) {
            EXPECT_FALSE(record.cameFromDevice || record.cameFromDeviceMap);
            EXPECT_EQ(record.flags & EditorParameterMetadata::inactiveFlag, 0);
            keys.insert(record.key.label());
        }
        EXPECT_EQ(keys.size(), table.size()) << "keys repeat in algorithm " << int(algorithm);
    }
}

TEST(BuiltInParameterTable, AlgorithmOneHasSixtyEightRecords)
{
    const auto table = EditorParameterMetadata::builtInCatalog(effectOf(1));
    ASSERT_EQ(table.size(), 68u);
    // The positions checked are the two ends of each run: 0 and 21, 22 and 53, 54 and 67. The
    // algorithm's own run goes from offset 24 to 38 without 36, which makes 14 records.
    EXPECT_EQ(table[0], (EditorParameterMetadata{{1, 0}, "Controls", "Mix", 100, 0, 0, 0, false, false}));
    EXPECT_EQ(table[21], (EditorParameterMetadata{{1, 21}, "Delay", "DlyTime", 250, 1, 1, 20, false, false}));
    EXPECT_EQ(table[22], (EditorParameterMetadata{{2, 0}, "Tempo", "Rate", 360, 0, 127, 127, false, false}));
    EXPECT_EQ(table[53], (EditorParameterMetadata{
                             {2, 31}, "Modulation", "Sample & Hold Threshold", 127, 0, 127, 127, false, false}));
    EXPECT_EQ(table[54], (EditorParameterMetadata{{1, 24}, "Controls", "In Lvl", 15, 0, 0, 1, false, false}));
    EXPECT_EQ(table[67], (EditorParameterMetadata{{1, 38}, "Controls", "In Width", 720, 0, 0, 2, false, false}));
}

TEST(BuiltInParameterTable, ListsLeaveTheirGapsAlone)
{
    const auto hasOffset = [](const std::vector<EditorParameterMetadata>& table, int offset) {
        for (const auto& r : table)
            if (r.key.type == 1 && r.key.offset == offset)
                return true;
        return false;
    };
    EXPECT_FALSE(hasOffset(EditorParameterMetadata::builtInCatalog(effectOf(0)), 35));
    EXPECT_FALSE(hasOffset(EditorParameterMetadata::builtInCatalog(effectOf(1)), 36));
    EXPECT_FALSE(hasOffset(EditorParameterMetadata::builtInCatalog(effectOf(7)), 65));
}

TEST(BuiltInParameterTable, UnknownAlgorithmsDescribeEveryNonZeroStoredValue)
{
    // The stored values are all zero here, so nothing is added to the common records.
    EXPECT_EQ(EditorParameterMetadata::builtInCatalog(effectOf(3)).size(), 54u);

    PCMEffect effect = effectOf(4);
    effect.type1Parameters[30] = PCMParameterValue::fromAbsoluteValue(300);
    effect.type1Parameters[31] = PCMParameterValue::fromAbsoluteValue(5);
    effect.type1Parameters[21] = PCMParameterValue::fromAbsoluteValue(9); // a common offset: no generic record
    effect.type1Parameters[40] = PCMParameterValue{true, 0, 0};           // tempo mode, value zero
    effect.type1Parameters[85] = PCMParameterValue::fromTempo(1, 4);      // tempo mode, non-zero
    const auto table = EditorParameterMetadata::builtInCatalog(effect);
    ASSERT_EQ(table.size(), 57u);
    // The maximum is the larger of the stored value and 127: 300 stays 300, while 5 gives 127.
    EXPECT_EQ(table[54],
              (EditorParameterMetadata{{1, 30}, "Algorithm", "Parameter 30", 300, 0, 127, 127, false, false}));
    EXPECT_EQ(table[55],
              (EditorParameterMetadata{{1, 31}, "Algorithm", "Parameter 31", 127, 0, 127, 127, false, false}));
    EXPECT_EQ(table[56].key, (PCMParameterKey{1, 85}));
    EXPECT_EQ(table[56].maximumValue, 127); // the packed fraction 1:4 is 36
}

TEST(BuiltInParameterTable, AnEffectWithTooFewValuesOnlyDescribesTheValuesItHolds)
{
    PCMEffect effect = effectOf(127);
    // 25 values cover offsets 0 to 24. Offsets 0 to 21 belong to the common records, so 22, 23 and
    // 24 give the three generic ones.
    effect.type1Parameters.assign(25, PCMParameterValue::fromAbsoluteValue(200));
    const auto table = EditorParameterMetadata::builtInCatalog(effect);
    ASSERT_EQ(table.size(), 54u + 3u);
    EXPECT_EQ(table.back().key, (PCMParameterKey{1, 24}));

    effect.type1Parameters.clear();
    // The common records do not depend on stored values, so they remain even when there are none.
    EXPECT_EQ(EditorParameterMetadata::builtInCatalog(effect).size(), 54u);
}

} // namespace
} // namespace ostrel
