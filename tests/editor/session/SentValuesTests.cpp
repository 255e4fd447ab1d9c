#include "editor/session/core/SentValues.h"

#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Kind = SentValueKey::Kind;

PCMEffect sound()
{
    PCMEffect effect;
    effect.algorithmID = 1;
    effect.type1Parameters.assign(PCMEffect::type1ParameterCount, PCMParameterValue::fromAbsoluteValue(10));
    effect.type2Parameters.assign(PCMEffect::type2ParameterCount, 100);
    effect.customControls.resize(4);
    effect.adjust.id = PCMCustomControl::adjustID;
    return effect;
}

std::vector<uint8_t> type2(int offset, uint16_t value)
{
    return SentValues::message({{Kind::type2, offset}, PCMParameterValue::fromAbsoluteValue(value)}, 0,
                               PCMProductID::pcm91);
}

constexpr double window = 0.6;

// Every kind of value survives its message, in both products' forms; other messages set nothing.
TEST(SentValues, AValueMessageNamesItsKeyAndValue)
{
    const SentValue values[] = {
        {{Kind::type1, 3}, PCMParameterValue::fromAbsoluteValue(700)},
        {{Kind::type1, 2}, PCMParameterValue::fromTempo(3, 8)},
        {{Kind::type2, 31}, PCMParameterValue::fromAbsoluteValue(1200)},
        {{Kind::control, 2}, PCMParameterValue::fromAbsoluteValue(99)},
        {{Kind::control, PCMCustomControl::adjustID}, PCMParameterValue::fromAbsoluteValue(127)},
    };
    for (const auto& value : values)
        for (const PCMProductID product : {PCMProductID::pcm90, PCMProductID::pcm91}) {
            SCOPED_TRACE(SentValues::label(value.key));
            EXPECT_EQ(SentValues::decode(SentValues::message(value, 4, product)), value);
            PCMEffect changed = sound();
            SentValues::set(changed, value);
            EXPECT_EQ(SentValues::valueIn(changed, value.key), value.value);
        }
    EXPECT_FALSE(SentValues::decode(PCM91SysEx::verboseMode(0, PCMProductID::pcm91, 1)));
    EXPECT_FALSE(SentValues::decode(std::vector<uint8_t>{0xF0, 0xF7}));
    EXPECT_FALSE(SentValues::valueIn(sound(), {Kind::type2, 40})) << "no such value";
}

// A value is open from its send until the window after its completion: then the device took it.
TEST(SentValues, AValueIsOpenOnTheWireAndForItsWindowAfterItsSend)
{
    SentValues sent;
    sent.begin(sound());
    EXPECT_FALSE(sent.mayBeRefused(0, window));
    const auto number = sent.sent(type2(0, 150), 1.0);
    ASSERT_TRUE(number);
    EXPECT_TRUE(sent.mayBeRefused(50, window)) << "on the wire, however long";
    sent.completed(*number, 2.0);
    EXPECT_TRUE(sent.mayBeRefused(2.59, window));
    EXPECT_FALSE(sent.mayBeRefused(2.6, window));
    EXPECT_EQ(SentValues::valueIn(sent.sound(), {Kind::type2, 0}), PCMParameterValue::fromAbsoluteValue(150));
    EXPECT_FALSE(sent.sent(PCM91SysEx::verboseMode(0, PCMProductID::pcm91, 1), 3.0));
}

// Which value was refused is known only when every open one sets the same key to the same value
// (the two products' forms of one value); what the device holds is then the sound with that value
// back as before. Otherwise each open key goes back to its value before its first open value.
TEST(SentValues, WhatTheDeviceHeldBeforeTheOpenValues)
{
    SentValues sent;
    sent.begin(sound());
    sent.completed(*sent.sent(type2(0, 120), 0), 0); // taken by 1.0
    const auto a = sent.sent(type2(0, 130), 1.0);
    sent.completed(*a, 1.0);
    const auto also = sent.sent(SentValues::message({{Kind::type2, 0}, PCMParameterValue::fromAbsoluteValue(130)}, 0,
                                                    PCMProductID::pcm90),
                                1.0);
    sent.completed(*also, 1.0);
    EXPECT_TRUE(sent.refusedValueIsKnown(1.1, window)) << "one value, in two forms";
    PCMEffect held = sound();
    held.type2Parameters[0] = 120;
    EXPECT_EQ(sent.withValuesBefore(sent.sound(), 1.1, window), held);

    sent.completed(*sent.sent(type2(0, 140), 1.1), 1.1);
    sent.completed(*sent.sent(type2(1, 50), 1.2), 1.2);
    EXPECT_FALSE(sent.refusedValueIsKnown(1.3, window));
    EXPECT_EQ(sent.valuesBefore(1.3, window),
              (std::vector<SentValue>{{{Kind::type2, 0}, PCMParameterValue::fromAbsoluteValue(120)},
                                      {{Kind::type2, 1}, PCMParameterValue::fromAbsoluteValue(100)}}));
    EXPECT_EQ(sent.openValue({Kind::type2, 0}, 1.3, window), PCMParameterValue::fromAbsoluteValue(140));
    EXPECT_EQ(sent.sentKeys(), (std::vector<SentValueKey>{{Kind::type2, 0}, {Kind::type2, 1}}));
    sent.forgetTaken(1.3, window);
    EXPECT_EQ(sent.valuesBefore(1.3, window).size(), 2u) << "the open values keep their values before";
}

// A sound only guessed gives no value before for a key's first value; a value the editor sent
// itself is known.
TEST(SentValues, AGuessedSoundGivesNoValueBeforeItsFirstValues)
{
    SentValues sent;
    sent.begin(sound(), false);
    sent.completed(*sent.sent(type2(0, 150), 0), 0);
    sent.completed(*sent.sent(type2(1, 60), 1.0), 1.0);
    sent.completed(*sent.sent(type2(0, 160), 1.0), 1.0);
    EXPECT_EQ(sent.unknownBefore(1.1, window), (std::vector<SentValueKey>{{Kind::type2, 1}}));
    EXPECT_EQ(sent.valuesBefore(1.1, window),
              (std::vector<SentValue>{{{Kind::type2, 0}, PCMParameterValue::fromAbsoluteValue(150)}}));
}

// Live values name their value before; a later value of the same key follows the one before it,
// and one the output never took is forgotten.
TEST(SentValues, LiveValuesChainTheirValuesBefore)
{
    SentValues sent;
    const SentValueKey control{Kind::control, 0};
    const auto first = sent.sent({control, PCMParameterValue::fromAbsoluteValue(40)},
                                 PCMParameterValue::fromAbsoluteValue(10), 0);
    sent.sent({control, PCMParameterValue::fromAbsoluteValue(50)}, PCMParameterValue::fromAbsoluteValue(40), 0.1);
    EXPECT_EQ(sent.valuesBefore(0.2, window),
              (std::vector<SentValue>{{control, PCMParameterValue::fromAbsoluteValue(10)}}));
    sent.unsent(first);
    EXPECT_EQ(sent.valuesBefore(0.2, window),
              (std::vector<SentValue>{{control, PCMParameterValue::fromAbsoluteValue(10)}}))
        << "the first never reached the device, which held 10 before the second";
    EXPECT_TRUE(sent.refusedValueIsKnown(0.2, window));
    sent.clear();
    EXPECT_FALSE(sent.mayBeRefused(0.2, window));
}

// A value sent twice in a row stays whichever of the two the device refused; a last value that
// differs from the one before it, or that is alone, does not.
TEST(SentValues, AValueSentTwiceInARowIsHeldWhicheverWasRefused)
{
    const SentValueKey level{Kind::type1, 12};
    const auto value = [](uint16_t v) { return PCMParameterValue::fromAbsoluteValue(v); };
    struct Case {
        const char* name;
        std::vector<uint16_t> values; // sent 0.1 s apart, each completed at once
        std::optional<uint16_t> held;
    };
    const Case cases[] = {
        {"one value", {60}, std::nullopt},
        {"a drag's last preview, then its commit", {50, 55, 60, 60}, 60},
        {"a value that comes back", {60, 55, 60}, std::nullopt},
        {"the repeat is not the last", {60, 60, 55}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SentValues sent;
        Seconds at = 0;
        for (const auto v : c.values) {
            sent.completed(sent.sent({level, value(v)}, value(30), at), at);
            at += 0.1;
        }
        const auto held = sent.heldWhicheverRefused(level, at, window);
        EXPECT_EQ(held, c.held ? std::optional(value(*c.held)) : std::nullopt);
        EXPECT_FALSE(sent.heldWhicheverRefused(level, at + 1, window)) << "taken long ago, none is open";
        sent.sent({{Kind::type1, 20}, value(5)}, value(4), at);
        sent.forget(level);
        EXPECT_EQ(sent.sentKeys(), (std::vector<SentValueKey>{{Kind::type1, 20}})) << "the other key stays";
    }
}

} // namespace
} // namespace ostrel
