#include "LiveTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

ParameterKeySet allKeys(const PCMEffect& e)
{
    ParameterKeySet keys;
    for (int i = 0; i < int(e.type1Parameters.size()); ++i)
        keys.insert({1, i});
    for (int i = 0; i < int(e.type2Parameters.size()); ++i)
        keys.insert({2, i});
    return keys;
}

TEST(ScalarDifferences, CountsAndOffsets)
{
    const PCMEffect a = effectNamed("A");
    const auto all = allKeys(a);
    const int everyValue = int(a.type1Parameters.size() + a.type2Parameters.size());
    EXPECT_EQ(scalarDifferenceCount(a, a, all), 0);
    EXPECT_EQ(transitionScalarCount(a, a, all, true), everyValue);

    PCMEffect b = a;
    b.type1Parameters[4].tempoMode = true; // the flag alone is a change
    b.type2Parameters[7] = 300;
    b.customControls[2].lastValue = 9;
    b.adjust.lastValue = 1;
    EXPECT_EQ(changedType1Offsets(0, 86, a, b, all), std::vector<int>{4});
    EXPECT_EQ(changedType2Keys(0, 32, all, a, b), (std::vector<PCMParameterKey>{{2, 7}}));
    EXPECT_EQ(changedCustomControlIndexes(0, 4, a, b), std::vector<int>{2});
    EXPECT_EQ(scalarDifferenceCount(a, b, all), 4);
    EXPECT_EQ(transitionScalarCount(a, b, all, true), everyValue + 2);
    // With nothing allowed, only the controls count.
    EXPECT_EQ(scalarDifferenceCount(a, b, {}), 2);
    EXPECT_TRUE(changedType1Offsets(0, 86, a, b, {}).empty());
    EXPECT_EQ(allowedType1Offsets(2, 6, {{1, 3}, {1, 9}, {2, 4}}), std::vector<int>{3});

    // A shorter start effect: every allowed offset beyond its end has changed.
    PCMEffect shorter = a;
    shorter.type1Parameters.resize(80);
    EXPECT_EQ(changedType1Offsets(78, 86, shorter, a, all),
              (std::vector<int>{80, 81, 82, 83, 84, 85}));
}

TEST(ScalarDifferences, PatchesThatScalarsCannotReach)
{
    const std::vector<EditorParameterMetadata> metadata{measured(1, 12, 100, "Level", 0, 3, 7),
                                                        measured(1, 127, 100, "Far", 0, 3, 9)};
    const PCMEffect a = effectNamed("Live");
    PCMEffect b = a;
    auto& p = b.patches[1];
    p.isConnected = true;
    p.pointCount = 2;
    p.destinationListID = 3;
    p.destinationListIndex = 7;
    p.points[1] = {127, 400};
    EXPECT_TRUE(changedPatches(0, 10, a, b, metadata).empty()); // resolves to offset 12
    p.tempoMode = true;
    EXPECT_EQ(changedPatches(0, 10, a, b, metadata), std::vector<int>{1});
    p.tempoMode = false;
    p.destinationListIndex = 9; // resolves above 126
    EXPECT_EQ(changedPatches(0, 10, a, b, metadata), std::vector<int>{1});
    p.destinationListIndex = 50; // resolves to nothing
    EXPECT_EQ(changedPatches(0, 10, a, b, metadata), std::vector<int>{1});
    EXPECT_TRUE(changedPatches(2, 10, a, b, metadata).empty());
    p.isConnected = false;
    EXPECT_TRUE(changedPatches(0, 10, a, b, metadata).empty());
}

TEST(ScalarDifferences, InterpolationRoundsHalvesAwayFromZeroAndStaysInRange)
{
    struct Case {
        uint16_t from, to;
        double fraction;
        uint16_t expected;
    };
    const Case cases[] = {
        {10, 20, 0.25, 13}, {20, 10, 0.25, 18}, {0, 65535, 1.5, 65535}, {100, 0, 2.0, 0}, {7, 7, 0.5, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interpolatedScalarValue(c.from, c.to, c.fraction), c.expected)
            << c.from << "→" << c.to << " at " << c.fraction;
}

} // namespace
} // namespace ostrel
