/*
 * Follows three sends through confirmation, retirement and giving up, including a confirmation
 * that comes after the sender is destroyed. The fixture keeps the completions in sending order, so
 * a test confirms them by index and counts separately what the lane and the retired callback hear.
 */
#include "editor/session/metadata/MetadataWireSends.h"

#include "QueueContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrel {
namespace {

// The output holds every send until the test confirms it.
struct Fixture {
    std::vector<uint8_t> request(uint8_t message) const { return {0xF0, 0x06, 0x0C, 0x00, 0x7F, message, 0xF7}; }
    void confirm(size_t index)
    {
        // The completion is moved out but its slot stays, so later indices still fit; running the
        // queue then delivers whatever the confirmation posted.
        auto completion = std::move(held.at(index));
        completion(MIDISendResult());
        queue.runUntilIdle();
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    std::vector<MIDISendCompletion> held;
    int retiredConfirmations = 0;
    std::unique_ptr<MetadataWireSends> sends = std::make_unique<MetadataWireSends>(
        context, [this](std::vector<uint8_t>, MIDISendCompletion completion) { held.push_back(std::move(completion)); },
        [this] { ++retiredConfirmations; });
};

TEST(MetadataWireSends, ARetiredSendsLateConfirmationIsHeardAndOneNeverConfirmedIsGivenUp)
{
    Fixture f;
    int laneCompletions = 0;
    const auto send = f.sends->send();
    for (const uint8_t message : {0x16, 0x17, 0x24})
        send(f.request(message), [&](const MIDISendResult&) { ++laneCompletions; });
    EXPECT_TRUE(f.sends->inFlight());
    f.confirm(0); // confirmed before its context ended: nobody is told
    EXPECT_EQ(f.retiredConfirmations, 0);

    f.sends->retireInFlight();
    // Of three sends the first was confirmed before retiring, so two remain. Confirming the second
    // leaves 0x24, which is the one given up.
    EXPECT_EQ(f.sends->retiredCount(), 2u);
    f.confirm(1);
    EXPECT_EQ(f.retiredConfirmations, 1);
    EXPECT_EQ(f.sends->retiredCount(), 1u);
    EXPECT_EQ(f.sends->giveUpRetired(), std::vector<uint8_t>{0x24});
    EXPECT_FALSE(f.sends->inFlight());
    EXPECT_FALSE(f.sends->hasRetired());
    EXPECT_EQ(laneCompletions, 2);

    f.sends.reset();
    f.confirm(2); // the output confirms after the session is gone: the lane still hears
    EXPECT_EQ(laneCompletions, 3);
    EXPECT_EQ(f.retiredConfirmations, 1);
}

} // namespace
} // namespace ostrel
