/*
 * Drives Parameter Display requests through their timers: the retry, the drain of an outdated
 * request, the send watchdog and the reset. A request is first prepared, which enters its key as
 * expected, and then sent with that key and an optional completion. The tests advance the manual
 * queue to just before and just after a deadline and count the sends, so a timer that moves either
 * way is noticed. The first send's completion must be called once, however the request ends.
 */
#include "editor/session/metadata/ParameterDisplayReads.h"

#include "DisplayReadsAround.h"
#include "FakeMetadataHost.h"
#include "QueueContext.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel {
namespace {

constexpr auto patchable = PCMParameterType::patchable;
const PCMParameterKey five{1, 5};

// One edited sound of algorithm 1 whose values are the device's own; parameter 1:5 holds 20.
struct Fixture {
    Fixture()
    {
        context.sound = PCMEffect{};
        context.sound->algorithmID = 1;
        editor.values[five] = PCMParameterValue{false, 20, 0};
        // The reads are set up with values that count as the device's own, since a text is
        // remembered for exactly the value it was asked for.
        around.texts.setValuesAreTheDevicesOwn(true);
    }
    std::vector<uint8_t> request() const
    {
        return PCM91SysEx::requestParameterDisplay(0, PCMProductID::pcm91, patchable, five.offset);
    }
    bool logged(const std::string& part) const
    {
        return std::any_of(context.logLines.begin(), context.logLines.end(),
                           [&](const auto& line) { return line.find(part) != std::string::npos; });
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeMetadataHost editor{queue};
    DisplayReadsAround around{context, queue};
    ParameterDisplayReads reads{context, editor, editor, queue, around.around(refresh)};
    DisplayRefresh refresh{context, editor, editor, reads, around.texts, around.discovery()};
};

TEST(ParameterDisplayReads, AnUnansweredRequestIsRetriedOnceThenReportedAndStaysExpected)
{
    Fixture f;
    const auto key = f.reads.prepare(patchable, 5, std::nullopt);
    ASSERT_TRUE(key);
    // The first call has already entered this value as expected, so a second one gets no key until
    // that request is settled.
    EXPECT_FALSE(f.reads.prepare(patchable, 5, std::nullopt)) << "one request per value";
    int completions = 0;
    f.reads.send(f.request(), *key, [&](const MIDISendResult& r) {
        ++completions;
        EXPECT_TRUE(r.succeeded());
    });
    f.queue.advance(0.34);
    EXPECT_EQ(f.editor.sends.size(), 1u);
    f.queue.advance(0.02);
    EXPECT_EQ(f.editor.sends.size(), 2u); // the one retry, 0.35 s after the confirmed send
    EXPECT_TRUE(f.reads.retriedKeys().count(*key));
    // The retry went out at 0.35 s and gets the same wait again. Nothing is reported at 0.69 s,
    // and the report is there at 0.71 s, which fits the 0.70 s in the message.
    f.queue.advance(0.33);
    EXPECT_FALSE(f.logged("did not answer"));
    f.queue.advance(0.02);
    EXPECT_EQ(f.context.logLines.back(), "Parameter Display 0x17 did not answer for 1:5 within 0.70 s after one "
                                         "retry; retaining late-response correlation");
    f.queue.advance(5);
    // Five more seconds bring no third send, and the completion was called for the first send
    // only, not for the retry.
    EXPECT_EQ(f.editor.sends.size(), 2u);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(f.reads.memory().isAwaitingLabel(*key)) << "a late answer is still taken";
    EXPECT_TRUE(f.reads.wasConfirmed(*key));
}

TEST(ParameterDisplayReads, ANewValueRetiresTheOldRequestAndTheParameterIsRefreshedAfterTheDrain)
{
    Fixture f;
    const auto old = f.reads.prepare(patchable, 5, std::nullopt);
    ASSERT_TRUE(old);
    f.reads.send(f.request(), *old, {});
    f.queue.advance(0.1);
    f.editor.values[five] = PCMParameterValue{false, 30, 0};
    // The clock now stands at 0.36 s, just past the retry time. A retry would ask about 20, a
    // value the parameter no longer has, so a drain starts and the count of sends stays at 1.
    f.queue.advance(0.26); // the retry timer finds the value moved on: the old request is retired
    EXPECT_EQ(f.editor.sends.size(), 1u);
    EXPECT_EQ(f.reads.drainRetires(five), old);
    const ParameterDisplayReads::DisplayKey moved{1, five, false, 30, 0};
    EXPECT_FALSE(f.reads.memory().hasExpectation(moved)) << "the new value waits for the drain";
    // Asking for 30 during the drain could let a late answer for 20 be taken as its text. By 0.72
    // s the old key is dropped and the second send goes out.
    f.queue.advance(0.36);
    EXPECT_FALSE(f.reads.isDraining(five));
    EXPECT_FALSE(f.reads.memory().hasExpectation(*old));
    EXPECT_TRUE(f.reads.memory().hasExpectation(moved)) << "the parameter's current value is asked for";
    EXPECT_EQ(f.editor.sends.size(), 2u);
}

TEST(ParameterDisplayReads, ASendConfirmedAfterItsWatchdogIsLoggedAndCompletesOnce)
{
    Fixture f;
    // The confirmation comes at 5 s, well after the watchdog at 3 s, so both paths run for the
    // same send.
    f.editor.confirmDelay = 5;
    const auto key = f.reads.prepare(patchable, 5, std::nullopt);
    ASSERT_TRUE(key);
    std::vector<std::string> completions;
    f.reads.send(f.request(), *key, [&](const MIDISendResult& r) { completions.push_back(r.errorDescription()); });
    EXPECT_TRUE(f.reads.sendsInFlight());
    f.queue.advance(3.01);
    EXPECT_EQ(f.context.logLines.back(), "Parameter Display 0x17 request send completion timed out for 1:5 within "
                                         "3.00 s; a late reply remains accepted");
    EXPECT_EQ(completions, std::vector<std::string>{
                               "The MIDI transport did not confirm the Parameter Display request within 3.00 s."});
    // The two questions differ after the watchdog: the caller no longer waits for the send, but
    // the transport still owes a confirmation, which arrives at 5 s.
    EXPECT_FALSE(f.reads.sendsInFlight());
    EXPECT_TRUE(f.reads.sendsOnTheWire());
    f.queue.advance(2);
    EXPECT_TRUE(f.logged("Received late Parameter Display initial-send success after its watchdog"));
    EXPECT_FALSE(f.reads.sendsOnTheWire());
    EXPECT_EQ(completions.size(), 1u);
}

TEST(ParameterDisplayReads, ARetryDueWhileTheWireIsTakenGoesOutWhenItIsResumed)
{
    Fixture f;
    const auto key = f.reads.prepare(patchable, 5, std::nullopt);
    ASSERT_TRUE(key);
    f.reads.send(f.request(), *key, {});
    f.editor.taken = true;
    // The retry falls due at 0.35 s while the wire is taken, so it is set aside under its key
    // instead of being sent or lost.
    f.queue.advance(1);
    EXPECT_EQ(f.editor.sends.size(), 1u);
    EXPECT_TRUE(f.reads.deferredRetries().count(*key));
    f.editor.taken = false;
    f.reads.resumeDeferredRetries();
    EXPECT_TRUE(f.reads.deferredRetries().empty());
    // Resuming starts a new wait and does not send at once: the retry is still missing after 0.34
    // s and out by 0.36 s.
    f.queue.advance(0.34);
    EXPECT_EQ(f.editor.sends.size(), 1u);
    f.queue.advance(0.02);
    EXPECT_EQ(f.editor.sends.size(), 2u);
}

TEST(ParameterDisplayReads, ALaterDrainReplacesTheEarlierAndKeepsItsRetiringValue)
{
    Fixture f;
    const ParameterDisplayMemory::DisplayKey retiring{1, five, false, 7, 0};
    ASSERT_TRUE(f.around.texts.memory().expectLabel(retiring));
    f.reads.drain(five, retiring);
    f.queue.advance(0.2);
    // The second drain names no retiring value and starts the time again. If it did not take over
    // the value of the first, nothing would remove that expectation at the end.
    f.reads.drain(five);
    f.queue.advance(0.2); // the first drain's time is up, but it was replaced
    EXPECT_TRUE(f.reads.memory().hasExpectation(retiring));
    f.queue.advance(0.2);
    EXPECT_FALSE(f.reads.memory().hasExpectation(retiring));
    EXPECT_FALSE(f.reads.isDraining(five));
}

TEST(ParameterDisplayReads, AResetForgetsEveryRequestAndReleasesTheCallerWaitingForAFirstSend)
{
    Fixture f;
    f.editor.confirmDelay = 1;
    const auto key = f.reads.prepare(patchable, 5, std::nullopt);
    ASSERT_TRUE(key);
    std::vector<bool> completions;
    f.reads.send(f.request(), *key, [&](const MIDISendResult& r) { completions.push_back(r.succeeded()); });
    // The send is not confirmed yet, so the reset itself calls the completion, and with success,
    // or its caller would wait on.
    f.reads.reset();
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(f.reads.sendsOnTheWire());
    EXPECT_FALSE(f.reads.anyLaneOpen());
    EXPECT_TRUE(f.reads.memory().expectations().empty());
    // This passes the confirmation due at 1 s and any retry after it; neither may send again or
    // complete a second time.
    f.queue.advance(2);
    EXPECT_EQ(f.editor.sends.size(), 1u) << "no retry of a forgotten request";
    EXPECT_EQ(completions.size(), 1u);
}

} // namespace
} // namespace ostrel
