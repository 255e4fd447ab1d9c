/*
 * Checks how raw MIDI bytes become messages, first in the decoder alone and then in the box that
 * counts input on enqueue, decodes it on a serial queue and hands batches to a consumer. A
 * hand-stepped queue makes the moments between enqueue, decoding and delivery visible; the last
 * test uses the box's own thread instead. The consumer has to compare a batch's source generation
 * with the current one and release the batch through finishMainHandoff, whether or not it uses the
 * messages. Raising the source generation makes earlier input stale at whatever stage it is.
 */
#include "midi/MIDIInputBox.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;

// Batches pile up here unreleased until deliver() is called, so a test can inspect them or change
// the source in between. The queue must be declared before the box, whose initialiser uses it. The
// callback holds this, so a fixture must stay where it was built.
struct Fixture {
    std::shared_ptr<ManualSerialQueue> queue = std::make_shared<ManualSerialQueue>(MIDIInputBox::queueLabel);
    MIDIInputBox box{queue};
    std::vector<MIDIInputBox::Batch> batches;

    Fixture()
    {
        box.setOnBatch([this](MIDIInputBox::Batch b) { batches.push_back(std::move(b)); });
    }
    // The consumer's side: deliver current batches, drop stale ones, release each once.
    std::vector<Bytes> deliver()
    {
        std::vector<Bytes> delivered;
        for (auto& b : batches) {
            if (box.isCurrent(b.sourceGeneration))
                delivered.insert(delivered.end(), b.messages.begin(), b.messages.end());
            // This stands outside the condition because a stale batch takes up a place in the
            // pending count as well; skipping it would leave the count above zero.
            box.finishMainHandoff();
        }
        // Without this, the next call would deliver and release the same batches again.
        batches.clear();
        return delivered;
    }
};
} // namespace

TEST(MIDIInputStreamDecoder, SeparatesSysExFromChannelMessagesByTheRulesOfTheWire)
{
    struct Case {
        Bytes in;
        std::vector<Bytes> out;
    };
    // In the case with 0x3E, 0x64 after 0xF7, the two data bytes yield nothing: the SysEx has
    // ended the running status of the earlier note, and it does not come back afterwards.
    const Case cases[] = {
        {{0x90, 0x3C, 0x64, 0x3C, 0x00}, {{0x90, 0x3C, 0x64}, {0x90, 0x3C, 0x00}}}, // running status
        {{0xC0, 0x05, 0x06}, {{0xC0, 0x05}, {0xC0, 0x06}}},                     // two-byte messages
        {{0x3C, 0x64}, {}},                                                     // data without status
        {{0xF0, 0x01, 0xF8, 0x02, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}},           // real-time inside SysEx
        {{0xF0, 0x01, 0x90, 0x3C, 0x64}, {{0x90, 0x3C, 0x64}}},                 // status abandons SysEx
        {{0x90, 0x3C, 0x64, 0xF0, 0x01, 0xF7, 0x3E, 0x64}, {{0x90, 0x3C, 0x64}, {0xF0, 0x01, 0xF7}}},
        {{0x90, 0x3C, 0x64, 0xF2, 0x3E, 0x64}, {{0x90, 0x3C, 0x64}}}, // system common ends running status
        {{0xB0, 0x07, 0xFE, 0x64}, {{0xB0, 0x07, 0x64}}},             // active sensing is invisible
    };
    for (const auto& c : cases) {
        // Running status and a half-read message live in the decoder, so a shared one would let
        // one case leak into the next.
        MIDIInputStreamDecoder decoder;
        std::vector<Bytes> out;
        for (auto b : c.in)
            decoder.append(b, out);
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.in);
    }
}

TEST(MIDIInputBox, EachDeliveryIsOneBatchCountedBeforeDecoding)
{
    Fixture f;
    f.box.enqueue({0xB0, 0x07, 0x64, 0xC0, 0x05}, 3); // three packets of 2, 0 and 3 bytes
    EXPECT_EQ(f.box.exactRawByteCount(), 5);
    EXPECT_EQ(f.box.exactPacketCount(), 3);
    EXPECT_EQ(f.box.pendingMainHandoffCount(), 1);
    EXPECT_TRUE(f.batches.empty()); // not decoded yet
    // A delivery without bytes still makes a batch, so the consumer gets one batch per enqueue
    // here.
    f.box.enqueue({}, 0);
    f.queue->runAll();
    ASSERT_EQ(f.batches.size(), 2u);
    EXPECT_EQ(f.batches[0].rawByteCount, 5);
    EXPECT_EQ(f.batches[0].packetCount, 3);
    EXPECT_EQ(f.batches[0].messages, (std::vector<Bytes>{{0xB0, 0x07, 0x64}, {0xC0, 0x05}}));
    EXPECT_EQ(f.batches[1].rawByteCount, 0);
    EXPECT_TRUE(f.batches[1].messages.empty());
    f.deliver();
    EXPECT_EQ(f.box.pendingMainHandoffCount(), 0);
    f.box.finishMainHandoff(); // an extra release never goes below zero
    EXPECT_EQ(f.box.pendingMainHandoffCount(), 0);
}

TEST(MIDIInputBox, ALargeDumpInSmallFragmentsArrivesOnce)
{
    Fixture f;
    // 2345 bytes in pieces of 20 make 117 full fragments and a last one of 5, so 118 in all.
    Bytes dump(2345, 0x01);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    size_t fragments = 0;
    for (size_t at = 0; at < dump.size(); at += 20, ++fragments)
        f.box.enqueue(Bytes(dump.begin() + at, dump.begin() + std::min(at + 20, dump.size())), 1);
    f.queue->runAll();
    ASSERT_EQ(f.batches.size(), fragments);
    // The last batch is left out because it closes the message. Before it, the buffer grows by 20
    // a batch, up to 2340 bytes at i = 116, and no part of the dump is handed out early.
    for (size_t i = 0; i + 1 < fragments; ++i) {
        EXPECT_TRUE(f.batches[i].isReceivingSysEx);
        EXPECT_EQ(f.batches[i].bufferedSysExByteCount, int64_t((i + 1) * 20));
        EXPECT_TRUE(f.batches[i].messages.empty());
    }
    EXPECT_FALSE(f.batches.back().isReceivingSysEx);
    EXPECT_EQ(f.box.exactSysExMessageCount(), 1);
    EXPECT_EQ(f.box.exactPacketCount(), int64_t(fragments));
    EXPECT_EQ(f.deliver(), std::vector<Bytes>{dump});
    EXPECT_EQ(f.box.pendingMainHandoffCount(), 0);
}

TEST(MIDIInputBox, InputOfAnOldSourceNeverReachesTheConsumer)
{
    Fixture f;
    f.box.enqueue({0xF0, 0x06, 0x11}, 1);
    f.queue->runAll(); // decoded under generation 0, waiting for the main thread
    f.box.enqueue({0x00, 0x7C}, 1); // still queued when the source changes
    // Two kinds of old input exist at this point: one batch already decoded and one fragment still
    // queued. The box can drop the fragment itself, but the batch has left it, so the consumer has
    // to reject that one by its generation.
    f.box.raiseSourceGeneration();
    f.queue->runAll();
    ASSERT_EQ(f.batches.size(), 1u); // the queued one was dropped before decoding
    EXPECT_FALSE(f.box.isCurrent(f.batches[0].sourceGeneration));
    // The dropped fragment has given back its place already; the 1 left belongs to the decoded
    // batch.
    EXPECT_EQ(f.box.pendingMainHandoffCount(), 1);
    EXPECT_TRUE(f.deliver().empty());
    EXPECT_EQ(f.box.pendingMainHandoffCount(), 0);
    EXPECT_EQ(f.box.exactRawByteCount(), 5); // counted all the same

    // The new source starts with empty decoders: the old message's tail completes nothing.
    f.box.enqueue({0x02, 0xF7, 0xC0, 0x05}, 1);
    f.queue->runAll();
    EXPECT_EQ(f.deliver(), (std::vector<Bytes>{{0xC0, 0x05}}));
    EXPECT_EQ(f.box.exactSysExMessageCount(), 0);
}

TEST(MIDIInputBox, AStoppedMessageIsDroppedUnlessItWentOn)
{
    struct Case {
        const char* name;
        Bytes beforeTheDrop; // arrives after the message was judged dead, before the drop is asked
        Bytes tail;
        std::vector<Bytes> delivered;
    };
    const Case cases[] = {
        {"silent since", {}, {0x02, 0xF7, 0xC0, 0x05}, {{0xC0, 0x05}}},
        {"a byte came after all", {0x01}, {0x02, 0xF7}, {{0xF0, 0x06, 0x11, 0x01, 0x02, 0xF7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.box.enqueue({0xF0, 0x06, 0x11}, 1);
        f.queue->runAll();
        f.deliver();
        // The raw byte count, 3 here, marks the moment of the judgement. It lets the drop tell a
        // silent message from one that went on in the meantime.
        const int64_t judged = f.box.exactRawByteCount();
        if (!c.beforeTheDrop.empty())
            f.box.enqueue(c.beforeTheDrop, 1);
        // If one more byte came, the count is 4 instead of the judged 3 and the message is kept;
        // the tail then completes it. If not, the three bytes go and the tail's 0x02, 0xF7 is
        // ignored.
        f.box.discardPartialSysEx(judged);
        f.box.enqueue(c.tail, 1); // bytes after the drop are outside any message
        f.queue->runAll();
        EXPECT_EQ(f.deliver(), c.delivered);
        // The expected count follows from the first delivered message: 1 if it begins with 0xF0,
        // otherwise 0. Each case therefore needs at least one delivered message.
        EXPECT_EQ(f.box.exactSysExMessageCount(), int64_t(c.delivered.front().front() == 0xF0));
    }
}

TEST(MIDIInputBox, WithoutAConsumerBatchesAreCountedAndReleased)
{
    // In inlined mode enqueue decodes before it returns, so no runAll is needed.
    auto queue = std::make_shared<ManualSerialQueue>(MIDIInputBox::queueLabel, ManualSerialQueue::Mode::inlined);
    MIDIInputBox box(queue);
    box.enqueue({0xF0, 0x01, 0xF7}, 1);
    EXPECT_EQ(box.exactSysExMessageCount(), 1);
    EXPECT_EQ(box.pendingMainHandoffCount(), 0);
}

TEST(MIDIInputBox, DecodesOnItsOwnThreadWhileOthersDeliver)
{
    // These three are declared outside the inner scope so that they outlive the box, whose
    // callback uses them from another thread.
    std::mutex mutex;
    std::condition_variable done;
    std::vector<Bytes> received;
    {
        MIDIInputBox box;
        box.setOnBatch([&](MIDIInputBox::Batch b) {
            std::lock_guard lock(mutex);
            received.insert(received.end(), b.messages.begin(), b.messages.end());
            done.notify_all();
        });
        std::thread reader([&] {
            // The loop number is sent as the note. It stays below 128, so it is a valid data byte,
            // and it later shows the order of arrival.
            for (int i = 0; i < 100; ++i)
                box.enqueue({0x90, uint8_t(i), 0x40}, 1);
        });
        reader.join();
        // Declared after the box, this lock is released before the box is destroyed, so the
        // callback can still get the mutex at that time.
        std::unique_lock lock(mutex);
        // The time limit turns a lost message into a failure instead of a hang, and the assertion
        // keeps the indexing below within 100 elements.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return received.size() == 100; }));
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(received[size_t(i)][1], i); // in the order they were enqueued
}
