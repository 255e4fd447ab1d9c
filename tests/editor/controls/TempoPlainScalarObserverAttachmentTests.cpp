#include "editor/controls/TempoPlainScalarObserverAttachment.h"

#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const PCMParameterKey preDelay{1, 34};

PCMEffect hallWith(uint16_t preDelayValue)
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.type1Parameters[size_t(preDelay.offset)] = PCMParameterValue::fromAbsoluteValue(preDelayValue);
    return effect;
}

class Session : public TempoPlainScalarSessionSource {
public:
    TempoPlainScalarContext tempoPlainScalarContext() const override { return {0, "0:12", {}, {}}; }
    std::optional<PCMEffect> effect() const override { return current; }
    bool isReadingCurrentBuffer() const override { return false; }
    bool isCreativeRandomBusy() const override { return false; }
    Signal<>& objectWillChange() override { return willChange; }

    std::optional<PCMEffect> current = hallWith(100);
    Signal<> willChange;
};

TEST(TempoPlainScalarObserverAttachment, LooksAtTheSessionWhenMadeEachTimeTheContentAppearsAndAfterChanges)
{
    ManualMainQueue queue;
    auto session = std::make_shared<Session>();
    auto memory = std::make_shared<TempoPlainScalarMemory>();
    TempoPlainScalarObserverAttachment attachment(queue, session, memory);
    EXPECT_EQ(memory->values().at(preDelay), 100);

    // A change that was never announced (the content was off screen when it came) is taken when
    // the content appears.
    session->current = hallWith(110);
    attachment.setContentShowing(true);
    EXPECT_EQ(memory->values().at(preDelay), 110);

    // Staying on screen is no new appearance; hiding and showing again is.
    session->current = hallWith(120);
    attachment.setContentShowing(true);
    EXPECT_EQ(memory->values().at(preDelay), 110);
    attachment.setContentShowing(false);
    attachment.setContentShowing(true);
    EXPECT_EQ(memory->values().at(preDelay), 120);

    // Announced changes arrive one main-queue turn later, as ever.
    session->willChange.emit();
    session->current = hallWith(130);
    queue.runUntilIdle();
    EXPECT_EQ(memory->values().at(preDelay), 130);
}

} // namespace
} // namespace ostrel
