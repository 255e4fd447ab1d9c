/*
 * Drives a request lane on a queue whose clock the test moves by hand, with an output whose
 * completions the test calls, so timeouts fall at chosen moments. HeldOutput supplies the lane's
 * send function and keeps each message with its completion; Journal supplies the handlers and
 * turns each report into a line of text, which the tests compare with the expected lines. Both
 * hand out lambdas that hold their address, so they must stay in place for as long as the lane can
 * call them. The last test swaps the held output for the device emulator and its transport.
 */
#include "editor/session/core/DeviceRequestLane.h"

#include "emulator/VOR91Emulator.h"
#include "midi/MIDITransportError.h"
#include "platform/ManualMainQueue.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using Failure = DeviceRequestLane::Failure;
using Phase = DeviceRequestLane::Phase;

// An output whose sends the test confirms, refuses or leaves unconfirmed, one by one.
struct HeldOutput {
    // `sent` and `pending` grow together, so index i in one belongs to index i in the other.
    // Entries are never removed: a completion can still be called after the lane has given up on
    // its send or has been destroyed.
    std::vector<std::vector<uint8_t>> sent;
    std::vector<MIDISendCompletion> pending;
    DeviceRequestLane::Send send()
    {
        // Nothing is completed here. Until the test settles the send, only the lane's own timeouts
        // can move the request on.
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion done) {
            sent.push_back(std::move(bytes));
            pending.push_back(std::move(done));
        };
    }
    // An empty result counts as a successful send. `at` throws when the lane has not sent that
    // message, so a script with one confirmation too many fails its test instead of reading past
    // the end.
    void confirm(size_t index) { pending.at(index)({}); }
    void refuse(size_t index)
    {
        pending.at(index)(MIDISendResult::failure(MIDITransportError::destinationNotFound()));
    }
};

// Everything the lane told its owner, as one line per event.
struct Journal {
    std::vector<std::string> events;
    // Drops the failure kind and keeps only its text. `stillWanted` and `confirmedLate` stay
    // unset, so the lane has to work without them; tests that need them set them on the returned
    // copy.
    DeviceRequestLane::Handlers handlers()
    {
        DeviceRequestLane::Handlers h;
        h.sending = [this](int a) { events.push_back("sending " + std::to_string(a)); };
        h.sent = [this](int a) { events.push_back("sent " + std::to_string(a)); };
        h.retrying = [this](int a, Failure, const std::string& why) {
            events.push_back("retrying " + std::to_string(a) + " " + why);
        };
        h.failed = [this](int a, Failure, const std::string& why) {
            events.push_back("failed " + std::to_string(a) + " " + why);
        };
        h.unconfirmed = [this](int a) { events.push_back("unconfirmed " + std::to_string(a)); };
        return h;
    }
};

// The lane is expected to pass these bytes on unchanged, on the first attempt and on each retry.
const std::vector<uint8_t> request{0xF0, 0x06, 0x11, 0x00, 0x7F, 0x12, 0x00, 0xF7};

// With these times an unanswered attempt ends 0.25 s after its confirmation and the next goes out
// 0.6 s after that, so 0.85 s after the confirmation. `answerWait` keeps its default, which the
// first table shows to count from the confirmed send.
DeviceRequestLane::Policy policy(int attempts, bool retriesFailedSends = true)
{
    return {.sendConfirmationTimeout = 3.0,
            .responseTimeout = 0.25,
            .attempts = attempts,
            .quietBeforeRetry = 0.6,
            .retriesFailedSends = retriesFailedSends};
}

// Each case drives one request through a script of steps and checks what the lane reported, what
// went on the wire, and where the lane stands at the end.
TEST(DeviceRequestLane, TimingsRetriesAndEndsOfOneRequest)
{
    enum class Step { confirm, refuse, advance, answer };
    struct Do {
        Step step;
        double seconds = 0; // for advance
    };
    struct Case {
        const char* name;
        int attempts;
        bool retriesFailedSends;
        std::vector<Do> script;
        std::vector<std::string> events;
        // Messages handed to the output by the end of the script, including those not confirmed.
        size_t sends;
        Phase phase;
    };
    // Taken from the same error that `HeldOutput::refuse` passes on, so the expected lines follow
    // its wording.
    const std::string refusal = MIDITransportError::destinationNotFound().what();
    // The times sit just either side of a limit. After a confirmation the retry is due at 0.25 +
    // 0.6 = 0.85 s: the row with 0.26 + 0.58 = 0.84 s still waits, the one with 0.26 + 0.61 = 0.87
    // s has sent attempt 2. Long waits of 5 or 10 s at the end of a script show that no forgotten
    // timer reports or sends anything afterwards.
    const Case cases[] = {
        {"the answer wait counts from the confirmed send, not from the send",
         1,
         true,
         {{Step::advance, 2.0}, {Step::confirm}, {Step::advance, 0.24}},
         {"sending 1", "sent 1"},
         1,
         Phase::awaitingAnswer},
        {"a silent device times out 0.25 s after the confirmation",
         1,
         true,
         {{Step::advance, 2.0}, {Step::confirm}, {Step::advance, 0.26}},
         {"sending 1", "sent 1", "failed 1 response timed out"},
         1,
         Phase::idle},
        {"an answer ends the request and its timers",
         2,
         true,
         {{Step::confirm}, {Step::answer}, {Step::advance, 10}},
         {"sending 1", "sent 1"},
         1,
         Phase::idle},
        {"a retry waits for the quiet lane, then goes out as attempt 2",
         2,
         true,
         {{Step::confirm}, {Step::advance, 0.26}, {Step::advance, 0.58}},
         {"sending 1", "sent 1", "retrying 1 response timed out"},
         1,
         Phase::waitingToRetry},
        {"after the quiet lane the retry is on the wire",
         2,
         true,
         {{Step::confirm}, {Step::advance, 0.26}, {Step::advance, 0.61}},
         {"sending 1", "sent 1", "retrying 1 response timed out", "sending 2"},
         2,
         Phase::sending},
        {"an answer while a retry waits drops the retry",
         2,
         true,
         {{Step::confirm}, {Step::advance, 0.26}, {Step::answer}, {Step::advance, 5}},
         {"sending 1", "sent 1", "retrying 1 response timed out"},
         1,
         Phase::idle},
        {"a refused send counts as a failed attempt",
         2,
         true,
         {{Step::refuse}, {Step::advance, 0.61}},
         {"sending 1", "retrying 1 " + refusal, "sending 2"},
         2,
         Phase::sending},
        {"a refused send ends a lane that does not retry sends",
         4,
         false,
         {{Step::refuse}, {Step::advance, 5}},
         {"sending 1", "failed 1 " + refusal},
         1,
         Phase::idle},
        {"an output that never confirms stops the request after 3 s, without a retry",
         4,
         true,
         {{Step::advance, 2.99}, {Step::advance, 0.02}, {Step::confirm}, {Step::advance, 10}},
         {"sending 1", "unconfirmed 1"},
         1,
         Phase::idle},
        {"every attempt used: failed once, with the last attempt's number",
         2,
         true,
         {{Step::confirm}, {Step::advance, 0.26}, {Step::advance, 0.61}, {Step::advance, 0}, {Step::confirm},
          {Step::advance, 0.26}},
         {"sending 1", "sent 1", "retrying 1 response timed out", "sending 2", "sent 2", "failed 2 response timed out"},
         2,
         Phase::idle},
    };
    for (const auto& c : cases) {
        ManualMainQueue queue;
        HeldOutput output;
        Journal journal;
        // Declared last, so it is destroyed first, while the queue, output and journal it refers
        // to still exist. Each row gets its own set, and no timer carries over to the next row.
        DeviceRequestLane lane(queue, output.send());
        lane.start(request, policy(c.attempts, c.retriesFailedSends), journal.handlers());
        // Confirm and refuse share this index, because each send is settled once, in the order of
        // sending: a step acts on the oldest send not yet settled.
        size_t confirmed = 0;
        for (const auto& d : c.script) {
            switch (d.step) {
            case Step::confirm: output.confirm(confirmed++); break;
            case Step::refuse: output.refuse(confirmed++); break;
            case Step::advance: break;
            // `answered` returns true when the answer ended something open. That includes a retry
            // that is still waiting, when no attempt is on the wire.
            case Step::answer: EXPECT_TRUE(lane.answered()) << c.name; break;
            }
            // Runs after each step. For steps other than advance `seconds` is 0, so the clock
            // stands still.
            queue.advance(d.seconds);
        }
        EXPECT_EQ(journal.events, c.events) << c.name;
        EXPECT_EQ(output.sent.size(), c.sends) << c.name;
        EXPECT_EQ(lane.phase(), c.phase) << c.name;
        // Looks at every message, not just the first: the send function takes its bytes by value,
        // and a lane that had given its only copy to attempt 1 would show up here.
        for (const auto& bytes : output.sent)
            EXPECT_EQ(bytes, request) << c.name;
    }
}

// A deadline the user waits on counts from the send; answers that come on their own are not awaited.
TEST(DeviceRequestLane, WhereTheAnswerWaitStarts)
{
    using Wait = DeviceRequestLane::AnswerWait;
    enum class Step { confirm, refuse, advance };
    struct Do {
        Step step;
        double seconds = 0;
    };
    struct Case {
        const char* name;
        Wait wait;
        std::vector<Do> script;
        std::vector<std::string> events;
        Phase phase;
    };
    const std::string refusal = MIDITransportError::destinationNotFound().what();
    // The response limit is 1.2 s here. Counted from the send, confirmation at 1.0 s leaves 0.2 s:
    // 1.19 s is still in time and 1.21 s is too late. Counted from the confirmation, both rows
    // would still be waiting until 2.2 s. The deadline also comes before the 3 s confirmation
    // limit, so an unconfirmed send ends as "failed" and not as "unconfirmed".
    const Case cases[] = {
        {"from the send: confirmed at 1.0 s, still awaited at 1.19 s",
         Wait::fromSend,
         {{Step::advance, 1.0}, {Step::confirm}, {Step::advance, 0.19}},
         {"sending 1", "sent 1"},
         Phase::awaitingAnswer},
        {"from the send: confirmed at 1.0 s, timed out at 1.21 s",
         Wait::fromSend,
         {{Step::advance, 1.0}, {Step::confirm}, {Step::advance, 0.21}},
         {"sending 1", "sent 1", "failed 1 response timed out"},
         Phase::idle},
        {"from the send: an output that never confirms meets the deadline, not the watchdog",
         Wait::fromSend,
         {{Step::advance, 1.21}, {Step::confirm}, {Step::advance, 10}},
         {"sending 1", "failed 1 response timed out"},
         Phase::idle},
        {"from the send: a refused send fails at once",
         Wait::fromSend,
         {{Step::refuse}},
         {"sending 1", "failed 1 " + refusal},
         Phase::idle},
        {"not awaited: the confirmed send ends the request",
         Wait::none,
         {{Step::advance, 0.5}, {Step::confirm}, {Step::advance, 10}},
         {"sending 1", "sent 1"},
         Phase::idle},
        {"not awaited: an unconfirmed send still stops the request",
         Wait::none,
         {{Step::advance, 3.01}},
         {"sending 1", "unconfirmed 1"},
         Phase::idle},
    };
    for (const auto& c : cases) {
        ManualMainQueue queue;
        // Starts the lane at a time other than zero, so that `attemptSentAt` has to return the
        // queue's own time. The seconds in the scripts still count from `start`.
        queue.advance(2.0);
        HeldOutput output;
        Journal journal;
        DeviceRequestLane lane(queue, output.send());
        // With a single attempt there is no retry, so the retry fields left at their defaults play
        // no part.
        lane.start(request,
                   {.sendConfirmationTimeout = 3.0, .responseTimeout = 1.2, .attempts = 1, .answerWait = c.wait},
                   journal.handlers());
        EXPECT_DOUBLE_EQ(lane.attemptSentAt(), 2.0) << c.name;
        size_t confirmed = 0;
        for (const auto& d : c.script) {
            if (d.step == Step::confirm)
                output.confirm(confirmed++);
            else if (d.step == Step::refuse)
                output.refuse(confirmed++);
            // The row with a lone refuse step expects its failure although no time passes here.
            queue.advance(d.seconds);
        }
        EXPECT_EQ(journal.events, c.events) << c.name;
        EXPECT_EQ(lane.phase(), c.phase) << c.name;
        EXPECT_EQ(output.sent.size(), 1u) << c.name;
    }
}

TEST(DeviceRequestLane, ANewRequestOrACloseSilencesTheOldOne)
{
    ManualMainQueue queue;
    HeldOutput output;
    // One journal for each request, so a report that reaches the wrong owner can be seen.
    Journal first;
    Journal second;
    DeviceRequestLane lane(queue, output.send());
    lane.start(request, policy(4), first.handlers());
    lane.start(request, policy(1), second.handlers());
    output.confirm(0); // the first request's confirmation comes after it was replaced
    // Longer than the 0.25 s response limit. Had the lane credited the old confirmation to the
    // second request, that one would have reported "sent 1" and then a timeout by now.
    queue.advance(0.3);
    EXPECT_EQ(first.events, (std::vector<std::string>{"sending 1"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"sending 1"})) << "its own send is still unconfirmed";
    output.confirm(1);
    queue.advance(0.1);
    // Closes 0.1 s into the 0.25 s answer wait, with the timer still running. The 10 s that follow
    // would let it fire.
    lane.close();
    queue.advance(10);
    EXPECT_EQ(second.events, (std::vector<std::string>{"sending 1", "sent 1"}));
    EXPECT_FALSE(lane.answered()) << "nothing is open after a close";
}

TEST(DeviceRequestLane, ARetryTheOwnerNoLongerWantsIsDroppedAndAQuietWaitEndsWithTheLane)
{
    ManualMainQueue queue;
    HeldOutput output;
    Journal journal;
    bool wanted = true;
    auto handlers = journal.handlers();
    // Added to the copy of the handlers; it reads `wanted` by reference, so the test can change
    // the owner's mind while the retry waits.
    handlers.stillWanted = [&] { return wanted; };
    {
        DeviceRequestLane lane(queue, output.send());
        lane.start(request, policy(2), handlers);
        output.confirm(0);
        queue.advance(0.3);
        // Changed only after the timeout has reported "retrying 1". The lane therefore has to ask
        // when the retry is due, not when it is planned, and it drops the retry without a further
        // report.
        wanted = false;
        queue.advance(1);
        EXPECT_EQ(output.sent.size(), 1u);
        EXPECT_EQ(lane.phase(), Phase::idle);

        int quietRuns = 0;
        lane.afterQuiet(0.5, [&] { ++quietRuns; });
        lane.afterQuiet(0.5, [&] { ++quietRuns; }); // a newer quiet wait replaces the older
        queue.advance(0.6);
        EXPECT_EQ(quietRuns, 1);
        lane.afterQuiet(0.5, [&] { ++quietRuns; });
        // Empty handlers: the lane must run a request that nobody listens to. Its send, index 1,
        // stays unconfirmed until after the lane is gone.
        lane.start(request, policy(1), {});
        queue.advance(0.6);
        EXPECT_EQ(quietRuns, 1) << "a new request ends the quiet wait";
        // Still pending when the block ends. Its callback refers to `quietRuns`, a local of this
        // block, so it must not run once the lane is destroyed.
        lane.afterQuiet(0.5, [&] { ++quietRuns; });
    }
    queue.advance(5); // the lane is gone: its timers and the held completion do nothing
    output.confirm(1);
    queue.advance(5);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"sending 1", "sent 1", "retrying 1 response timed out"}));
}

TEST(DeviceRequestLane, AnOwnerThatKeepsTheQuietWaitDecidesWhenTheRetryGoes)
{
    ManualMainQueue queue;
    HeldOutput output;
    Journal journal;
    std::vector<Seconds> waits;
    std::vector<std::function<void()>> dues;
    auto withOwnerWait = [&] {
        auto p = policy(3);
        // Only stores `due`; nothing runs until the test calls it. This takes the place of the
        // lane's own quiet timer.
        p.waitForQuiet = [&](Seconds quiet, std::function<void()> due) {
            waits.push_back(quiet);
            dues.push_back(std::move(due));
        };
        return p;
    };
    DeviceRequestLane lane(queue, output.send());
    lane.start(request, withOwnerWait(), journal.handlers());
    output.confirm(0);
    queue.advance(5);
    EXPECT_EQ(waits, std::vector<Seconds>{0.6}) << "the lane's own quiet length, handed over";
    EXPECT_EQ(output.sent.size(), 1u) << "no retry of its own accord";
    EXPECT_EQ(lane.phase(), Phase::waitingToRetry);
    // Sends at once: the next check sees the second message without the queue having moved.
    dues.at(0)();
    EXPECT_EQ(output.sent.size(), 2u);
    EXPECT_EQ(lane.attempt(), 2);

    // An answer while the owner waits: a late `due` sends nothing.
    output.confirm(1);
    // Passes the 0.25 s limit of attempt 2, so the lane asks its owner for a second wait.
    queue.advance(0.3);
    ASSERT_EQ(dues.size(), 2u);
    EXPECT_TRUE(lane.answered());
    // The policy allows three attempts, so one is left. It is the answer, not the count, that
    // keeps this call from sending.
    dues.at(1)();
    queue.advance(5);
    EXPECT_EQ(output.sent.size(), 2u);
    EXPECT_EQ(lane.phase(), Phase::idle);
}

TEST(DeviceRequestLane, ASendGivenUpAsUnconfirmedIsReportedOnceWhenItsConfirmationComesLate)
{
    ManualMainQueue queue;
    HeldOutput output;
    Journal journal;
    auto handlers = journal.handlers();
    handlers.confirmedLate = [&](int a, const MIDISendResult& r) {
        journal.events.push_back("late " + std::to_string(a) + (r.failed() ? " refused" : " confirmed"));
    };
    DeviceRequestLane lane(queue, output.send());
    lane.start(request, policy(2), handlers);
    queue.advance(3.01);
    EXPECT_TRUE(lane.awaitsLateConfirmation());
    EXPECT_EQ(lane.phase(), Phase::idle);
    // Refused rather than confirmed, because a refusal with an attempt left is what would
    // otherwise start a retry.
    output.refuse(0);
    queue.advance(1);
    EXPECT_FALSE(lane.awaitsLateConfirmation());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"sending 1", "unconfirmed 1", "late 1 refused"}));
    EXPECT_EQ(output.sent.size(), 1u) << "a late confirmation starts no retry";

    // A new request forgets the old send: its confirmation then tells nobody.
    lane.start(request, policy(1), handlers);
    queue.advance(3.01);
    lane.start(request, policy(1), journal.handlers());
    // Index 1 belongs to the request just replaced; the newest send is index 2. A late report for
    // the old one would end up behind the last "sending 1".
    output.confirm(1);
    queue.advance(1);
    EXPECT_EQ(journal.events.back(), "sending 1");
}

TEST(LateReplies, ALateAnswerIsTakenOnceWithTheContextItWasAskedIn)
{
    // Maps a request key to the context it was asked in. `remember` replaces the context of a key
    // it already holds, and `take` hands it out and forgets it, so a second `take` finds nothing.
    LateReplies<int, std::string> late;
    late.remember(6, "R0 Deep Blue");
    late.remember(6, "R0 Shimmer"); // asked again: the newer context counts
    EXPECT_EQ(late.count(6), 1u);
    EXPECT_EQ(late.take(6), "R0 Shimmer");
    EXPECT_EQ(late.take(6), std::nullopt);
    late.remember(2, "x");
    late.clear();
    EXPECT_TRUE(late.empty());
}

// The lane on the device's own wire: the emulator answers a Soft Row Assignment request only after
// two dropped replies, so the third attempt is the one that is answered.
TEST(DeviceRequestLane, OnTheEmulatorTheThirdAttemptIsAnswered)
{
    ManualMainQueue queue;
    VOR91Emulator device(queue);
    device.currentEditBuffer.softRowAssignments[0] = 0x35;
    auto wire = device.transport();
    // The transport confirms each send 0.002 s later by itself, so the answer wait starts from
    // there.
    wire->sendCompletionDelay = 0.002;
    DeviceRequestLane lane(queue, [wire](std::vector<uint8_t> bytes, MIDISendCompletion done) {
        wire->send(std::move(bytes), std::move(done));
    });
    std::optional<uint8_t> answer;
    wire->setOnSysEx([&](const std::vector<uint8_t>& bytes) {
        const auto decoded = PCM91SysEx::decode(bytes);
        // The order matters: `answered` ends the open request, so it is called only once the
        // message has proved to be the awaited kind. If no request is open it returns false and
        // the value is not stored.
        if (const auto* reply = std::get_if<PCMSoftRowAssignment>(&decoded); reply && lane.answered())
            answer = reply->packed();
    });
    Journal journal;
    // Attempts 1 and 2 each take 0.002 + 0.25 + 0.6 = 0.852 s with the quiet wait, so the third
    // goes out at about 1.7 s, well within the 5 s below. The fourth attempt allowed by the policy
    // is not used.
    device.dropNextReplies(2);
    lane.start(PCM91SysEx::requestSoftRowAssignment(0, PCMProductID::pcm91, 0), policy(4), journal.handlers());
    queue.advance(5);
    EXPECT_EQ(answer, std::optional<uint8_t>(0x35));
    EXPECT_EQ(device.received.size(), 3u);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"sending 1", "sent 1", "retrying 1 response timed out",
                                                        "sending 2", "sent 2", "retrying 2 response timed out",
                                                        "sending 3", "sent 3"}));
    EXPECT_EQ(lane.phase(), Phase::idle);
}

} // namespace
} // namespace ostrel
