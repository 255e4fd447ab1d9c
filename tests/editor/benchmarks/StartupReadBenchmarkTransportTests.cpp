/*
 * Exercises the transport that feeds captured input to a session and passes the session's sends to
 * a replay. The Route fixture records heard messages and change announcements, so the tests can
 * check what a listener sees as well as the counters. Input arrives either as recorded batches or
 * through the simulated route underneath.
 */
#include "editor/benchmarks/StartupReadBenchmarkTransport.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Member order matters: the transport needs the queue, and the subscription needs the transport.
// Members are destroyed in reverse, so the subscription goes first, while the counter it updates
// still exists. The callbacks hold this object's address, so it must not be copied or moved.
struct Route {
    ManualMainQueue queue;
    std::shared_ptr<StartupReadBenchmarkTransport> transport = StartupReadBenchmarkTransport::create(queue);
    std::vector<Bytes> heard;
    std::vector<bool> receivingWhileHeard;
    int announcements = 0;
    Subscription watching = transport->objectWillChange().connect([this] { ++announcements; });
    Route()
    {
        transport->setOnSysEx([this](const Bytes& message) {
            heard.push_back(message);
            receivingWhileHeard.push_back(transport->isReceivingSysEx());
        });
    }
};

TEST(StartupReadBenchmarkTransport, CountsCapturedBatchesAsTheRouteReceivedThem)
{
    Route r;
    EXPECT_TRUE(r.transport->isRoutingReady());
    const Bytes message{0xF0, 0x06, 0x11, 0x00, 0x16, 0x01, 0xF7};
    // A batch of 64 bytes in 2 packets that leaves 64 bytes buffered and completes no message. It
    // is announced once, however many packets it holds.
    r.transport->recordCapturedIngress(64, 2, 64, std::nullopt);
    EXPECT_EQ(r.announcements, 1);
    EXPECT_TRUE(r.transport->isReceivingSysEx());
    EXPECT_EQ(r.transport->bufferedSysExByteCount(), 64);
    EXPECT_EQ(r.transport->totalSysExMessagesReceived(), 0);
    EXPECT_TRUE(r.transport->lastReceivedSysEx().empty());
    EXPECT_TRUE(r.heard.empty());

    // Completes the message and empties the buffer. The totals become 64 + 7 = 71 bytes, 2 + 1 = 3
    // packets and one message.
    r.transport->recordCapturedIngress(7, 1, 0, message);
    EXPECT_EQ(r.heard, std::vector<Bytes>{message});
    // The input still counts as receiving while the session handles the message.
    EXPECT_EQ(r.receivingWhileHeard, std::vector<bool>{true});
    EXPECT_FALSE(r.transport->isReceivingSysEx());
    EXPECT_EQ(r.transport->bufferedSysExByteCount(), 0);
    for (const auto& [exact, published, expected] :
         {std::tuple{r.transport->exactTotalRawBytesReceived(), r.transport->totalRawBytesReceived(), int64_t(71)},
          std::tuple{r.transport->exactTotalPacketsReceived(), r.transport->totalPacketsReceived(), int64_t(3)},
          std::tuple{r.transport->exactTotalSysExMessagesReceived(), r.transport->totalSysExMessagesReceived(), int64_t(1)}}) {
        EXPECT_EQ(exact, expected);
        EXPECT_EQ(published, expected);
    }
    // This is the size of the latest batch, not the running total of 71.
    EXPECT_EQ(r.transport->lastReceivedByteCount(), 7);
    EXPECT_EQ(r.transport->lastReceivedSysEx(), message);
}

TEST(StartupReadBenchmarkTransport, HandsEverySendToTheReplayAndAnnouncesOnlyPublishedOnes)
{
    Route r;
    std::vector<Bytes> sent;
    r.transport->onSend = [&](const Bytes& message) { sent.push_back(message); };
    int completed = 0;
    // The test does not run the queue, so the completion has to arrive without a queue turn.
    r.transport->send({0xF0, 0x01, 0xF7}, [&](const MIDISendResult& result) { completed += result.succeeded(); });
    EXPECT_EQ(r.announcements, 1);
    // An unpublished send skips the announcement but still reaches the replay and the base route's
    // record, in order with the others.
    r.transport->sendPacedScalar({0xF0, 0x02, 0xF7}, false);
    EXPECT_EQ(r.announcements, 1);
    r.transport->sendPacedScalar({0xF0, 0x03, 0xF7}, true);
    EXPECT_EQ(r.announcements, 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(sent, (std::vector<Bytes>{{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}, {0xF0, 0x03, 0xF7}}));
    EXPECT_EQ(r.transport->base().sentSysEx(), sent);
    EXPECT_EQ(r.transport->lastSentSysEx(), (Bytes{0xF0, 0x03, 0xF7}));
}

TEST(StartupReadBenchmarkTransport, InputOfTheSimulatedRouteStillReachesTheSession)
{
    Route r;
    const Bytes message{0xF0, 0x06, 0x11, 0x00, 0x24, 0x01, 0xF7};
    // Goes in below the recorded batches, at the simulated route, and must come out at the same
    // handler.
    r.transport->base().receiveFragment(message);
    EXPECT_EQ(r.heard, std::vector<Bytes>{message});
    std::vector<Bytes> channel;
    r.transport->setOnChannelMessage([&](const Bytes& m) { channel.push_back(m); });
    r.transport->base().receiveChannelMessage({0xC0, 0x05});
    EXPECT_EQ(channel, (std::vector<Bytes>{{0xC0, 0x05}}));
}

} // namespace
} // namespace ostrel
