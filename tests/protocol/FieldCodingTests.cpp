/*
 * Checks the low-level coding beneath the device messages: error texts, checksum, nibbles,
 * fixed-width text and the message frame, and then the filter for developer environment switches.
 * The SysEx tests pass small inputs to one function and compare its result, or the error caught by
 * errorOf, with the expected value. Text is handled at three levels: strict functions throw on a
 * bad character, lenient reading replaces and logs it, and sanitising rewrites the text until it
 * fits.
 */
#include "ProtocolTestSupport.h"
#include "devicemap/ScopedEnvironmentVariable.h"

#include "protocol/PCM91DeveloperEnvironment.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::Bytes;
using testing::errorOf;
using testing::LogCapture;
using testing::sampleEffect;
namespace SysEx = PCM91SysEx;

TEST(PCMProtocolError, DescriptionsAreTheUsersTexts)
{
    struct Case {
        PCMProtocolError error;
        const char* text;
    };
    // Lengths and checksums take the expected value first and the received one second.
    // Manufacturer, product, nibble, checksum and text bytes are shown as two hex digits, while
    // device IDs, lengths, counts and flags are decimal; the algorithm ID 37 is 0x25.
    const Case cases[] = {
        {PCMProtocolError::truncated(12, 3), "Truncated data: expected 12 bytes, only 3 remain."},
        {PCMProtocolError::trailingBytes(2), "Unexpected 2 trailing bytes."},
        {PCMProtocolError::invalidManufacturer(0x07), "Not a Lexicon SysEx message (manufacturer 07)."},
        {PCMProtocolError::unsupportedProduct(0x10), "Unsupported Lexicon product ID 10."},
        {PCMProtocolError::invalidDeviceID(128), "Invalid 7-bit device ID 128."},
        {PCMProtocolError::invalidLength(4, 3), "Invalid length: expected 4, received 3."},
        {PCMProtocolError::invalidByteCount(1167), "Invalid Single Effect byte count 1167; expected 1168."},
        {PCMProtocolError::algorithmUnavailable(37),
         "The effect's algorithm is unavailable in the device (algorithm ID 37); its zero-filled payload cannot be "
         "edited."},
        {PCMProtocolError::invalidNibble(0x1A), "Invalid nibble byte 1A."},
        {PCMProtocolError::checksumMismatch(0x0A, 0x0B), "Checksum mismatch: expected 0A, received 0B."},
        {PCMProtocolError::invalidASCII(0xE9), "Invalid Lexicon ASCII byte E9."},
        {PCMProtocolError::stringTooLong(12), "Text exceeds the fixed 12-character field."},
        {PCMProtocolError::invalidParameterType(3), "Invalid parameter type 3."},
        {PCMProtocolError::invalidBoolean("tempo", 2), "Invalid tempo flag 2; expected 0 or 1."},
        {PCMProtocolError::invalidCount("request parameter", 5, 6), "Invalid request parameter count 6; maximum is 5."},
        {PCMProtocolError::invalidRange("device ID", 200, 0, 127), "device ID value 200 is outside 0...127."},
        {PCMProtocolError::invalidFraming(), "Invalid SysEx framing; expected F0 \u2026 F7."},
        {PCMProtocolError::compressedEffectUnsupported(),
         "Compressed Lexicon effects cannot be decoded because the format is unpublished."},
        {PCMProtocolError::invalidPatchPoints(), "Active patch points must have unique ascending positions."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.error.what(), c.text);

    // Equality covers the kind of error, its numbers in order, and the field name. Other tests
    // depend on this, because they compare whole errors and not just their texts.
    EXPECT_EQ(PCMProtocolError::invalidLength(4, 3), PCMProtocolError::invalidLength(4, 3));
    EXPECT_FALSE(PCMProtocolError::invalidLength(4, 3) == PCMProtocolError::invalidLength(3, 4));
    EXPECT_FALSE(PCMProtocolError::invalidNibble(5) == PCMProtocolError::invalidASCII(5));
    EXPECT_FALSE(PCMProtocolError::invalidRange("bank", 200, 0, 127) ==
                 PCMProtocolError::invalidRange("program", 200, 0, 127));
}

TEST(PCM91SysExCoding, AdditiveChecksum)
{
    EXPECT_EQ(SysEx::additiveChecksum(Bytes{}), 0x00);
    EXPECT_EQ(SysEx::additiveChecksum(Bytes{0x7F, 0x01}), 0x00);
    // 3 * 0x40 = 192, and only the low seven bits are kept: 192 - 128 = 64 = 0x40.
    EXPECT_EQ(SysEx::additiveChecksum(Bytes{0x40, 0x40, 0x40}), 0x40);
    // 2336 is the nibble count of a 1168-byte effect block, here filled with the largest nibble:
    // 35040 % 128 = 96.
    EXPECT_EQ(SysEx::additiveChecksum(Bytes(2336, 0x0F)), (2336 * 15) % 128);
}

TEST(PCM91SysExCoding, Nibbles)
{
    // The low nibble comes first, so 0xA5 becomes 0x05, 0x0A.
    EXPECT_EQ(SysEx::nibbles(Bytes{0xA5, 0x0F}), (Bytes{0x05, 0x0A, 0x0F, 0x00}));
    EXPECT_EQ(SysEx::bytesFromNibbles(Bytes{0x05, 0x0A, 0x0F, 0x00}), (Bytes{0xA5, 0x0F}));
    EXPECT_EQ(SysEx::bytesFromNibbles(Bytes{}), Bytes{});
    // The expected length is the odd count rounded up to the next even one, here from 3 to 4.
    EXPECT_EQ(errorOf([] { SysEx::bytesFromNibbles(Bytes{0x05, 0x0A, 0x0F}); }), PCMProtocolError::invalidLength(4, 3));
    // An odd count is reported before a bad nibble.
    EXPECT_EQ(errorOf([] { SysEx::bytesFromNibbles(Bytes{0x80}); }), PCMProtocolError::invalidLength(2, 1));
    EXPECT_EQ(errorOf([] { SysEx::bytesFromNibbles(Bytes{0x05, 0x1A}); }), PCMProtocolError::invalidNibble(0x1A));
    EXPECT_EQ(errorOf([] {
                  SysEx::bytesFromNibbles(Bytes{0x05, 0x1A, 0x20, 0x00});
              }),
              PCMProtocolError::invalidNibble(0x1A));

    // 0x1234 is written from its lowest digit up: 4, 3, 2, 1. Reading back refuses three nibbles
    // instead of assuming a leading zero.
    EXPECT_EQ(SysEx::valueNibbles(0x1234), (std::array<uint8_t, 4>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(SysEx::valueFromNibbles(Bytes{0x04, 0x03, 0x02, 0x01}), 0x1234);
    EXPECT_EQ(SysEx::valueFromNibbles(Bytes{0x0F, 0x0F, 0x0F, 0x0F}), 0xFFFF);
    EXPECT_EQ(errorOf([] { SysEx::valueFromNibbles(Bytes{0x01, 0x02, 0x03}); }), PCMProtocolError::invalidLength(4, 3));
    EXPECT_EQ(errorOf([] {
                  SysEx::valueFromNibbles(Bytes{0x01, 0x02, 0x10, 0x03});
              }),
              PCMProtocolError::invalidNibble(0x10));
}

TEST(PCM91SysExCoding, LexiconASCIIFields)
{
    EXPECT_EQ(SysEx::lexiconASCIIBytes("Hall", 12),
              (Bytes{0x48, 0x61, 0x6C, 0x6C, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));
    EXPECT_EQ(SysEx::lexiconASCIIBytes("", 3), (Bytes{0x20, 0x20, 0x20}));
    // 0x7F is the highest byte accepted, both here and when reading.
    EXPECT_EQ(SysEx::lexiconASCIIBytes("A\x7F", 2), (Bytes{0x41, 0x7F}));
    const auto tooLong = errorOf([] { SysEx::lexiconASCIIBytes("Thirteen char", 12); });
    EXPECT_EQ(tooLong, PCMProtocolError::stringTooLong(12));
    EXPECT_STREQ(tooLong->what(), "Text exceeds the fixed 12-character field.");
    // The error carries the code point, 0xE9, and not a byte of its UTF-8 form, 0xC3 0xA9.
    EXPECT_EQ(errorOf([] { SysEx::lexiconASCIIBytes("Caf\u00e9", 12); }), PCMProtocolError::invalidASCII(0xE9));
    EXPECT_EQ(errorOf([] { SysEx::lexiconASCIIBytes("a\tb", 12); }), PCMProtocolError::invalidASCII(0x09));
    // Length counts characters, not UTF-8 bytes: too long wins over a bad character.
    EXPECT_EQ(errorOf([] { SysEx::lexiconASCIIBytes("\u00e9\u00e9\u00e9", 2); }), PCMProtocolError::stringTooLong(2));
    // One character of three UTF-8 bytes fits a width of 2, so it fails on its content instead.
    // The error keeps only the low byte of 0x20AC.
    EXPECT_EQ(errorOf([] { SysEx::lexiconASCIIBytes("\u20ac", 2); }), PCMProtocolError::invalidASCII(0xAC));
}

TEST(PCM91SysExCoding, LenientTextReplacesAndLogsBadBytes)
{
    LogCapture log("LexiconASCII");
    // Trailing spaces count as padding and are dropped, and the bad byte keeps its place as a
    // question mark. A leading space, as in the next check, is kept.
    EXPECT_EQ(SysEx::lexiconText(Bytes{0x41, 0x42, 0x07, 0x44, 0x20, 0x20}), "AB?D");
    EXPECT_EQ(SysEx::lexiconText(Bytes{0x20, 0x58, 0x20, 0x20}), " X");
    EXPECT_EQ(SysEx::lexiconText(Bytes(6, 0x20)), "");
    EXPECT_EQ(SysEx::lexiconText(Bytes{0x41, 0x7F, 0x09}), "A\x7F?");
    EXPECT_EQ(SysEx::lexiconText(Bytes{0x80, 0x41, 0xFF}), "?A?");
    const auto lines = log.lines();
    // Five calls give three lines, because the blank field and the text with a leading space had
    // nothing to replace. Offsets count from 0 within the field, and one line lists all bad bytes
    // of a call.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].message, "Replaced invalid Lexicon ASCII byte(s): 07@2");
    EXPECT_EQ(lines[1].message, "Replaced invalid Lexicon ASCII byte(s): 09@2");
    EXPECT_EQ(lines[2].message, "Replaced invalid Lexicon ASCII byte(s): 80@0, FF@2");
}

TEST(PCM91SysExCoding, StrictTextFailsOnTheFirstBadByte)
{
    EXPECT_EQ(SysEx::strictLexiconText(Bytes{0x41, 0x7F, 0x20}), "A\x7F");
    EXPECT_EQ(SysEx::strictLexiconText(Bytes{0x20, 0x20}), "");
    EXPECT_EQ(errorOf([] { SysEx::strictLexiconText(Bytes{0x41, 0x80, 0x07}); }), PCMProtocolError::invalidASCII(0x80));
    EXPECT_EQ(errorOf([] { SysEx::strictLexiconText(Bytes{0x41, 0x1F}); }), PCMProtocolError::invalidASCII(0x1F));
}

TEST(PCM91SysExCoding, SanitisedText)
{
    struct Case {
        const char* in;
        int maximum;
        const char* out;
    };
    // The limit applies after replacement: the ellipsis grows to three dots, so the first text has
    // 16 characters and a limit of 15 cuts off one dot. A limit of zero or less gives an empty
    // string. The tab and 0x7F vanish, while the two Chinese characters each become a question
    // mark. The literal with 0x7F is split because a following c would be read as part of the hex
    // escape.
    const Case cases[] = {
        {"Caf\u00e9 \u2013 \u2018Live\u2019\u2026", 20, "Cafe - 'Live'..."},
        {"Caf\u00e9 \u2013 \u2018Live\u2019\u2026", 15, "Cafe - 'Live'.."},
        {"Caf\u00e9", 0, ""},
        {"Caf\u00e9", -3, ""},
        {"a\tb\x7F"
         "c",
         12, "abc"},
        {"\u6f22\u5b57", 12, "??"},
        {"\u201cQ\u201d \u2014 \uff21\uff22", 12, "\"Q\" - AB"},
        {"\u00c5ngstr\u00f6m Room Large", 12, "Angstrom Roo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SysEx::sanitizedLexiconText(c.in, c.maximum), c.out) << c.in << " @" << c.maximum;
}

TEST(PCM91SysExFrame, HeaderChecksInOrder)
{
    // Six bytes make the shortest frame: F0, manufacturer, product, device ID, message ID, F7. The
    // five-byte case below already fails as bad framing.
    const auto frame = SysEx::validatedFrame(Bytes{0xF0, 0x06, 0x11, 0x00, 0x7C, 0xF7});
    EXPECT_EQ(frame.header, (PCMSysExHeader{PCMProductID::pcm91, 0, 0x7C}));
    EXPECT_TRUE(frame.payload.empty());
    // Only the last byte ends the frame, so the 0xF7 in the middle stays in the payload.
    const Bytes bytes{0xF0, 0x06, 0x08, 0x7F, 0x15, 0x01, 0xF7, 0x02, 0xF7};
    const auto withPayload = SysEx::validatedFrame(bytes);
    EXPECT_EQ(withPayload.header, (PCMSysExHeader{PCMProductID::pcm90, 127, 0x15}));
    EXPECT_EQ(Bytes(withPayload.payload.begin(), withPayload.payload.end()), (Bytes{0x01, 0xF7, 0x02}));

    struct Case {
        Bytes frame;
        PCMProtocolError error;
    };
    // The fifth case has a wrong manufacturer, product and device ID at once, and the next two
    // each mend one more of them, which shows that the checks run in that order. 0x80 is refused
    // because device IDs have seven bits.
    const Case cases[] = {
        {{0xF0, 0x06, 0x11, 0x00, 0xF7}, PCMProtocolError::invalidFraming()},
        {{}, PCMProtocolError::invalidFraming()},
        {{0xF1, 0x06, 0x11, 0x00, 0x7C, 0xF7}, PCMProtocolError::invalidFraming()},
        {{0xF0, 0x06, 0x11, 0x00, 0x7C, 0x00}, PCMProtocolError::invalidFraming()},
        {{0xF0, 0x07, 0x10, 0x80, 0x7C, 0xF7}, PCMProtocolError::invalidManufacturer(0x07)},
        {{0xF0, 0x06, 0x10, 0x80, 0x7C, 0xF7}, PCMProtocolError::unsupportedProduct(0x10)},
        {{0xF0, 0x06, 0x11, 0x80, 0x7C, 0xF7}, PCMProtocolError::invalidDeviceID(0x80)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { SysEx::validatedFrame(c.frame); }), c.error) << c.error.what();
}

TEST(PCM91DeveloperEnvironment, IsEmptyWhateverTheProcessEnvironmentSays)
{
    // The variable is set first, so the empty result cannot come merely from an environment
    // without such switches.
    testsupport::ScopedEnvironmentVariable capture("PCM91_GUIDE_CAPTURE", "1");
    EXPECT_TRUE(PCM91DeveloperEnvironment::current().empty());
}

TEST(PCM91DeveloperEnvironment, ADeveloperBuildTakesOnlyItsOwnSwitches)
{
    // Models a process environment: NAME=value strings ended by a null pointer. The value starts
    // after the first equals sign, so /tmp/a=b survives whole. An empty value is kept, but an
    // entry without an equals sign is dropped. The name has to match from its start, which rules
    // out XPCM91_RESIZE_BENCHMARK.
    const char* const entries[] = {"PCM91_RESIZE_BENCHMARK=1",
                                   "PCM91_GUIDE_CAPTURE_DIR=/tmp/a=b",
                                   "PCM91_EMPTY=",
                                   "OSTREL_UPDATE_FEED=https://example.org/feed.xml",
                                   "HOME=/home/user",
                                   "XPCM91_RESIZE_BENCHMARK=1",
                                   "PCM91_NOVALUE",
                                   nullptr};
    EXPECT_EQ(PCM91DeveloperEnvironment::fromEnvironment(entries),
              (std::map<std::string, std::string>{{"PCM91_RESIZE_BENCHMARK", "1"},
                                                  {"PCM91_GUIDE_CAPTURE_DIR", "/tmp/a=b"},
                                                  {"PCM91_EMPTY", ""},
                                                  {"OSTREL_UPDATE_FEED", "https://example.org/feed.xml"}}));
}

} // namespace
} // namespace ostrel
