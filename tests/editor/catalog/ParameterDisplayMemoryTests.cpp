/*
 * Checks the bookkeeping between asking a device for a display text and storing the reply.
 * expectLabel records a request and says whether to send it, acceptLabel matches a reply to it,
 * and noteValueChange outdates requests and stored labels that may no longer hold. A reply is
 * matched by algorithm and parameter alone, so at most one request per parameter may be open at a
 * time.
 */
#include "FakeCatalogDeviceMap.h"

#include "editor/catalog/ParameterDisplayMemory.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Key = ParameterDisplayMemory::DisplayKey;
using Accepted = ParameterDisplayMemory::AcceptedLabel;

// Ambience: Type 1 offset 29 follows other parameters, offset 30 shows only its own value.
constexpr uint8_t ambience = 1;
const PCMParameterKey dependent{1, 29};
const PCMParameterKey independent{1, 30};

// The value is split into low and high byte: 300 becomes 44 and 1.
Key plain(const PCMParameterKey& parameter, uint16_t value, uint8_t algorithm = ambience)
{
    return Key{algorithm, parameter, false, uint8_t(value & 0xFF), uint8_t(value >> 8)};
}

// Packs the fraction as numerator * 32 + denominator, so 3:16 is 112, with a high byte of 0. The
// denominator has to stay below 32 or it runs into the numerator: 3:32 would equal 4:0.
Key tempo(const PCMParameterKey& parameter, uint8_t numerator, uint8_t denominator)
{
    const uint16_t packed = uint16_t(numerator * 32 + denominator);
    return Key{ambience, parameter, true, uint8_t(packed & 0xFF), uint8_t(packed >> 8)};
}

class ParameterDisplayMemoryTest : public ::testing::Test {
protected:
    // Declared before the memory, so the fake is in place before it exists and outlives it. It is
    // empty, which leaves only the catalog's own dependencies in force.
    testing::ScopedCatalogDeviceMap deviceMap;
    ParameterDisplayMemory memory;
};

TEST_F(ParameterDisplayMemoryTest, OneRequestPerParameterAndNoneForAKnownLabel)
{
    EXPECT_TRUE(memory.expectLabel(plain(independent, 10)));
    // Value 11 is refused because the request for value 10 is still open for the same parameter.
    EXPECT_FALSE(memory.expectLabel(plain(independent, 11)));
    EXPECT_EQ(memory.expectations().size(), 1u);
    EXPECT_EQ(memory.expectsAnyLabel(ambience, independent), plain(independent, 10));
    EXPECT_EQ(memory.expectsAnyLabel(ambience, dependent), std::nullopt);

    // The two flags are stored and contradicted, in that order.
    EXPECT_EQ(memory.acceptLabel("10 ms", ambience, independent), (Accepted{plain(independent, 10), true, false}));
    EXPECT_TRUE(memory.expectations().empty());
    EXPECT_EQ(memory.labels().at(plain(independent, 10)), "10 ms");
    EXPECT_FALSE(memory.expectLabel(plain(independent, 10)));
    EXPECT_TRUE(memory.expectations().empty());
}

TEST_F(ParameterDisplayMemoryTest, AnUnsolicitedReplyChangesNothing)
{
    memory.expectLabel(plain(independent, 10));
    const ParameterDisplayMemory before = memory;
    EXPECT_EQ(memory.acceptLabel("late", ambience, dependent), std::nullopt);
    // Right parameter, wrong algorithm: both have to match.
    EXPECT_EQ(memory.acceptLabel("late", 2, independent), std::nullopt);
    EXPECT_EQ(memory, before);
}

TEST_F(ParameterDisplayMemoryTest, AReplyAfterItsOwnValueChangedIsConsumedButNotStored)
{
    memory.expectLabel(plain(independent, 10));
    memory.noteValueChange(ambience, independent);
    // The request is outdated but stays open, so that its late reply is matched and discarded
    // instead of being taken for the answer to a newer one.
    EXPECT_FALSE(memory.isAwaitingLabel(plain(independent, 10)));
    EXPECT_TRUE(memory.hasExpectation(plain(independent, 10)));
    EXPECT_EQ(memory.acceptLabel("10 ms", ambience, independent), (Accepted{plain(independent, 10), false, false}));
    EXPECT_TRUE(memory.labels().empty());
    EXPECT_TRUE(memory.expectations().empty());
}

TEST_F(ParameterDisplayMemoryTest, AnotherParametersChangeOutdatesOnlyDependentDisplays)
{
    const PCMParameterKey other{1, 24};
    memory.expectLabel(plain(independent, 10));
    memory.expectLabel(plain(dependent, 5));
    memory.noteValueChange(ambience, other);
    EXPECT_TRUE(memory.isAwaitingLabel(plain(independent, 10)));
    EXPECT_FALSE(memory.isAwaitingLabel(plain(dependent, 5)));
    EXPECT_EQ(memory.acceptLabel("10 ms", ambience, independent)->stored, true);
    EXPECT_EQ(memory.acceptLabel("1.2 s", ambience, dependent), (Accepted{plain(dependent, 5), false, false}));
    // Changes are counted twice, per algorithm for dependent displays and per parameter for a
    // display's own value.
    EXPECT_EQ(memory.dependencyGenerations().at(ambience), 1);
    EXPECT_EQ(memory.valueGenerations().at({ambience, other}), 1);
}

TEST_F(ParameterDisplayMemoryTest, AValueChangeForgetsTheAlgorithmsDependentLabels)
{
    const Key unknown = plain({1, 50}, 3); // beyond Ambience's parameters: treated as dependent
    const Key elsewhere = plain(dependent, 5, 2);
    for (const Key& key : {plain(independent, 10), plain(dependent, 5), unknown, elsewhere}) {
        ASSERT_TRUE(memory.expectLabel(key));
        ASSERT_TRUE(memory.acceptLabel("text", key.algorithmID, key.parameter)->stored);
    }
    // Two of the four labels go: the dependent one and the unknown one. The changed parameter's
    // own label stays, because its key includes the value 10 and the text still holds for that
    // value. The other algorithm isn't touched.
    memory.noteValueChange(ambience, independent);
    EXPECT_EQ(memory.labels().size(), 2u);
    EXPECT_TRUE(memory.labels().count(plain(independent, 10)));
    EXPECT_TRUE(memory.labels().count(elsewhere));
}

TEST_F(ParameterDisplayMemoryTest, ATempoLabelOfAnotherFractionIsSetAsideOnce)
{
    const Key threeSixteenths = tempo(independent, 3, 16);
    memory.expectLabel(threeSixteenths);
    EXPECT_EQ(memory.acceptLabel("3:8 Tempo", ambience, independent), (Accepted{threeSixteenths, false, true}));
    // The request is remembered, so the same answer to a second request is believed and stored
    // rather than asked for endlessly.
    EXPECT_TRUE(memory.contradictedTempoRequests().count(threeSixteenths));
    EXPECT_TRUE(memory.labels().empty());

    memory.expectLabel(threeSixteenths);
    EXPECT_EQ(memory.acceptLabel("3:8 Tempo", ambience, independent), (Accepted{threeSixteenths, true, false}));
    EXPECT_EQ(memory.labels().at(threeSixteenths), "3:8 Tempo");
}

TEST_F(ParameterDisplayMemoryTest, OnlyAReadableDifferentFractionContradicts)
{
    struct Case {
        const char* text;
        bool contradicted;
    };
    // Whitespace before either number is skipped and text after the second is ignored, so "3:17x"
    // reads as 3:17. A sign, a space before the colon, a missing number or one too large makes the
    // text unreadable, and it is then stored as it is.
    const Case cases[] = {
        {"3:16", false},   {"  3: 16 beats", false},
        {"3:16:2", false}, {"3:8", true},
        {"4:16", true},    {"+3:16", false},
        {"3:17x", true},   {"Tempo", false},
        {":16", false},    {"x:8", false},
        {"3 :8", false},   {"3:", false},
        {"3:x", false},    {"99999999999999999999:1", false},
    };
    for (const auto& c : cases) {
        // A shared memory would carry over stored labels and remembered contradictions, and later
        // cases would come out differently.
        ParameterDisplayMemory fresh;
        fresh.expectLabel(tempo(independent, 3, 16));
        const auto accepted = fresh.acceptLabel(c.text, ambience, independent);
        ASSERT_TRUE(accepted) << c.text;
        EXPECT_EQ(accepted->contradicted, c.contradicted) << c.text;
        EXPECT_EQ(accepted->stored, !c.contradicted) << c.text;
    }
    // A plain request is never contradicted.
    memory.expectLabel(plain(independent, 100));
    EXPECT_TRUE(memory.acceptLabel("1:2", ambience, independent)->stored);
}

TEST_F(ParameterDisplayMemoryTest, DroppingAnExpectationFreesTheParameter)
{
    memory.expectLabel(plain(independent, 10));
    // Dropping needs the exact key, value included, so the request for 10 survives this.
    memory.dropExpectation(plain(independent, 11));
    EXPECT_EQ(memory.expectations().size(), 1u);
    memory.dropExpectation(plain(independent, 10));
    EXPECT_TRUE(memory.expectations().empty());
    EXPECT_TRUE(memory.expectLabel(plain(independent, 11)));
}

TEST_F(ParameterDisplayMemoryTest, AnInfluencedDisplayFromTheDeviceMapCountsAsDependent)
{
    testing::ScopedCatalogDeviceMap scoped;
    // Filled after installation but before noteValueChange, as the catalog reads the map only
    // once. This inner scope replaces the fixture's map.
    scoped.map().influenced[ambience] = {{1, 30}};
    memory.expectLabel(plain(independent, 10));
    memory.noteValueChange(ambience, {1, 24});
    EXPECT_FALSE(memory.isAwaitingLabel(plain(independent, 10)));
}

} // namespace
} // namespace ostrel
