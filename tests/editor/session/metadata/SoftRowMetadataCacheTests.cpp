#include "editor/session/metadata/SoftRowMetadataCache.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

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

} // namespace
} // namespace ostrel
