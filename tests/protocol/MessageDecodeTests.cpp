/*
 * Checks how received SysEx frames become typed messages and which frames are refused. Small
 * helpers build a payload from fixed-width pieces and wrap it in a frame, then a test compares the
 * decoded variant with an expected value, or the error text with a literal. The tests go from
 * short messages to patch, soft row and system layouts, and end with effect and bank dumps, where
 * lengths, checksums and nibbles matter. Several tests keep changing one payload step by step, so
 * their statements depend on the order they stand in.
 */
#include "ProtocolTestSupport.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMEffectCodec.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::Bytes;
using testing::errorOf;
using testing::LogCapture;
using testing::sampleEffect;
namespace SysEx = PCM91SysEx;

const PCMSysExHeader vor91Device0{PCMProductID::pcm91, 0, 0};

// A frame to device 0 of a VOR 91 around the payload.
Bytes frame(uint8_t messageID, const Bytes& payload)
{
    Bytes bytes{0xF0, 0x06, 0x11, 0x00, messageID};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.push_back(0xF7);
    return bytes;
}

PCMSysExHeader header(uint8_t messageID)
{
    return {PCMProductID::pcm91, 0, messageID};
}

// Pads with spaces to the width of a field. Longer text would be cut by the same resize, so the
// fields after it keep their offsets.
Bytes text(std::string_view characters, size_t width)
{
    Bytes bytes(characters.begin(), characters.end());
    bytes.resize(width, ' ');
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives "(decoded)" when nothing is thrown, so a frame that is wrongly accepted shows up as a
// plain text mismatch.
std::string errorText(const Bytes& bytes)
{
    const auto error = errorOf([&] { SysEx::decode(bytes); });
    return error ? error->what() : "(decoded)";
}

TEST(PCM91SysExDecode, HeaderOnlyAndUnknownMessages)
{
    EXPECT_EQ(SysEx::decode(Bytes{0xF0, 0x06, 0x11, 0x00, 0x7C, 0xF7}), PCM91Message{PCMFailure{header(0x7C)}});
    // A failure message has no payload, so a single extra byte is a length error: 0 expected, 1
    // received.
    EXPECT_EQ(errorOf([] {
                  SysEx::decode(Bytes{0xF0, 0x06, 0x11, 0x00, 0x7C, 0x00, 0xF7});
              }),
              PCMProtocolError::invalidLength(0, 1));
    EXPECT_EQ(SysEx::decode(Bytes{0xF0, 0x06, 0x08, 0x10, 0x1E, 0x01, 0xF7}),
              (PCM91Message{PCMUnknownMessage{{PCMProductID::pcm90, 16, 0x1E}, {0x01}}}));
    // Messages the editor only sends, and message IDs that are not 7-bit, are unknown, not errors.
    EXPECT_EQ(SysEx::decode(frame(0x08, Bytes(40, 0x80))),
              (PCM91Message{PCMUnknownMessage{header(0x08), Bytes(40, 0x80)}}));
    EXPECT_EQ(SysEx::decode(frame(0x90, {})), (PCM91Message{PCMUnknownMessage{header(0x90), {}}}));
    // F7 follows the device byte directly, leaving no message ID; that is a framing error and not
    // an unknown message.
    EXPECT_EQ(errorOf([] { SysEx::decode(Bytes{0xF0, 0x06, 0x11, 0x00, 0xF7}); }), PCMProtocolError::invalidFraming());
}

TEST(PCM91SysExDecode, SmallMessages)
{
    struct Case {
        const char* what;
        Bytes frame;
        PCM91Message expected;
    };
    // Decoding is wider than building in places: program 7F and control 9 pass here, though the
    // builders stop at 49 and 4. Padding at the end of a text is removed, but the leading space of
    // " Gold Plate" stays. A parameter display may also end right after type and offset, which
    // gives an empty text.
    const Case cases[] = {
        {"program change passes any numbers", frame(0x15, {0x7F, 0x7F}), PCMProgramChange{header(0x15), 0x7F, 0x7F}},
        {"control value", frame(0x23, {0x09, 0x7F}), PCMCustomControlValue{header(0x23), 9, 127}},
        {"data request", frame(0x7F, {0x02, 0x7F, 0x7F, 0x00, 0x00, 0x00}),
         PCMDataRequest{header(0x7F), 0x02, {0x7F, 0x7F, 0, 0, 0}}},
        {"tempo value", frame(0x0B, {0x01, 0x05, 0x01, 0x03, 0x00, 0x00, 0x01}),
         PCMParameterValueMessage{header(0x0B), PCMParameterType::patchable, 5, PCMParameterValue::fromTempo(3, 16)}},
        {"plain value", frame(0x0B, {0x02, 0x1F, 0x00, 0x0D, 0x0C, 0x0B, 0x0A}),
         PCMParameterValueMessage{header(0x0B), PCMParameterType::nonPatchable, 31,
                                  PCMParameterValue::fromAbsoluteValue(0xABCD)}},
        {"soft row custom control", frame(0x12, {3, 14, 2}), PCMSoftRowAssignment{header(0x12), 3, 14, 2}},
        {"soft row none", frame(0x12, {9, 15, 15}), PCMSoftRowAssignment{header(0x12), 9, 15, 15}},
        {"soft row matrix", frame(0x12, {0, 9, 9}), PCMSoftRowAssignment{header(0x12), 0, 9, 9}},
        {"display text", frame(0x17, Bytes{0x01, 0x04} + text("12 characters", 20)),
         PCMParameterDisplay{header(0x17), PCMParameterType::patchable, 4, "12 characters"}},
        {"empty display", frame(0x17, {0x00, 0x04}),
         PCMParameterDisplay{header(0x17), PCMParameterType::system, 4, ""}},
        {"save", frame(0x19, Bytes{10, 49} + text("My Hall", 12)),
         PCMSaveCurrentEditBuffer{header(0x19), 10, 49, "My Hall"}},
        {"effect information", frame(0x1A, Bytes{0, 5} + text("Concert Hall", 16) + text(" Gold Plate", 12)),
         PCMEffectInformation{header(0x1A), 0, 5, "Concert Hall", " Gold Plate"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SysEx::decode(c.frame), c.expected) << c.what;

    // The row and column pair packs into one byte: 14 * 16 + 2 = 226 = 0xE2.
    EXPECT_EQ(std::get<PCMSoftRowAssignment>(SysEx::decode(frame(0x12, {3, 14, 2}))).packed(), 0xE2);
}

TEST(PCM91SysExDecode, RefusesWhatTheEditorCannotTrust)
{
    struct Case {
        Bytes frame;
        const char* text;
    };
    // A parameter value with both type 3 and tempo flag 2 reports the type, so that check comes
    // first. A display is refused at 1 and at 23 bytes, since it needs type and offset and has
    // room for 20 characters. The number in the soft row refusals is the packed byte, for example
    // 14 * 16 + 4 = 228. Control names are read strictly, so one control character refuses the
    // message.
    const Case cases[] = {
        {frame(0x15, {1, 2, 3}), "Invalid length: expected 2, received 3."},
        {frame(0x0B, {0x01, 0x05, 0x02, 0, 0, 0, 0}), "Invalid tempo flag 2; expected 0 or 1."},
        {frame(0x0B, {0x03, 0x05, 0x02, 0, 0, 0, 0}), "Invalid parameter type 3."},
        {frame(0x0B, {0x01, 0x05, 0x00, 0, 0x10, 0, 0}), "Invalid nibble byte 10."},
        {frame(0x17, {0x01}), "Invalid length: expected 22, received 1."},
        {frame(0x17, Bytes(23, 0x01)), "Invalid length: expected 22, received 23."},
        {frame(0x17, {0x04, 0x00}), "Invalid parameter type 4."},
        {frame(0x17, {0x01, 0x00, 0x41, 0x80}), "Invalid Lexicon ASCII byte 80."},
        {frame(0x12, {3, 14, 4}), "soft row assignment value 228 is outside 0...255."},
        {frame(0x12, {3, 15, 0}), "soft row assignment value 240 is outside 0...255."},
        {frame(0x12, {3, 10, 0}), "soft row assignment value 160 is outside 0...255."},
        {frame(0x12, {10, 0, 0}), "soft row slot value 10 is outside 0...9."},
        {frame(0x1C, Bytes{5} + Bytes(100, ' ')), "custom control ID value 5 is outside 0...4."},
        {frame(0x1C, Bytes{4} + text("Name", 20) + text("hi", 16) + text("lo\x07", 16) + Bytes(48, ' ')),
         "Invalid Lexicon ASCII byte 07."},
        {frame(0x7F, {0x02}), "Invalid length: expected 6, received 1."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorText(c.frame), c.text);
}

TEST(PCM91SysExDecode, LenientNamesAreRepairedAndLogged)
{
    // The capture must exist before the decode, which does the logging. Unlike control names, a
    // program name keeps its good characters and gets a question mark for the bad one; 07@2 gives
    // the byte and its index counted from 0.
    LogCapture log("LexiconASCII");
    const auto message = SysEx::decode(frame(0x1A, Bytes{0, 5} + text("Hall", 16) + text("Ro\x07m", 12)));
    EXPECT_EQ(std::get<PCMEffectInformation>(message).programName, "Ro?m");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "Replaced invalid Lexicon ASCII byte(s): 07@2");
}

TEST(PCM91SysExDecode, ParameterSpecificationAndControlNames)
{
    // After type, offset and flags come two 12-character names, then a number as four nibbles,
    // lowest first, so 0F 0F 00 00 reads as 0xFF, and two single bytes.
    const Bytes specification = Bytes{0x01, 0x21, 0x09} + text("Reverb", 12) + text("Decay Time", 12) +
                                Bytes{0x0F, 0x0F, 0x00, 0x00, 0x7F, 0x05};
    const auto decoded = std::get<PCMParameterSpecification>(SysEx::decode(frame(0x16, specification)));
    EXPECT_EQ(decoded, (PCMParameterSpecification{header(0x16), PCMParameterType::patchable, 0x21, 0x09, "Reverb",
                                                  "Decay Time", 0xFF, 0x7F, 5}));
    EXPECT_TRUE(decoded.supportsTempoMode());
    EXPECT_FALSE(decoded.isPatchable());
    struct Flags {
        uint8_t flags, listID;
        bool patchable;
    };
    // Flag 08 rules patching out even with list ID 00, and the last case is not patchable although
    // flag 08 is clear.
    for (auto [flags, listID, patchable] :
         {Flags{0x00, 0x00, true}, Flags{0x08, 0x00, false}, Flags{0x01, 0x7F, false}}) {
        PCMParameterSpecification s;
        s.flags = flags;
        s.destinationListID = listID;
        EXPECT_EQ(s.isPatchable(), patchable);
    }
    Bytes badName = specification;
    // Skips the three leading bytes and the first name to hit the third character of the second
    // name.
    badName[3 + 12 + 2] = 0x1F;
    EXPECT_EQ(errorText(frame(0x16, badName)), "Invalid Lexicon ASCII byte 1F.");

    const Bytes names = Bytes{2} + text("Depth", 20) + text("HR", 16) + text("LR", 16) + text("High", 16) +
                        text("Mid", 16) + text("Low", 16);
    EXPECT_EQ(SysEx::decode(frame(0x1C, names)),
              (PCM91Message{PCMCustomControlName{header(0x1C), 2, "Depth", "HR", "LR", "High", "Mid", "Low"}}));
}

TEST(PCM91SysExDecode, PatchAssignmentAsSent)
{
    Bytes payload{3, 0x03, 0x0A, 0x7F, 2};
    // Two points are in use and 42 zero bytes fill the other six places of seven bytes. The
    // decoder returns all eight, whatever the count says.
    payload = payload + Bytes{50, 0, 0, 4, 0, 1, 1} + Bytes{20, 0x0F, 0x0F, 0, 0, 3, 4} + Bytes(42, 0);
    const auto patch = std::get<PCMPatchAssignment>(SysEx::decode(frame(0x13, payload)));
    EXPECT_EQ(patch.patchID, 3);
    EXPECT_EQ(patch.sourceIndex, 0xA3);
    EXPECT_FALSE(patch.isConnected()); // destination 7F
    ASSERT_EQ(patch.points.size(), 8u);
    EXPECT_EQ(patch.points[0], (PCMPatchAssignmentPoint{50, 1024, 1, 1}));
    EXPECT_EQ(patch.points[1], (PCMPatchAssignmentPoint{20, 0xFF, 3, 4})); // not ascending: kept as received

    // A patch counts as connected only with a destination other than 7F and at least one point;
    // the next steps change one of the two at a time.
    payload[3] = 0x10;
    EXPECT_TRUE(std::get<PCMPatchAssignment>(SysEx::decode(frame(0x13, payload))).isConnected());
    payload[4] = 0;
    EXPECT_FALSE(std::get<PCMPatchAssignment>(SysEx::decode(frame(0x13, payload))).isConnected());
    payload[4] = 9;
    EXPECT_EQ(errorText(frame(0x13, payload)), "Invalid patch point count 9; maximum is 8.");
    payload[4] = 2;
    payload[0] = 10;
    EXPECT_EQ(errorText(frame(0x13, payload)), "patch ID value 10 is outside 0...9.");
    // The valid patch ID has to come back first, or its error would hide the nibble error tested
    // next.
    payload[0] = 3;
    payload[5 + 7 * 7 + 2] = 0x11; // the last point's value is checked too
    EXPECT_EQ(errorText(frame(0x13, payload)), "Invalid nibble byte 11.");
    // The bad point nibble 11 is still in the payload, so an error that names 10 proves the source
    // is read before the points.
    payload[2] = 0x10;
    EXPECT_EQ(errorText(frame(0x13, payload)), "Invalid nibble byte 10.");

    // What the editor sends, the decoder reads back.
    PCMPatch sent;
    sent.id = 6;
    sent.isConnected = true;
    sent.sourceIndex = 0x42;
    sent.pointCount = 2;
    sent.points = {{0, 0}, {127, 900}, {}, {}, {}, {}, {}, {}};
    const auto echoed =
        std::get<PCMPatchAssignment>(SysEx::decode(SysEx::patchAssignment(0, PCMProductID::pcm91, sent, 12)));
    EXPECT_EQ(echoed.sourceIndex, 0x42);
    EXPECT_EQ(echoed.destinationOffset, 12);
    EXPECT_EQ(echoed.points[1], (PCMPatchAssignmentPoint{127, 900, 1, 1}));
}

// Places beyond the listed positions hold a valid position, or garbage that must not be read.
Bytes softRowDisplay(uint8_t count, std::vector<std::pair<uint8_t, uint8_t>> positions, bool garbageAfter = true)
{
    Bytes payload{0x21, count};
    // A display has 64 places of 22 bytes whatever the count, so the payload is 2 + 64 * 22 = 1410
    // bytes. The filler 0x99 is neither a valid position nor valid text, and reading it would make
    // the decode fail.
    for (size_t d = 0; d < 64; ++d) {
        if (d < positions.size() || !garbageAfter) {
            const auto position = d < positions.size() ? positions[d] : std::pair<uint8_t, uint8_t>{2, 3};
            payload = payload + Bytes{position.first, position.second} + text("Param " + std::to_string(d), 20);
        } else {
            payload = payload + Bytes(22, 0x99);
        }
    }
    return frame(0x24, payload);
}

TEST(PCM91SysExDecode, SoftRowDisplay)
{
    const auto display = std::get<PCMSoftRowDisplay>(SysEx::decode(softRowDisplay(2, {{15, 15}, {1, 2}})));
    EXPECT_EQ(display.algorithmID, 0x21);
    EXPECT_EQ(display.descriptors, (std::vector<PCMSoftRowDescriptor>{{15, 15, "Param 0"}, {1, 2, "Param 1"}}));
    EXPECT_EQ(display.descriptors[1].packedAssignment(), 0x12);
    EXPECT_TRUE(display.warnings.empty());

    // A first descriptor other than 15, 15 (packed 0xFF) is kept and only adds a warning.
    const auto unconventional = std::get<PCMSoftRowDisplay>(SysEx::decode(softRowDisplay(1, {{0, 0}})));
    EXPECT_EQ(unconventional.descriptors.size(), 1u);
    EXPECT_EQ(unconventional.warnings,
              (std::vector<PCMSoftRowDisplayWarning>{
                  {0, "Soft Row descriptor 0 is 0x00 instead of the conventional 0xFF No Assignment entry."}}));

    EXPECT_EQ(errorText(softRowDisplay(0, {})), "soft row descriptor count value 0 is outside 1...64.");
    EXPECT_EQ(errorText(softRowDisplay(65, {})), "Invalid soft row descriptor count 65; maximum is 64.");
    // Row and column are each checked against 15, so 3, 20 cannot pass as some other packed byte.
    EXPECT_EQ(errorText(softRowDisplay(2, {{15, 15}, {16, 3}})),
              "soft row matrix position value 16 is outside 0...15.");
    EXPECT_EQ(errorText(softRowDisplay(2, {{15, 15}, {3, 20}})),
              "soft row matrix position value 20 is outside 0...15.");
    EXPECT_EQ(std::get<PCMSoftRowDisplay>(SysEx::decode(softRowDisplay(64, {{15, 15}}, false))).descriptors.size(),
              64u);
}

TEST(PCM91SysExDecode, SystemConfiguration)
{
    Bytes payload(169, 0);
    payload[0] = 2;
    payload[1] = 11;
    // The bank table starts at 21 with two bytes for each of 32 banks. An effect count of 0 means
    // the bank is absent and is left out, so the bank number comes from the place in the table:
    // bytes 39 and 40 are bank 9. The second byte becomes a flag, true for 40 as well as for 1.
    payload[21 + 2 * 0] = 50;
    payload[22 + 2 * 0] = 1;
    payload[21 + 2 * 9] = 50; // bank 9, writable; banks 1-8 absent
    payload[21 + 2 * 31] = 7;
    payload[22 + 2 * 31] = 0x40;
    // The count 70 exceeds the 64 IDs that fit and is cut to 64, not refused; a smaller count such
    // as 3 limits how many IDs are read.
    payload[100] = 70;
    for (size_t i = 0; i < 64; ++i)
        payload[101 + i] = uint8_t(i + 1);
    const auto configuration = std::get<PCMSystemConfiguration>(SysEx::decode(frame(0x00, payload)));
    EXPECT_EQ(configuration.majorVersion, 2);
    EXPECT_EQ(configuration.minorVersion, 11);
    EXPECT_EQ(configuration.banks,
              (std::vector<PCMSystemConfiguration::Bank>{{0, 50, true}, {9, 50, false}, {31, 7, true}}));
    ASSERT_EQ(configuration.algorithmIDs.size(), 64u);
    EXPECT_EQ(configuration.algorithmIDs.back(), 64);
    payload[100] = 3;
    EXPECT_EQ(std::get<PCMSystemConfiguration>(SysEx::decode(frame(0x00, payload))).algorithmIDs, (Bytes{1, 2, 3}));
    payload.pop_back();
    EXPECT_EQ(errorText(frame(0x00, payload)), "Invalid length: expected 169, received 168.");
}

TEST(PCM91SysExDecode, SingleEffectDumpChecks)
{
    Bytes dump = SysEx::singleEffectDump(sampleEffect(), 0, PCMProductID::pcm91, 127, 0);
    // Bank 127 alone does not mean the edit buffer; the program must be 127 as well.
    EXPECT_FALSE(std::get<PCMSingleEffectDump>(SysEx::decode(dump)).isCurrentEditBuffer());

    Bytes offByOne = dump;
    const uint8_t checksum = offByOne[2343];
    // The mask wraps 127 to 0, so the altered checksum remains a 7-bit byte.
    offByOne[2343] = uint8_t((checksum + 1) & 0x7F);
    EXPECT_EQ(errorText(offByOne),
              fmt::format("Checksum mismatch: expected {:02X}, received {:02X}.", checksum, (checksum + 1) & 0x7F));

    // A bad nibble with a checksum that still adds up is reported as the bad nibble.
    Bytes badNibble = dump;
    // The two changes add 10 and 70 in hex, together 0x80 = 128, which vanishes modulo 128. Both
    // bytes are bad nibbles now, and the error names the first.
    badNibble[100] = uint8_t(badNibble[100] + 0x10);
    badNibble[101] = uint8_t(badNibble[101] - 0x10 + 0x80);
    EXPECT_EQ(errorText(badNibble), fmt::format("Invalid nibble byte {:02X}.", badNibble[100]));

    Bytes compressed = dump;
    // Nibbles start at 7 with the low one first, so effect byte 4 lies at 15 and 16, and 08 in its
    // high half sets flag 80. The checksum must be computed again, or the mismatch would be
    // reported instead.
    compressed[7 + 2 * 4 + 1] = 0x08; // high nibble of the flags byte
    compressed[2343] = SysEx::additiveChecksum(std::span(compressed).subspan(7, 2336));
    EXPECT_EQ(errorText(compressed), "Compressed Lexicon effects cannot be decoded because the format is unpublished.");

    dump.erase(dump.begin() + 10);
    EXPECT_EQ(errorText(dump), "Invalid length: expected 2339, received 2338.");
}

// One bank block: number, label, row labels, fifty effects with their checksums.
Bytes bankBlock(uint8_t bank, std::string_view label, const PCMEffect& effect)
{
    // A block is 1 + 7 + 5 * 11 = 63 bytes of number and labels, then 50 effects of 2336 nibbles
    // and a checksum each: 63 + 50 * 2337 = 116913.
    Bytes block{bank};
    block = block + text(label, 7);
    for (int row = 0; row < 5; ++row)
        block = block + text("Row " + std::to_string(row), 11);
    const Bytes nibbles = SysEx::nibbles(PCMEffectCodec::encode(effect));
    for (int e = 0; e < 50; ++e) {
        block = block + nibbles;
        block.push_back(SysEx::additiveChecksum(nibbles));
    }
    return block;
}

TEST(PCM91SysExDecode, EffectBankDumps)
{
    const Bytes one = bankBlock(9, "User 0", sampleEffect());
    ASSERT_EQ(one.size(), 116913u);
    ASSERT_EQ(frame(0x01, one).size(), size_t(SysEx::effectBankDumpByteCount));
    const auto bank = std::get<PCMEffectBankDump>(SysEx::decode(frame(0x01, one)));
    EXPECT_EQ(bank.header, header(0x01));
    EXPECT_EQ(bank.bank, 9);
    EXPECT_EQ(bank.bankLabel, "User 0");
    EXPECT_EQ(bank.rowLabels, (std::vector<std::string>{"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}));
    EXPECT_EQ(bank.effects, std::vector<PCMEffect>(50, sampleEffect()));

    // Two blocks in one frame give a different variant type, PCMEffectBankDumps, with the banks in
    // the order sent.
    const Bytes two = one + bankBlock(10, "", PCMEffect::emptyRegister());
    const auto banks = std::get<PCMEffectBankDumps>(SysEx::decode(frame(0x01, two)));
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1].bank, 10);
    EXPECT_EQ(banks[1].effects.back(), PCMEffect::emptyRegister());

    EXPECT_EQ(errorText(frame(0x01, Bytes(one.begin(), one.end() - 1))),
              "Invalid length: expected 116913, received 116912.");
    EXPECT_EQ(errorText(frame(0x01, {})), "Invalid length: expected 116913, received 0.");

    // One damaged effect anywhere fails the whole frame.
    Bytes damaged = two;
    // Skips the first block, the labels of the second and 49 effects with their checksums, then
    // the nibbles of the last effect, which lands on the final payload byte. Flipping its lowest
    // bit keeps it a 7-bit value, so only the checksum comparison can fail.
    const size_t checksumOfLastEffect = 116913 + 63 + 2337 * 49 + 2336;
    damaged[checksumOfLastEffect] ^= 0x01;
    EXPECT_EQ(errorOf([&] { SysEx::decode(frame(0x01, damaged)); })->kind(), PCMProtocolError::Kind::checksumMismatch);
}

} // namespace
} // namespace ostrel
