/*
 * Checks how SysExStreamDecoder cuts a MIDI byte stream into complete messages from F0 to F7. The
 * tests feed append() with fragments and compare the messages it returns, then look at
 * isReceiving() and bufferedByteCount() for what is still held. Between them they cover
 * interrupted messages, messages split over several calls, the size limit and reset().
 */
#include "ProtocolTestSupport.h"

#include "protocol/SysExStreamDecoder.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::Bytes;
using Messages = std::vector<Bytes>;

TEST(SysExStreamDecoder, KeepsWhatTheDeviceSentAndDropsTheRest)
{
    struct Case {
        const char* what;
        Bytes in;
        Messages out;
    };
    // Status bytes from F8 up are removed and the message goes on, while a lower status byte ends
    // it. After 90 the partial message is gone, so the later F7 closes nothing and no message
    // comes out.
    const Case cases[] = {
        {"shortest message", {0xF0, 0xF7}, {{0xF0, 0xF7}}},
        {"real-time byte inside", {0xF0, 0x01, 0xF8, 0x02, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}},
        {"undefined and reset bytes inside", {0xF0, 0x01, 0xF9, 0xFD, 0xFF, 0x02, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}},
        {"channel status aborts", {0xF0, 0x01, 0x90, 0x02, 0xF7}, {}},
        {"system common aborts", {0xF0, 0x01, 0xF1, 0x02, 0xF7}, {}},
        {"new F0 restarts", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, {{0xF0, 0x02, 0xF7}}},
        {"bytes outside a message", {0x01, 0x02, 0xF7, 0xF0, 0x03, 0xF7}, {{0xF0, 0x03, 0xF7}}},
        {"two in arrival order",
         {0xF0, 0x01, 0xF7, 0x90, 0x40, 0x7F, 0xF0, 0x02, 0xF7},
         {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
        {"empty fragment", {}, {}},
    };
    for (const auto& c : cases) {
        // A new decoder for each row keeps a partial message of one case from leaking into the
        // next.
        SysExStreamDecoder decoder(1'000'000);
        EXPECT_EQ(decoder.append(c.in), c.out) << c.what;
        EXPECT_FALSE(decoder.isReceiving()) << c.what;
        EXPECT_EQ(decoder.bufferedByteCount(), 0) << c.what;
    }
}

TEST(SysExStreamDecoder, MessagesSpanFragments)
{
    SysExStreamDecoder decoder(1'000'000);
    EXPECT_EQ(decoder.append(Bytes{0xF0, 0x01, 0x02}), Messages{});
    EXPECT_TRUE(decoder.isReceiving());
    // The leading F0 counts as buffered, hence three bytes and not two.
    EXPECT_EQ(decoder.bufferedByteCount(), 3);
    EXPECT_EQ(decoder.append(Bytes{}), Messages{});
    EXPECT_EQ(decoder.bufferedByteCount(), 3);
    // One fragment may both end a message and begin another; the trailing F0 stays behind as the
    // start of the next.
    EXPECT_EQ(decoder.append(Bytes{0x03, 0xF7, 0xF0}), (Messages{{0xF0, 0x01, 0x02, 0x03, 0xF7}}));
    EXPECT_TRUE(decoder.isReceiving());

    // A copy carries on from the same partial message on its own.
    SysExStreamDecoder copy = decoder;
    EXPECT_EQ(copy.append(Bytes{0x09, 0xF7}), (Messages{{0xF0, 0x09, 0xF7}}));
    // Finishing the message in the copy leaves the original with its single F0.
    EXPECT_EQ(decoder.bufferedByteCount(), 1);

    // Byte by byte, as the input path feeds it.
    SysExStreamDecoder single(1'000'000);
    Messages got;
    for (uint8_t byte : Bytes{0xF0, 0x06, 0xF8, 0x11, 0x00, 0xF7}) {
        for (auto& message : single.append(Bytes{byte}))
            got.push_back(std::move(message));
    }
    EXPECT_EQ(got, (Messages{{0xF0, 0x06, 0x11, 0x00, 0xF7}}));
}

TEST(SysExStreamDecoder, SizeLimit)
{
    // The limit counts the bytes before the closing F7. With 3, F0 01 02 F7 passes although it is
    // four bytes long, while F0 01 02 03 F7 holds four before its end and is dropped.
    SysExStreamDecoder decoder(3);
    EXPECT_EQ(decoder.append(Bytes{0xF0, 0x01, 0x02, 0xF7}), (Messages{{0xF0, 0x01, 0x02, 0xF7}}));
    EXPECT_EQ(decoder.append(Bytes{0xF0, 0x01, 0x02, 0x03, 0xF7}), Messages{});
    // The limit holds across fragments, and the rest of the dropped message is ignored.
    EXPECT_EQ(decoder.append(Bytes{0xF0, 0x01}), Messages{});
    EXPECT_EQ(decoder.append(Bytes{0x02}), Messages{});
    EXPECT_EQ(decoder.append(Bytes{0x03}), Messages{});
    // The message is given up as soon as byte 03 exceeds the limit, without waiting for F7.
    EXPECT_FALSE(decoder.isReceiving());
    EXPECT_EQ(decoder.append(Bytes{0x04, 0xF7, 0xF0, 0x05, 0xF7}), (Messages{{0xF0, 0x05, 0xF7}}));

    SysExStreamDecoder large(1'000'000);
    // With F0 in front this makes 1,000,001 bytes before F7, one too many. Erasing one data byte
    // below leaves exactly 1,000,000, and the returned message is 1,000,001 long with its F7.
    Bytes huge(1'000'001, 0x11);
    huge[0] = 0xF0;
    huge.push_back(0xF7);
    EXPECT_EQ(large.append(huge), Messages{});
    huge.erase(huge.begin() + 1);
    EXPECT_EQ(large.append(huge).at(0).size(), 1'000'001u);
}

TEST(SysExStreamDecoder, ResetDropsThePartialMessage)
{
    SysExStreamDecoder decoder(100);
    decoder.append(Bytes{0xF0, 0x01});
    decoder.reset();
    EXPECT_FALSE(decoder.isReceiving());
    EXPECT_EQ(decoder.bufferedByteCount(), 0);
    // With the F0 forgotten, these bytes lie outside any message.
    EXPECT_EQ(decoder.append(Bytes{0x05, 0xF7}), Messages{});
    EXPECT_EQ(decoder.maximumMessageSize(), 100);
}

} // namespace
} // namespace ostrel
