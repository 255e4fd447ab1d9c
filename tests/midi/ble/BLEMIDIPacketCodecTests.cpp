/*
 * Checks both directions of the BLE MIDI packet format: splitting a MIDI byte stream into packets
 * of limited size, and getting the stream back out of them. Fixed tables pin the exact bytes for
 * each direction, and a round trip joins the two over many packet sizes. Encoding is a single call
 * that takes the whole input, while the decoder is an object that remembers an open SysEx between
 * packets. Packets of one stream must therefore go through the same decoder in order, and
 * unrelated streams need a fresh or reset one.
 */
#include "midi/ble/BLEMIDIPacketCodec.h"
#include "midi/ble/BLEMIDIReceiveDecoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ostrel;

namespace {

using Bytes = std::vector<uint8_t>;
using Packets = std::vector<Bytes>;

// Timestamp 0x1ABC: header B5, timestamp byte BC.
constexpr uint16_t kStamp = 0x1ABC;
// The top six of the thirteen bits go into the header and the low seven into the timestamp byte,
// each with bit 7 set. 0x1ABC >> 7 is 0x35, which gives B5; 0x1ABC & 0x7F is 0x3C, which gives BC.
constexpr uint8_t H = 0xB5;
constexpr uint8_t T = 0xBC;

} // namespace

TEST(BLEMIDIPacketCodec, HeaderAndTimestampBytesCarryThirteenBits)
{
    EXPECT_EQ(BLEMIDIPacketCodec::headerByte(0x1ABC), 0xB5);
    EXPECT_EQ(BLEMIDIPacketCodec::timestampByte(0x1ABC), 0xBC);
    // 0x3FFF has a fourteenth bit, which must be dropped rather than spill into the header's bit
    // 6. What is left is 0x1FFF, so the header is BF and the timestamp byte FF.
    EXPECT_EQ(BLEMIDIPacketCodec::packets(Bytes{0xF8}, 20, 0x3FFF), (Packets{{0xBF, 0xFF, 0xF8}}));
    EXPECT_EQ(BLEMIDIPacketCodec::packets(Bytes{0xF8}, 20, 0x3FFF),
              BLEMIDIPacketCodec::packets(Bytes{0xF8}, 20, 0x1FFF));
    EXPECT_LT(BLEMIDIPacketCodec::currentTimestamp(), 8192);
}

TEST(BLEMIDIPacketCodec, LaysOutMessagesAsTheAdapterExpects)
{
    // The limit covers the whole packet, header and timestamps included.
    struct Case {
        const char* what;
        Bytes in;
        int limit;
        Packets out;
    };
    // A timestamp goes before each status byte and before the first data byte of a running-status
    // message, but a packet that just continues a SysEx has the header alone. The smallest useful
    // packet is header, timestamp and one byte, hence the floor of 3. In the case with limit 5, F0
    // 01 already makes four bytes; F8 needs two more with its timestamp, which would make six, so
    // it opens the next packet.
    const Case cases[] = {
        {"empty input", {}, 20, {}},
        {"note on and off", {0x90, 0x40, 0x7F, 0x80, 0x40, 0x00}, 20, {{H, T, 0x90, 0x40, 0x7F, T, 0x80, 0x40, 0x00}}},
        {"running status", {0x90, 0x40, 0x7F, 0x41, 0x7F}, 20, {{H, T, 0x90, 0x40, 0x7F, T, 0x41, 0x7F}}},
        {"stray data byte after a program change", {0xC0, 0x05, 0x06}, 20, {{H, T, 0xC0, 0x05, T, 0x06}}},
        {"SysEx in one packet", {0xF0, 0x01, 0x02, 0xF7}, 20, {{H, T, 0xF0, 0x01, 0x02, T, 0xF7}}},
        {"SysEx in packets of three", {0xF0, 0x01, 0x02, 0xF7}, 3, {{H, T, 0xF0}, {H, 0x01, 0x02}, {H, T, 0xF7}}},
        {"a limit of 0 counts as 3", {0xF0, 0x01, 0x02, 0xF7}, 0, {{H, T, 0xF0}, {H, 0x01, 0x02}, {H, T, 0xF7}}},
        {"a limit of 1 counts as 3", {0xF0, 0x01, 0x02, 0xF7}, 1, {{H, T, 0xF0}, {H, 0x01, 0x02}, {H, T, 0xF7}}},
        {"real-time byte inside SysEx",
         {0xF0, 0x01, 0xF8, 0x02, 0xF7},
         20,
         {{H, T, 0xF0, 0x01, T, 0xF8, 0x02, T, 0xF7}}},
        {"real-time byte needs room for its timestamp",
         {0xF0, 0x01, 0xF8, 0xF7},
         5,
         {{H, T, 0xF0, 0x01}, {H, T, 0xF8, T, 0xF7}}},
        {"messages split at a full packet",
         {0x90, 0x40, 0x7F, 0x80, 0x40, 0x00},
         5,
         {{H, T, 0x90, 0x40, 0x7F}, {H, T, 0x80, 0x40, 0x00}}},
        {"a message split in its middle goes on with a timestamp",
         {0x90, 0x40, 0x7F},
         4,
         {{H, T, 0x90, 0x40}, {H, T, 0x7F}}},
        {"SysEx inside a stream",
         {0x90, 0x40, 0x7F, 0xF0, 0x01, 0xF7},
         20,
         {{H, T, 0x90, 0x40, 0x7F, T, 0xF0, 0x01, T, 0xF7}}},
        {"stream SysEx continuation carries a timestamp",
         {0xC0, 0x01, 0xF0, 0x01, 0x02, 0xF7},
         5,
         {{H, T, 0xC0, 0x01}, {H, T, 0xF0, 0x01, 0x02}, {H, T, 0xF7}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BLEMIDIPacketCodec::packets(c.in, c.limit, kStamp), c.out) << c.what;
}

TEST(BLEMIDIPacketCodec, EveryPacketRespectsTheLimitAndDecodesBackToTheInput)
{
    Bytes dump{0xF0, 0x06, 0x11, 0x00, 0x01};
    // The mask keeps the values below 0x80, since a higher one would be read as a status byte and
    // end the SysEx.
    for (int i = 0; i < 300; ++i)
        dump.push_back(static_cast<uint8_t>(i & 0x7F));
    dump.push_back(0xF7);
    Bytes dumpWithClock = dump;
    // Puts a clock byte in the middle of the dump, where it must come back in the same place
    // without closing the SysEx.
    dumpWithClock.insert(dumpWithClock.begin() + 100, 0xF8);
    // Mixes two- and three-byte messages with running status. Near the end, F8 stands between a
    // pitch bend and data that still relies on E0, so the real-time byte must not disturb the
    // running status.
    const Bytes channelTraffic{0xB0, 0x20, 0x01, 0xC0, 0x05, 0x90, 0x40, 0x7F,
                               0x41, 0x7F, 0xE0, 0x00, 0x40, 0xF8, 0x42, 0x00};

    for (const Bytes* input : std::vector<const Bytes*>{&dump, &dumpWithClock, &channelTraffic}) {
        // Stepping the limit one byte at a time moves the packet boundaries through the messages,
        // down to packets with room for a single MIDI byte.
        for (int limit = 3; limit <= 40; ++limit) {
            const auto packets = BLEMIDIPacketCodec::packets(*input, limit, kStamp);
            // One decoder serves all packets of a run, because a SysEx goes on from packet to
            // packet. It is new for each limit so that nothing is left over from the previous run.
            BLEMIDIReceiveDecoder decoder;
            Bytes decoded;
            for (const auto& p : packets) {
                ASSERT_LE(p.size(), static_cast<size_t>(limit));
                ASSERT_GE(p.size(), 2u);
                EXPECT_EQ(p[0], H);
                const auto part = decoder.decode(p);
                decoded.insert(decoded.end(), part.begin(), part.end());
            }
            // The bytes must match exactly, so running status has to come back as it was sent, not
            // expanded into full messages.
            EXPECT_EQ(decoded, *input) << "limit " << limit;
        }
    }
}

TEST(BLEMIDIReceiveDecoder, DecodesPacketsAndKeepsStateAcrossThem)
{
    struct Case {
        const char* what;
        Packets in;
        Packets out;
    };
    // Each output entry belongs to the input packet in the same position, and a packet that yields
    // nothing gives an empty entry. A bare F7 is passed on when it closes an open SysEx, so of two
    // in a row the second is dropped. Among the malformed headers, C0 has bit 6 set and 40 lacks
    // bit 7; both packets are dropped whole, although a valid note follows.
    const Case cases[] = {
        {"running status across packets",
         {{H, T, 0x90, 0x40, 0x7F}, {H, 0x41, 0x7F}},
         {{0x90, 0x40, 0x7F}, {0x41, 0x7F}}},
        {"running status after a timestamp",
         {{H, T, 0x90, 0x40, 0x7F, T, 0x41, 0x7F}},
         {{0x90, 0x40, 0x7F, 0x41, 0x7F}}},
        {"SysEx over three packets",
         {{H, T, 0xF0, 0x01, 0x02}, {H, 0x03, 0x04}, {H, T, 0xF7}},
         {{0xF0, 0x01, 0x02}, {0x03, 0x04}, {0xF7}}},
        {"bare end of SysEx closes the open SysEx",
         {{H, T, 0xF0, 0x01}, {H, 0xF7}, {H, 0xF7}},
         {{0xF0, 0x01}, {0xF7}, {}}},
        {"bare end of SysEx outside a SysEx", {{H, 0xF7}}, {{}}},
        {"real-time byte inside SysEx keeps it open",
         {{H, T, 0xF0, 0x01, T, 0xF8, 0x02}, {H, 0x03, T, 0xF7}},
         {{0xF0, 0x01, 0xF8, 0x02}, {0x03, 0xF7}}},
        {"status byte after the SysEx's timestamp",
         {{H, T, 0xF0, 0x01, T, 0xF7, T, 0x90, 0x40, 0x7F}},
         {{0xF0, 0x01, 0xF7, 0x90, 0x40, 0x7F}}},
        {"malformed packets",
         {{H}, {0xC0, T, 0x90, 0x40, 0x7F}, {0x40, T, 0x90, 0x40, 0x7F}, {H, T}},
         {{}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        BLEMIDIReceiveDecoder decoder;
        Packets out;
        for (const auto& p : c.in)
            out.push_back(decoder.decode(p));
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(BLEMIDIReceiveDecoder, ResetForgetsAnOpenSysEx)
{
    BLEMIDIReceiveDecoder decoder;
    EXPECT_EQ(decoder.decode(Bytes{H, T, 0xF0, 0x01, 0x02}), (Bytes{0xF0, 0x01, 0x02}));
    decoder.reset();
    // Data bytes come through whether or not a SysEx is open, so this packet doesn't show that the
    // state was cleared. The bare F7 below does: with the SysEx still open it would be passed on.
    EXPECT_EQ(decoder.decode(Bytes{H, 0x03, 0x04}), (Bytes{0x03, 0x04}));
    // No SysEx is open any more: a bare F7 packet carries nothing.
    EXPECT_EQ(decoder.decode(Bytes{H, 0xF7}), Bytes{});
}
