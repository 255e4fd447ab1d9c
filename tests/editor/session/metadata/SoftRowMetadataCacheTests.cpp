/*
 * Pins down a cache that keeps answers by position and by name. A lookup returns a pointer with
 * two levels of absence: null means never looked up, a pointer to an empty optional means looked
 * up and no parameter found. The first test stores answers directly, the second lets mappedEntry
 * and entryAt fill the cache from a catalogue.
 */
#include "editor/session/metadata/SoftRowMetadataCache.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

// Entries differ just in offset and name, so two calls with equal arguments compare equal and can
// serve as the expected value.
EditorParameterMetadata parameter(int offset, std::string name)
{
    EditorParameterMetadata entry;
    entry.key = {1, offset};
    entry.parameterName = std::move(name);
    return entry;
}

TEST(SoftRowMetadataCache, RemembersEachAnswerNoneIncludedUntilCleared)
{
    SoftRowMetadataCache cache;
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.atPosition(0x21), nullptr) << "never looked up";
    EXPECT_EQ(cache.forName("Decay"), nullptr);

    EXPECT_EQ(cache.rememberAtPosition(0x21, parameter(4, "Decay")), parameter(4, "Decay"));
    EXPECT_EQ(cache.rememberAtPosition(0x22, std::nullopt), std::nullopt);
    EXPECT_EQ(cache.rememberForName("Decay", parameter(4, "Decay")), parameter(4, "Decay"));
    EXPECT_FALSE(cache.empty());

    // ASSERT, not EXPECT: the next line dereferences the pointer, so a null has to end the test
    // here.
    ASSERT_NE(cache.atPosition(0x21), nullptr);
    EXPECT_EQ(*cache.atPosition(0x21), parameter(4, "Decay"));
    ASSERT_NE(cache.atPosition(0x22), nullptr) << "no parameter is an answer too";
    EXPECT_EQ(*cache.atPosition(0x22), std::nullopt);
    EXPECT_EQ(cache.atPosition(0x23), nullptr);
    ASSERT_NE(cache.forName("Decay"), nullptr);
    EXPECT_EQ(*cache.forName("Decay"), parameter(4, "Decay"));

    cache.rememberAtPosition(0x21, parameter(5, "Size")); // a later answer replaces the first
    EXPECT_EQ(*cache.atPosition(0x21), parameter(5, "Size"));

    cache.clear();
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.atPosition(0x21), nullptr);
    EXPECT_EQ(cache.forName("Decay"), nullptr);
}

TEST(SoftRowMetadataCache, ALookupSearchesTheCatalogueOnceAndNotWithoutASound)
{
    SoftRowMetadataCache cache;
    auto decay = parameter(4, "Decay"); // as the device described it
    decay.maximumValue = 50;
    decay.cameFromDevice = true;
    const std::vector<EditorParameterMetadata> catalogue{decay};
    EXPECT_EQ(cache.mappedEntry("Decay", catalogue), decay);
    // An empty catalogue cannot supply Decay, so this answer can come just from the call before;
    // the order of the two matters.
    EXPECT_EQ(cache.mappedEntry("Decay", {}), decay) << "remembered";
    EXPECT_EQ(cache.mappedEntry("Size", catalogue), std::nullopt);
    ASSERT_NE(cache.forName("Size"), nullptr) << "no parameter is remembered too";

    int labelsAsked = 0;
    const auto label = [&] {
        ++labelsAsked;
        return std::optional<std::string>("Decay");
    };
    // Without a sound the call must leave no entry behind, or the same position would not be
    // looked up once a sound exists.
    EXPECT_EQ(cache.entryAt(0x21, std::nullopt, label, catalogue), std::nullopt);
    EXPECT_EQ(cache.atPosition(0x21), nullptr) << "nothing is remembered without a sound";
    EXPECT_EQ(labelsAsked, 0);
    const auto first = cache.entryAt(0x21, PCMEffect{}, label, catalogue);
    ASSERT_NE(cache.atPosition(0x21), nullptr);
    EXPECT_EQ(*cache.atPosition(0x21), first);
    // Position 0x21 is now known, so neither the empty catalogue nor the label plays a part and
    // the count stays at 1.
    EXPECT_EQ(cache.entryAt(0x21, PCMEffect{}, label, {}), first);
    EXPECT_EQ(labelsAsked, 1) << "the label is read only for a position not looked up yet";
}

} // namespace
} // namespace ostrel
