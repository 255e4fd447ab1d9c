/*
 * Checks two memories behind the display of parameter values. One remembers the last plain value
 * of each parameter so that leaving tempo mode can bring it back; its values belong to a single
 * context and are dropped when the context changes or the effect is being replaced. A session
 * observer feeds it: change signals schedule one queued update, which reads the session and
 * applies what it finds if that differs from the last observation. The other memory keeps display
 * texts by algorithm and parameter, and takes them only once confirmed.
 */
#include "editor/catalog/ParameterLastVerifiedDisplayMemory.h"
#include "editor/catalog/TempoPlainScalarSessionObserver.h"

#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const PCMParameterKey preDelay{1, 34};

// Contexts built here differ at most in algorithm and loaded entry, and a change in either makes a
// new context.
TempoPlainScalarContext context(std::optional<uint8_t> algorithm, std::optional<std::string> loaded = "0:12")
{
    return TempoPlainScalarContext{algorithm, std::move(loaded), std::nullopt, std::nullopt};
}

PCMEffect hallWith(uint16_t preDelayValue)
{
    // An empty register counts as algorithm 0, which is why the result fits context(0) and not
    // context(3).
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.type1Parameters[size_t(preDelay.offset)] = PCMParameterValue::fromAbsoluteValue(preDelayValue);
    return effect;
}

TEST(TempoPlainScalarMemory, SwitchingToTempoAndBackRestoresThePlainValue)
{
    TempoPlainScalarMemory memory;
    const auto hall = context(0);
    // Switching on stores 500 and hands out the starting tempo value 1:1; the switch back below
    // finds the stored 500.
    const auto tempo = memory.value(true, PCMParameterValue::fromAbsoluteValue(500), hall, preDelay);
    EXPECT_EQ(tempo, PCMParameterValue::fromTempo(1, 1));
    EXPECT_EQ(memory.value(true, *tempo, hall, preDelay), tempo);
    EXPECT_EQ(memory.value(false, *tempo, hall, preDelay), PCMParameterValue::fromAbsoluteValue(500));
    // A value that is already plain comes back as it is, not replaced by the stored 500.
    EXPECT_EQ(memory.value(false, PCMParameterValue::fromAbsoluteValue(7), hall, preDelay),
              PCMParameterValue::fromAbsoluteValue(7));
    // Another preset is another context: what was remembered is gone.
    EXPECT_EQ(memory.value(false, *tempo, context(0, "0:13"), preDelay), std::nullopt);
}

TEST(TempoPlainScalarMemory, ObservingTheEffectRemembersItsPlainValues)
{
    TempoPlainScalarMemory memory;
    PCMEffect effect = hallWith(120);
    effect.type1Parameters[1] = PCMParameterValue::fromTempo(1, 4); // already in tempo mode
    memory.apply({context(0), effect, false});
    EXPECT_EQ(memory.values().at(preDelay), 120);
    EXPECT_EQ(memory.values().count(PCMParameterKey{1, 1}), 0u);
    // No plain value was ever seen for this key, so there is none to go back to.
    EXPECT_EQ(memory.value(false, effect.type1Parameters[1], context(0), {1, 1}), std::nullopt);

    // A tempo value keeps the plain value remembered before it.
    effect.type1Parameters[size_t(preDelay.offset)] = PCMParameterValue::fromTempo(1, 2);
    memory.apply({context(0), effect, false});
    EXPECT_EQ(memory.values().at(preDelay), 120);

    // An effect of another algorithm than the context's fills nothing.
    memory.apply({context(3), hallWith(99), false});
    EXPECT_TRUE(memory.values().empty());
    // The context is switched even though nothing was filled in.
    EXPECT_EQ(memory.activeContext(), context(3));
}

TEST(TempoPlainScalarMemory, StaysEmptyWhileTheEffectIsBeingReplaced)
{
    TempoPlainScalarMemory memory;
    memory.apply({context(0), hallWith(120), false});
    // The third field tells that the effect is being replaced. It empties the memory although the
    // context is the same, 130 and 140 are skipped, and 150 is the first value taken in again.
    memory.apply({context(0), hallWith(130), true});
    EXPECT_TRUE(memory.values().empty());
    memory.apply({context(0), hallWith(140), true});
    EXPECT_TRUE(memory.values().empty());
    memory.apply({context(0), hallWith(150), false});
    EXPECT_EQ(memory.values().at(preDelay), 150);
}

TEST(TempoPlainScalarMemory, ResetTakesTheLoadedEffectsPlainValues)
{
    TempoPlainScalarMemory memory;
    // Stores 500 under a key that the loaded effect holds as 0, to show that reset replaces old
    // values and does not merge them.
    memory.value(true, PCMParameterValue::fromAbsoluteValue(500), context(0), {1, 40});
    memory.reset(context(0), hallWith(80));
    EXPECT_EQ(memory.values().count(PCMParameterKey{1, 40}), 1u); // zero, from the loaded effect
    EXPECT_EQ(memory.values().at(PCMParameterKey{1, 40}), 0);
    EXPECT_EQ(memory.values().at(preDelay), 80);
    // Without an algorithm the effect cannot be tied to the context, so reset only clears.
    memory.reset(context(std::nullopt), hallWith(80));
    EXPECT_TRUE(memory.values().empty());
}

TEST(TempoPlainScalarMemory, AShortEffectOnlyFillsWhatItHolds)
{
    TempoPlainScalarMemory memory;
    PCMEffect effect = PCMEffect::emptyRegister();
    // Three slots must give three entries, without reading past the end of the vector.
    effect.type1Parameters.resize(3);
    memory.apply({context(0), effect, false});
    EXPECT_EQ(memory.values().size(), 3u);
}

// A session whose state the tests set by hand. It signals before a change takes effect and counts
// the reads of its effect, so a test can tell when and how often the observer looked.
class FakeSession : public TempoPlainScalarSessionSource {
public:
    TempoPlainScalarContext tempoPlainScalarContext() const override { return ctx; }
    std::optional<PCMEffect> effect() const override
    {
        ++reads;
        return currentEffect;
    }
    bool isReadingCurrentBuffer() const override { return reading; }
    bool isCreativeRandomBusy() const override { return creative; }
    Signal<>& objectWillChange() override { return willChange; }

    void change(uint16_t value)
    {
        // The signal comes before the assignment, so a read inside the handler would still get the
        // old effect. The observer has to wait for the queue.
        willChange.emit();
        currentEffect = hallWith(value);
    }

    TempoPlainScalarContext ctx = context(0);
    std::optional<PCMEffect> currentEffect = hallWith(100);
    bool reading = false;
    bool creative = false;
    // Mutable because effect() is const and still has to count.
    mutable int reads = 0;
    Signal<> willChange;
};

TEST(TempoPlainScalarSessionObserver, UpdatesOncePerMainQueueTurnAfterTheChanges)
{
    ManualMainQueue queue;
    auto session = std::make_shared<FakeSession>();
    auto memory = std::make_shared<TempoPlainScalarMemory>();
    auto observer = TempoPlainScalarSessionObserver::create(queue, session, memory);
    // Creating the observer fills the memory at once, with one read and no queue turn.
    EXPECT_EQ(memory->values().at(preDelay), 100);
    EXPECT_EQ(session->reads, 1);

    session->change(110);
    session->change(120);
    session->change(130);
    // Three signals leave one pending update. Nothing is read until the queue runs, and by then
    // only 130 is left to see.
    EXPECT_TRUE(observer->isUpdateScheduled());
    EXPECT_EQ(memory->values().at(preDelay), 100);
    queue.runUntilIdle();
    EXPECT_EQ(session->reads, 2);
    EXPECT_EQ(memory->values().at(preDelay), 130);

    // A busy session counts as an effect being replaced, so this update empties the memory.
    session->creative = true;
    session->change(140);
    queue.runUntilIdle();
    EXPECT_TRUE(memory->values().empty());
    session->creative = false;
    session->change(140);
    queue.runUntilIdle();
    EXPECT_EQ(memory->values().at(preDelay), 140);
}

TEST(TempoPlainScalarSessionObserver, AnUnchangedObservationLeavesTheMemoryAlone)
{
    ManualMainQueue queue;
    auto session = std::make_shared<FakeSession>();
    auto memory = std::make_shared<TempoPlainScalarMemory>();
    auto observer = TempoPlainScalarSessionObserver::create(queue, session, memory);
    // The user's tempo switch remembers a value the effect does not hold; a repeated look at the
    // same session must not overwrite it.
    memory->value(true, PCMParameterValue::fromAbsoluteValue(321), context(0), preDelay);
    session->willChange.emit();
    queue.runUntilIdle();
    // The effect still holds 100, so applying it again would turn 321 back into 100.
    EXPECT_EQ(memory->values().at(preDelay), 321);
}

TEST(TempoPlainScalarSessionObserver, DoesNothingOnceGone)
{
    ManualMainQueue queue;
    auto session = std::make_shared<FakeSession>();
    auto memory = std::make_shared<TempoPlainScalarMemory>();
    auto observer = TempoPlainScalarSessionObserver::create(queue, session, memory);
    session->change(200);
    // The update is already queued when the observer goes, so the queued work must cope with its
    // absence, and the signal connection must be dropped too.
    observer.reset();
    queue.runUntilIdle();
    EXPECT_EQ(memory->values().at(preDelay), 100);
    EXPECT_EQ(session->willChange.connectionCount(), 0u);
}

TEST(ParameterLastVerifiedDisplayMemory, KeepsOnlyConfirmedTextsAsTheyCame)
{
    ParameterLastVerifiedDisplayMemory memory;
    const ParameterDisplayIdentity id{0, preDelay};
    // Three refusals: a text not confirmed, the bare dash placeholder, and nothing but white
    // space.
    memory.remember({id, "120 ms", false});
    memory.remember({id, "\u2014", true});
    memory.remember({id, " \n ", true});
    EXPECT_TRUE(memory.texts.empty());
    memory.remember({id, " 120 ms ", true});
    // A missing algorithm makes a separate identity, which is why two texts are held at the end.
    memory.remember({{std::nullopt, preDelay}, "other", true});
    EXPECT_EQ(memory.texts.at(id), " 120 ms ");
    memory.remember({id, "\u2014 ", true}); // not the bare placeholder: a real text
    EXPECT_EQ(memory.texts.at(id), "\u2014 ");
    EXPECT_EQ(memory.texts.size(), 2u);
}

} // namespace
} // namespace ostrel
