/*
 * Checks when display texts are published and which remembered answers survive a change of value.
 * Requests are gathered behind a throttle on the virtual clock of FakeSessionContext, and the
 * callback given to ParameterDisplayTexts counts the publications. The other tests register an
 * expected label, move a value, then feed the answer in late. They look at the shown texts, which
 * are cleared at once, and at the answer's stored flag, which tells whether the memory keeps it.
 */
#include "editor/session/metadata/ParameterDisplayTexts.h"

#include "../FakeSessionContext.h"

#include "protocol/PCMParameterType.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Fixture {
    // The texts hold on to the context and a callback that writes to published, so both are
    // declared ahead of texts and are ready when it is constructed.
    FakeSessionContext context;
    int published = 0;
    ParameterDisplayTexts texts{context, [this] { ++published; }};
};

TEST(ParameterDisplayTexts, PublicationsAreThrottledAndOneAtOnceEndsTheWait)
{
    Fixture f;
    f.texts.schedulePublication();
    f.texts.schedulePublication();
    // The two steps stop 0.01 s before the throttle and 0.01 s after it, which pins the delay from
    // both sides without relying on exact equality.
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
    // The label must be expected before the value moves, or acceptLabel would have no request to
    // match the late answer with.
    ASSERT_TRUE(f.texts.memory().expectLabel(asked));
    f.texts.show(key, "3 dB");
    f.texts.show({1, 4}, "9 ms");
    f.texts.forget({1, 4});
    EXPECT_EQ(f.texts.shown(), (ParameterDisplayTexts::Texts{{key, "3 dB"}}));

    f.texts.valueMoved(1, key);
    EXPECT_TRUE(f.texts.shown().empty());
    // The answer is still recognised, so the result is engaged, but its stored flag is false. A
    // caller has to check both.
    const auto late = f.texts.memory().acceptLabel("3 dB", 1, key);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->stored) << "the old value's answer is not remembered";
    f.context.advance(ParameterDisplayTexts::publicationThrottle);
    // Showing, forgetting and moving all happened at the same clock time, and together they lead
    // to one publication.
    EXPECT_EQ(f.published, 1);
}

TEST(ParameterDisplayTexts, AChangedSoundForgetsTheAnswersOfTheValuesThatMoved)
{
    PCMEffect sound;
    sound.algorithmID = 1;
    // The vectors are long enough for the offsets changed below: offset 3 of 6 goes from 3 to 4,
    // and offset 2 of 4 goes from 0 to 7.
    sound.type1Parameters.assign(6, PCMParameterValue::fromAbsoluteValue(3));
    sound.type2Parameters.assign(4, 0);
    PCMEffect movedType1 = sound;
    movedType1.type1Parameters[3] = PCMParameterValue::fromAbsoluteValue(4);
    PCMEffect movedType2 = sound;
    movedType2.type2Parameters[2] = 7;
    PCMEffect otherAlgorithm = sound;
    otherAlgorithm.algorithmID = 2;

    const PCMParameterKey type1{uint8_t(PCMParameterType::patchable), 3};
    const PCMParameterKey type2{uint8_t(PCMParameterType::nonPatchable), 2};
    const PCMParameterKey first{uint8_t(PCMParameterType::patchable), 0};
    struct Case {
        const char* name;
        std::optional<PCMEffect> now;
        bool shownStays;
        std::optional<PCMParameterKey> forgotten; // its answer is no longer taken for the parameter
    };
    const Case cases[] = {
        {"no value moved", sound, true, std::nullopt},
        {"a patchable value moved", movedType1, false, type1},
        {"a non-patchable value moved", movedType2, false, type2},
        {"another algorithm", otherAlgorithm, false, first},
        {"no sound any more", std::nullopt, false, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const auto& key : {type1, type2, first})
            ASSERT_TRUE(f.texts.memory().expectLabel({1, key, false, 3, 0}));
        f.texts.show(type1, "3 dB");
        f.texts.soundChanged(sound, c.now);
        EXPECT_EQ(f.texts.shown().empty(), !c.shownStays);
        for (const auto& key : {type1, type2, first}) {
            const auto answer = f.texts.memory().acceptLabel("3 dB", 1, key);
            ASSERT_TRUE(answer);
            // The comparison works both ways. With a moved patchable value, the answer for type1
            // must not be stored while those for type2 and first must be; with nullopt all three
            // must be stored.
            EXPECT_EQ(answer->stored, !(c.forgotten && *c.forgotten == key))
                << "parameter " << int(key.type) << ":" << key.offset;
        }
    }
}

} // namespace
} // namespace ostrel
