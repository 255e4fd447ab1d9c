/*
 * Follows bytes from the in-memory system through the input queue and the main queue to the
 * transport's callbacks, status text and totals. The input queue decodes at once unless a test
 * puts in a hand-stepped one before start(), and callbacks run when the main queue does, so most
 * steps are a receive followed by runUntilIdle. The tests on timing also move the virtual clock,
 * which decides when totals are shown and when a silent message may be dropped.
 */
#include "SystemMIDITransportFixture.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;
}

TEST(SystemMIDITransportIngress, ChannelMessagesShowWhatArrived)
{
    struct Case {
        Bytes in;
        std::string status;
    };
    const Case cases[] = {
        {{0xB0, 0x07, 0x64}, "Received MIDI CC7 = 100"},
        {{0xC0, 0x05}, "Received MIDI Program Change 5"},
        {{0x90, 0x3C, 0x64}, "Received 3-byte channel MIDI"},
    };
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    std::vector<Bytes> delivered;
    f.transport->setOnChannelMessage([&](const Bytes& m) { delivered.push_back(m); });
    for (const auto& c : cases) {
        f.system->receive(usb, c.in);
        f.queue.runUntilIdle();
        EXPECT_EQ(f.transport->statusText(), c.status);
        EXPECT_EQ(f.transport->lastReceivedChannelMessage(), c.in);
        EXPECT_EQ(delivered.back(), c.in);
    }
    // 3, 2 and 3 bytes make 8. The clock never moved, yet the total is up to date, because each
    // delivery completed a message.
    EXPECT_EQ(f.transport->totalRawBytesReceived(), 8);
}

TEST(SystemMIDITransportIngress, OnlyTheConnectedSourceFeedsTheInput)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    const auto other = f.addUSB("Keyboard");
    f.start(false);
    ASSERT_EQ(f.system->connectedSource(), usb);
    int calls = 0;
    f.transport->setOnChannelMessage([&](const Bytes&) { ++calls; });
    f.system->receive(other, {0xB0, 0x07, 0x64}); // another client subscribed to our port
    f.queue.runUntilIdle();
    EXPECT_EQ(calls, 0);
    // The exact count stays 0 as well, so bytes from a port that is not connected are turned away
    // before they are counted.
    EXPECT_EQ(f.transport->exactTotalRawBytesReceived(), 0);
    f.system->receive(usb, {0xB0, 0x07, 0x64});
    f.queue.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST(SystemMIDITransportIngress, ASourceSwitchedByACallbackEndsTheOldBatch)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    std::vector<Bytes> delivered;
    f.transport->setOnChannelMessage([&](const Bytes& m) {
        delivered.push_back(m);
        // Selecting the source again, even the same one, makes the batch being delivered stale and
        // resets the receiving state, all from within that batch's own callback.
        f.transport->selectSource(f.sourceID(usb)); // a fresh start of the same source
    });
    // Two notes and the start of a dump, in one delivery.
    f.system->receive(usb, {0x90, 0x3C, 0x64, 0x90, 0x3C, 0x00, 0xF0, 0x06, 0x11});
    f.queue.runUntilIdle();
    EXPECT_EQ(delivered, (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));
    EXPECT_EQ(f.transport->bufferedSysExByteCount(), 0); // the reset stands
    EXPECT_FALSE(f.transport->isReceivingSysEx());
    EXPECT_EQ(f.transport->lastReceivedChannelMessage(), (Bytes{0x90, 0x3C, 0x64}));
}

TEST(SystemMIDITransportIngress, TotalsMoveAtMostTenTimesASecondWhileADumpStreamsIn)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    std::vector<Bytes> sysEx;
    f.transport->setOnSysEx([&](const Bytes& m) { sysEx.push_back(m); });
    auto arrive = [&](Bytes bytes) {
        f.system->receive(usb, bytes);
        f.queue.runUntilIdle();
    };
    // The first arrival is shown at once; the tenth of a second counts from here.
    arrive({0xF0, 0x06, 0x11, 0x00});
    EXPECT_EQ(f.transport->totalRawBytesReceived(), 4);
    EXPECT_EQ(f.transport->statusText(), "Receiving SysEx\u2026 4 bytes buffered");
    f.queue.advance(0.05);
    arrive({0x01, 0x02});
    EXPECT_EQ(f.transport->totalRawBytesReceived(), 4); // held back
    EXPECT_EQ(f.transport->exactTotalRawBytesReceived(), 6);
    EXPECT_TRUE(f.transport->isReceivingSysEx());
    f.queue.advance(0.05);
    // 0.1 seconds after the first update the total may move again. It takes in the held-back bytes
    // too: 4 + 2 + 1 = 7.
    arrive({0x03});
    EXPECT_EQ(f.transport->totalRawBytesReceived(), 7);
    // No time has passed since the last update, but a completed message shows the totals without
    // waiting: 9 bytes in 4 packets.
    arrive({0x7C, 0xF7});
    EXPECT_EQ(f.transport->totalRawBytesReceived(), 9);
    EXPECT_EQ(f.transport->totalPacketsReceived(), 4);
    EXPECT_EQ(f.transport->statusText(), "Received 9-byte SysEx");
    EXPECT_EQ(f.transport->totalSysExMessagesReceived(), 1);
    EXPECT_EQ(sysEx.size(), 1u);
    EXPECT_FALSE(f.transport->isReceivingSysEx());
}

TEST(SystemMIDITransportIngress, AMessageCutShortIsDroppedOnlyAfterItsSilence)
{
    TransportFixture f;
    f.input = std::make_shared<ManualSerialQueue>(MIDIInputBox::queueLabel); // stepped by hand
    const auto usb = f.addUSB();
    f.start(false);
    std::vector<Bytes> sysEx;
    f.transport->setOnSysEx([&](const Bytes& m) { sysEx.push_back(m); });
    f.system->receive(usb, {0xF0, 0x06, 0x11, 0x00, 0x02, 0x01});
    // Even with no silence required, nothing is dropped while input waits in the queue, since
    // those bytes may continue or finish a message.
    EXPECT_EQ(f.transport->discardStalledSysEx(0), 0) << "its bytes are still on their way";
    f.input->runAll();
    f.queue.runUntilIdle();
    ASSERT_TRUE(f.transport->isReceivingSysEx());
    f.queue.advance(3.4);
    EXPECT_EQ(f.transport->discardStalledSysEx(3.5), 0) << "not silent long enough";
    EXPECT_EQ(f.transport->bufferedSysExByteCount(), 6);
    // 3.4 and 0.1 seconds reach the limit of 3.5 exactly, and that is enough. All 6 buffered bytes
    // are dropped and reported.
    f.queue.advance(0.1);
    EXPECT_EQ(f.transport->discardStalledSysEx(3.5), 6);
    EXPECT_FALSE(f.transport->isReceivingSysEx());
    EXPECT_EQ(f.transport->bufferedSysExByteCount(), 0);
    EXPECT_EQ(f.transport->discardStalledSysEx(3.5), 0) << "nothing is left to drop";

    // The dead message's tail completes nothing; the next message is whole.
    f.system->receive(usb, {0x03, 0xF7, 0xF0, 0x06, 0x11, 0x00, 0x7C, 0xF7});
    f.input->runAll();
    f.queue.runUntilIdle();
    EXPECT_EQ(sysEx, (std::vector<Bytes>{{0xF0, 0x06, 0x11, 0x00, 0x7C, 0xF7}}));
    EXPECT_FALSE(f.transport->isReceivingSysEx());
}

TEST(SystemMIDITransportIngress, InputStillOnItsWayCountsAsReceiving)
{
    TransportFixture f;
    f.input = std::make_shared<ManualSerialQueue>(MIDIInputBox::queueLabel); // stepped by hand
    const auto usb = f.addUSB();
    f.start(false);
    // A program change is no SysEx, yet the flag rises: it also covers input whose kind is not
    // known until it has been decoded and handed over.
    f.system->receive(usb, {0xC0, 0x05});
    EXPECT_TRUE(f.transport->isReceivingSysEx());
    f.input->runAll();
    EXPECT_TRUE(f.transport->isReceivingSysEx()); // decoded, not yet on the main thread
    // Both queues have to be emptied before the flag falls; decoding alone is not enough.
    f.queue.runUntilIdle();
    EXPECT_FALSE(f.transport->isReceivingSysEx());
}
