#include "editor/session/metadata/ParameterDisplayTexts.h"

#include "../FakeSessionContext.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Fixture {
    FakeSessionContext context;
    int published = 0;
    ParameterDisplayTexts texts{context, [this] { ++published; }};
};

TEST(ParameterDisplayTexts, PublicationsAreThrottledAndOneAtOnceEndsTheWait)
{
    Fixture f;
    f.texts.schedulePublication();
    f.texts.schedulePublication();
    f.context.advance(ParameterDisplayTexts::publicationThrottle - 0.01);
    EXPECT_EQ(f.published, 0);
    f.context.advance(0.02);
    EXPECT_EQ(f.published, 1) << "one publication however often asked";

    f.texts.schedulePublication();
    f.texts.publishNow();
    EXPECT_EQ(f.published, 2);
    f.texts.schedulePublication(); // the published wait no longer holds this one back
    f.context.advance(ParameterDisplayTexts::publicationThrottle + 0.01);
    EXPECT_EQ(f.published, 4);
}

TEST(ParameterDisplayTexts, AMovedValueForgetsTheShownTextsAndTheValueAskedFor)
{
    Fixture f;
    const PCMParameterKey key{1, 3};
    const ParameterDisplayMemory::DisplayKey asked{1, key, false, 3, 0};
    ASSERT_TRUE(f.texts.memory().expectLabel(asked));
    f.texts.show(key, "3 dB");
    f.texts.show({1, 4}, "9 ms");
    f.texts.forget({1, 4});
    EXPECT_EQ(f.texts.shown(), (ParameterDisplayTexts::Texts{{key, "3 dB"}}));

    f.texts.valueMoved(1, key);
    EXPECT_TRUE(f.texts.shown().empty());
    const auto late = f.texts.memory().acceptLabel("3 dB", 1, key);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->stored) << "the old value's answer is not remembered";
    f.context.advance(ParameterDisplayTexts::publicationThrottle);
    EXPECT_EQ(f.published, 1);
}

} // namespace
} // namespace ostrel
