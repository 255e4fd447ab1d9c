/*
 * Checks the replay that answers an editor session's requests from captured traffic: first how it
 * cuts an answer into timed batches, then a live replay on a hand-driven clock. In the fixture
 * tests the answers go into the capture, make() writes it and builds the replay from it, ask()
 * sends through the replay's transport, and queue.advance() lets the answers arrive. What arrives
 * is collected in heard with its clock time, while summary() gives the counts. Exchanges must be
 * registered before make(), because the replay is created from what is written there.
 */
#include "CaptureFiles.h"

#include "editor/benchmarks/StartupReadTrafficReplay.h"
#include "editor/session/EditorSession.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace ostrel {
namespace {

using namespace benchmarks;
using Replay = StartupReadTrafficReplay;

Replay::Packets packetsAt(std::vector<std::pair<double, size_t>> timesAndSizes)
{
    Replay::Packets packets;
    for (const auto& [at, size] : timesAndSizes)
        packets.push_back({at, Bytes(size, 0x20)});
    return packets;
}

// A slice is measured from its first packet, and the last packet of the answer ends it however
// short it is. In the second case 0.2 opens a slice and 0.3 closes it with 3 x 64 = 192 bytes;
// 0.35 opens the next, which ends at 0.5 with 64 + 20 = 84. A batch's delay is the time of its
// closing packet.
TEST(StartupReadTrafficReplay, DeliversAnAnswerInSlicesOfAtLeastATenthOfASecond)
{
    struct Expected {
        double delay;
        int64_t bytes, packets, buffered;
        bool completes;
    };
    const std::vector<std::pair<Replay::Packets, std::vector<Expected>>> cases = {
        {packetsAt({{0.02, 64}, {0.06, 64}, {0.11, 10}}), {{0.11, 138, 3, 0, true}}},
        // A packet exactly 0.1 s after the slice's reference closes the slice.
        {packetsAt({{0.2, 64}, {0.25, 64}, {0.3, 64}, {0.35, 64}, {0.5, 20}}),
         {{0.3, 192, 3, 192, false}, {0.5, 84, 2, 0, true}}},
        {packetsAt({{0.0, 64}, {0.5, 64}, {0.55, 5}}), {{0.5, 128, 2, 128, false}, {0.55, 5, 1, 0, true}}},
        {{}, {}},
    };
    for (const auto& [packets, expected] : cases) {
        const auto batches = Replay::capturedBatches(packets);
        // Stops on a mismatch, since the loop uses positions in batches to index expected.
        ASSERT_EQ(batches.size(), expected.size());
        for (size_t i = 0; i < batches.size(); ++i) {
            EXPECT_DOUBLE_EQ(batches[i].delayAfterRequest, expected[i].delay) << i;
            EXPECT_EQ(batches[i].rawByteCount, expected[i].bytes) << i;
            EXPECT_EQ(batches[i].packetCount, expected[i].packets) << i;
            EXPECT_EQ(batches[i].bufferedByteCount, expected[i].buffered) << i;
            EXPECT_EQ(batches[i].completesMessage, expected[i].completes) << i;
        }
    }
}

// Packet by packet, as a MIDI interface hands them on: each at its captured time, the bytes still
// buffered counted until the last packet completes the message.
TEST(StartupReadTrafficReplay, DeliversEachPacketOnItsOwnWhenAskedTo)
{
    // Two packets with the same time stay separate batches. The buffered count grows to 64 and
    // 128, then drops to 0 with the last packet although that one brings 30 more bytes, because a
    // completed message is no longer pending.
    const auto batches =
        Replay::capturedBatches(packetsAt({{0.02, 64}, {0.02, 64}, {0.06, 30}}), Replay::Delivery::eachPacket);
    ASSERT_EQ(batches.size(), 3u);
    const std::vector<std::tuple<double, int64_t, int64_t, bool>> expected{
        {0.02, 64, 64, false}, {0.02, 64, 128, false}, {0.06, 30, 0, true}};
    for (size_t i = 0; i < batches.size(); ++i) {
        const auto& [delay, bytes, buffered, completes] = expected[i];
        EXPECT_DOUBLE_EQ(batches[i].delayAfterRequest, delay) << i;
        EXPECT_EQ(batches[i].rawByteCount, bytes) << i;
        EXPECT_EQ(batches[i].packetCount, 1) << i;
        EXPECT_EQ(batches[i].bufferedByteCount, buffered) << i;
        EXPECT_EQ(batches[i].completesMessage, completes) << i;
    }
    EXPECT_TRUE(Replay::capturedBatches({}, Replay::Delivery::eachPacket).empty());
}

// A parameter specification as the device answers it: type, offset, flags, names, range.
Bytes specification(uint8_t type, uint8_t offset, uint8_t flags)
{
    // The tests give the same type and offset here as in the request the reply is registered for.
    // Bit 3 of flags marks the parameter inactive, which the display count test relies on.
    Bytes payload{type, offset, flags};
    PCM91SysEx::appendLexiconASCII(payload, "Row", 12);
    PCM91SysEx::appendLexiconASCII(payload, "Level", 12);
    const auto maximum = PCM91SysEx::valueNibbles(100);
    payload.insert(payload.end(), maximum.begin(), maximum.end());
    payload.push_back(0);
    payload.push_back(0);
    return deviceMessage(0x16, payload);
}

// The replay's callback reads queue and writes to heard, so TearDown() lets go of the replay while
// both still exist. The clock starts at 100, so an answer with 0.3 s of captured delay, asked for
// at once, is heard at 100.3.
struct ReplayOnCapture : ::testing::Test {
    CaptureFiles capture;
    ManualMainQueue queue{100.0};
    std::shared_ptr<Replay> replay;
    std::vector<std::pair<Seconds, Bytes>> heard; // what reached the session, and when

    void make()
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.paths = AppPaths::underRoot(capture.root / "session");
        env.defaults = std::make_shared<UserDefaults>(capture.root / "defaults.json");
        env.random = std::make_shared<std::mt19937_64>(91);
        // Inline serial queues leave the main queue's clock as the one thing that decides when an
        // answer is heard.
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        replay = Replay::create(env, capture.write().string());
        replay->transport().setOnSysEx([this](const Bytes& message) { heard.emplace_back(queue.now(), message); });
    }
    void ask(const Bytes& request) { replay->transport().send(request); }
    void TearDown() override
    {
        // Work may still be queued after the replay is released; it is run out here, while the
        // fixture's members are alive.
        replay.reset();
        queue.runUntilIdle();
    }
};

TEST_F(ReplayOnCapture, AnswersRequestsOneAfterAnotherWithTheirCapturedSpacing)
{
    capture.answerEveryKind();
    const auto first = specification(1, 5, 0);
    const auto second = specification(1, 6, 0);
    // Counted from a request at 10.0, the packets come after 0, 0.1 and 0.3 s. The first two form
    // one slice of 4 + 6 = 10 bytes, due at 0.1, and the rest is due at 0.3.
    capture.exchange(request(0x16, {1, 5}), {{10.0, Bytes(first.begin(), first.begin() + 4)},
                                             {10.1, Bytes(first.begin() + 4, first.begin() + 10)},
                                             {10.3, Bytes(first.begin() + 10, first.end())}});
    capture.exchange(request(0x16, {1, 6}), {{10.02, second}});
    make();

    ask(request(0x16, {1, 5}));
    ask(request(0x16, {1, 6}));
    // The clock now reads 100.2, between the first slice at 100.1 and the second at 100.3.
    queue.advance(0.2);
    // The first answer is under way: its first slice is in, the message not yet complete.
    EXPECT_TRUE(replay->transport().isReceivingSysEx());
    EXPECT_EQ(replay->transport().bufferedSysExByteCount(), 10);
    EXPECT_EQ(replay->transport().exactTotalPacketsReceived(), 2);
    queue.advance(1.0);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::pair(100.3, first));
    // The second answer waits for the first to end, then keeps its own delay of nothing more.
    EXPECT_EQ(heard[1].second, second);
    // This answer was captured 0.02 s after its request, a delay that had long passed when the
    // first answer ended at 100.3. It follows about a microsecond later; the 1e-12 absorbs
    // floating-point rounding.
    EXPECT_GE(heard[1].first, 100.3 + 1e-6 - 1e-12);
    EXPECT_LT(heard[1].first, 100.3 + 1e-5);
    EXPECT_FALSE(replay->transport().isReceivingSysEx());
    EXPECT_EQ(replay->transport().lastReceivedSysEx(), second);

    // A request asked again is answered again, in turn.
    ask(request(0x16, {1, 6}));
    queue.advance(1.0);
    const auto s = replay->summary();
    EXPECT_EQ(s.requestsByMessageID.at(0x16), 3);
    EXPECT_EQ(s.responsesByMessageID.at(0x16), 3);
    // Fragments count packets, not slices: 3 for the first answer and 1 for each of the two
    // answers to {1, 6}.
    EXPECT_EQ(s.deliveredFragments, 5);
}

TEST_F(ReplayOnCapture, LeavesRequestsWithoutACapturedAnswerToTheSessionsTimeouts)
{
    capture.answerEveryKind();
    capture.exchange(request(0x16, {1, 5}), {{10.1, specification(1, 5, 0)}});
    make();

    ask(request(0x16, {1, 7}));
    ask(request(0x12, {4}));
    ask(request(0x16, {1, 5}));
    // Writes are not requests: neither counted nor answered.
    ask(PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::patchable, 3, false, 9));
    queue.advance(1.0);
    const auto s = replay->summary();
    // The IDs come out in ascending order, not in the order asked. An ID can be both unhandled and
    // answered, as 0x16 is here: {1, 7} has no captured reply but {1, 5} has one.
    EXPECT_EQ(s.unhandledRequestIDs, (std::vector<uint8_t>{0x12, 0x16}));
    EXPECT_EQ(s.failure, "No captured P0/0 reply for request 0x12 04 00 00 00 00"); // the latest, not cleared
    EXPECT_EQ(s.requestsByMessageID, (std::map<uint8_t, int>{{0x12, 1}, {0x16, 2}}));
    EXPECT_EQ(s.responsesByMessageID, (std::map<uint8_t, int>{{0x16, 1}}));
    EXPECT_EQ(heard.size(), 1u);
    // The three requests go out as 0x7F. The write is listed too, as 0x0B, though the request
    // counts leave it out.
    EXPECT_EQ(s.sentMessageIDs, (std::vector<uint8_t>{0x7F, 0x7F, 0x7F, 0x0B}));
}

TEST_F(ReplayOnCapture, ExpectsADisplayTextForEachActiveParameterOnce)
{
    capture.answerEveryKind();
    capture.exchange(request(0x16, {1, 5}), {{10.1, specification(1, 5, 0x01)}});
    capture.exchange(request(0x16, {0, 2}), {{10.1, specification(0, 2, 0x00)}});
    capture.exchange(request(0x16, {1, 6}), {{10.1, specification(1, 6, 0x08)}}); // inactive
    make();

    // Type 1 offset 5 is asked for twice but counts once, and 1:6 carries the inactive bit, so
    // four answers leave two expected displays.
    for (const auto& asked : {request(0x16, {1, 5}), request(0x16, {0, 2}), request(0x16, {1, 6}), request(0x16, {1, 5})})
        ask(asked);
    queue.advance(2.0);
    EXPECT_EQ(replay->summary().expectedParameterDisplayCount, 2);
}

TEST_F(ReplayOnCapture, IsCompleteOnlyWithEveryAnswerAStartupReadNeeds)
{
    capture.answerEveryKind();
    make();
    Replay::Summary s;
    s.metadataProgress = 1.0;
    // A baseline that just meets the counts, so taking one away is enough to fail. 0x1C is absent
    // from it and is not needed.
    s.responsesByMessageID = {{0x02, 1}, {0x24, 1}, {0x12, 10}, {0x16, 118}, {0x17, 40}};
    s.expectedParameterDisplayCount = 40;
    s.expectedParameterSpecificationCount = 118;
    EXPECT_TRUE(s.isStartupReadComplete());
    // Each change is made on a copy, so no check inherits the change of an earlier one.
    auto without = [&](auto change) {
        auto copy = s;
        change(copy);
        return copy.isStartupReadComplete();
    };
    EXPECT_FALSE(without([](Replay::Summary& c) { c.metadataProgress = 0.99; }));
    EXPECT_FALSE(without([](Replay::Summary& c) { c.responsesByMessageID.erase(0x02); }));
    EXPECT_FALSE(without([](Replay::Summary& c) { c.responsesByMessageID.erase(0x24); }));
    EXPECT_FALSE(without([](Replay::Summary& c) { c.responsesByMessageID[0x12] = 9; }));
    EXPECT_FALSE(without([](Replay::Summary& c) { c.responsesByMessageID[0x16] = 117; }));
    EXPECT_FALSE(without([](Replay::Summary& c) { c.expectedParameterDisplayCount = 41; }));
    EXPECT_TRUE(without([](Replay::Summary& c) { c.responsesByMessageID.erase(0x1C); }));
    // Ranges are asked for every parameter of the algorithm, however many it has.
    EXPECT_TRUE(without([](Replay::Summary& c) { c.expectedParameterSpecificationCount = 68, c.responsesByMessageID[0x16] = 68; }));
    // Zero answers would match zero expected ranges, so an expected count of zero has to be
    // refused in its own right.
    EXPECT_FALSE(without([](Replay::Summary& c) { c.expectedParameterSpecificationCount = 0, c.responsesByMessageID[0x16] = 0; }));
    // A fresh replay's session has asked for nothing yet.
    EXPECT_FALSE(replay->summary().isStartupReadComplete());
}

} // namespace
} // namespace ostrel
