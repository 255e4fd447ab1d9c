/*
 * Checks outgoing PCM91 SysEx frames byte by byte: a test calls a builder and compares the result
 * with literal bytes, or expects a refusal with an exact error text. Tables cover data requests
 * and short messages, while text fields, patch assignments and the single effect dump have their
 * own tests. The refusal lists share one helper that runs stored calls, so both the wording and
 * the order of the checks are pinned. The dump test also feeds its frames to the decoder to prove
 * the round trip.
 */
#include "ProtocolTestSupport.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMEffectCodec.h"

#include <functional>
#include <numeric>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::Bytes;
using testing::errorOf;
using testing::sampleEffect;
namespace SysEx = PCM91SysEx;
constexpr auto vor91 = PCMProductID::pcm91;
constexpr auto pcm90 = PCMProductID::pcm90;

// A request is F0 06, product, device and 7F, then the requested message ID, five parameter bytes
// and F7, so it has 12 bytes whatever is asked for. Missing parameters are filled with zeros:
// effect bank 10, program 49 gives 0A 31 00 00 00.
TEST(PCM91SysExRequests, BuildTwelveByteDataRequests)
{
    struct Case {
        const char* what;
        Bytes built;
        Bytes expected;
    };
    const Case cases[] = {
        {"current edit buffer",
         SysEx::requestCurrentEditBuffer(0, vor91),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x02, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0xF7}},
        {"system configuration",
         SysEx::requestSystemConfiguration(5, pcm90),
         {0xF0, 0x06, 0x08, 0x05, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        {"effect bank",
         SysEx::requestEffectBank(1, vor91, 9),
         {0xF0, 0x06, 0x11, 0x01, 0x7F, 0x01, 0x09, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        {"effect",
         SysEx::requestEffect(127, vor91, 10, 49),
         {0xF0, 0x06, 0x11, 0x7F, 0x7F, 0x02, 0x0A, 0x31, 0x00, 0x00, 0x00, 0xF7}},
        {"patch",
         SysEx::requestPatchAssignment(0, vor91, 9),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x13, 0x09, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        {"specification",
         SysEx::requestParameterSpecification(0, vor91, PCMParameterType::nonPatchable, 31),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x16, 0x02, 0x1F, 0x00, 0x00, 0x00, 0xF7}},
        {"display",
         SysEx::requestParameterDisplay(0, vor91, PCMParameterType::patchable, 85),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x17, 0x01, 0x55, 0x00, 0x00, 0x00, 0xF7}},
        {"effect information",
         SysEx::requestEffectInformation(0, vor91, 127, 127),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x1A, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0xF7}},
        {"soft row slot",
         SysEx::requestSoftRowAssignment(0, vor91, 3),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x12, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        {"control name",
         SysEx::requestCustomControlName(0, vor91, 4),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x1C, 0x04, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        {"soft row display",
         SysEx::requestSoftRowDisplay(0, vor91, 0x21),
         {0xF0, 0x06, 0x11, 0x00, 0x7F, 0x24, 0x21, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        {"five parameters, no padding",
         SysEx::dataRequest(2, vor91, 0x40, {1, 2, 3, 4, 5}),
         {0xF0, 0x06, 0x11, 0x02, 0x7F, 0x40, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.what;
}

struct Refusal {
    const char* text;
    // std::function lets lambdas with and without captures stand in one list, and nothing is built
    // until errorOf runs the call.
    std::function<void()> build;
};

// Compares the whole text of each error. A failed ASSERT_TRUE leaves only this helper, so the rest
// of that list goes unchecked while the calling test continues.
void expectRefusals(std::initializer_list<Refusal> refusals)
{
    for (const auto& refusal : refusals) {
        const auto error = errorOf(refusal.build);
        ASSERT_TRUE(error.has_value()) << refusal.text;
        EXPECT_STREQ(error->what(), refusal.text);
    }
}

TEST(PCM91SysExRequests, RefuseArgumentsOutOfRange)
{
    // Device 256 must be refused and not wrap to 0, so the check has to come before any narrowing
    // to a byte. Where two arguments are bad, the text shows which check ran first:
    // parameterValueMessage with device 128 and offset 128 names the device, while
    // requestPatchAssignment with device 200 and patch 10 names the patch ID. Register bank 9 is
    // within the range of vor91 but outside that of pcm90.
    expectRefusals({
        {"request parameter value 200 is outside 0...127.", [] { SysEx::requestEffect(0, vor91, 200, 0); }},
        {"request parameter value 128 is outside 0...127.", [] { SysEx::requestEffectInformation(0, vor91, 0, 128); }},
        {"request parameter value -1 is outside 0...127.", [] { SysEx::requestSoftRowDisplay(0, vor91, -1); }},
        {"Invalid request parameter count 6; maximum is 5.",
         [] {
             SysEx::dataRequest(0, vor91, 2, {1, 2, 3, 4, 5, 6});
         }},
        {"requested message ID value 128 is outside 0...127.", [] { SysEx::dataRequest(0, vor91, 128, {}); }},
        {"device ID value 200 is outside 0...127.", [] { SysEx::requestCurrentEditBuffer(200, vor91); }},
        {"device ID value 256 is outside 0...127.", [] { SysEx::dataRequest(256, vor91, 0, {}); }},
        // A request's own checks come before the data request's.
        {"patch ID value 10 is outside 0...9.", [] { SysEx::requestPatchAssignment(200, vor91, 10); }},
        {"soft row slot value 10 is outside 0...9.", [] { SysEx::requestSoftRowAssignment(200, vor91, 10); }},
        {"custom control ID value 5 is outside 0...4.", [] { SysEx::requestCustomControlName(0, vor91, 5); }},
        {"parameter offset value 128 is outside 0...127.",
         [] { SysEx::parameterValueMessage(0, vor91, PCMParameterType::patchable, 128, false, 0); }},
        {"device ID value 128 is outside 0...127.",
         [] { SysEx::parameterValueMessage(128, vor91, PCMParameterType::patchable, 128, false, 0); }},
        {"control ID value 5 is outside 0...4.", [] { SysEx::customControlValue(0, vor91, 5, 0); }},
        {"control value value 128 is outside 0...127.", [] { SysEx::customControlValue(0, vor91, 4, 128); }},
        {"verbose mode value 3 is outside 0...2.", [] { SysEx::verboseMode(0, vor91, 3); }},
        {"bank value 128 is outside 0...127.", [] { SysEx::programChange(0, vor91, 128, 0); }},
        {"program value 50 is outside 0...49.", [] { SysEx::programChange(0, vor91, 0, 50); }},
        {"register bank value 5 is outside 9...10.", [] { SysEx::saveCurrentEditBuffer(0, vor91, 5, 0, "x"); }},
        {"register bank value 9 is outside 5...6.", [] { SysEx::saveCurrentEditBuffer(0, pcm90, 9, 0, "x"); }},
        {"program value 50 is outside 0...49.", [] { SysEx::saveCurrentEditBuffer(0, vor91, 10, 50, "x"); }},
        {"Text exceeds the fixed 20-character field.",
         [] { SysEx::displayMessage(0, vor91, "123456789012345678901", ""); }},
        {"Invalid Lexicon ASCII byte E9.", [] { SysEx::displayMessage(0, vor91, "ok", "caf\u00e9"); }},
        {"control ID value 5 is outside 0...4.", [] { SysEx::customControlName(0, vor91, 5, PCMCustomControl{}); }},
    });
}

TEST(PCM91SysExMessages, SmallMessages)
{
    struct Case {
        const char* what;
        Bytes built;
        Bytes expected;
    };
    // Values travel as four nibbles, lowest first, so 0xABCD becomes 0D 0C 0B 0A. A tempo value
    // packs two numbers: fromTempo(3, 16) is 16 * 256 + 3 = 0x1003, sent as 03 00 00 01 after the
    // tempo flag 01. The first two cases must therefore give the same frame.
    const Case cases[] = {
        {"tempo parameter value",
         SysEx::parameterValueMessage(0x22, vor91, PCMParameterType::patchable, 5, true, 0x1003),
         {0xF0, 0x06, 0x11, 0x22, 0x0B, 0x01, 0x05, 0x01, 0x03, 0x00, 0x00, 0x01, 0xF7}},
        {"value from the effect's tempo form",
         SysEx::parameterValue(0x22, vor91, PCMParameterType::patchable, 5, PCMParameterValue::fromTempo(3, 16)),
         {0xF0, 0x06, 0x11, 0x22, 0x0B, 0x01, 0x05, 0x01, 0x03, 0x00, 0x00, 0x01, 0xF7}},
        {"plain value",
         SysEx::parameterValue(0, pcm90, PCMParameterType::nonPatchable, 127,
                               PCMParameterValue::fromAbsoluteValue(0xABCD)),
         {0xF0, 0x06, 0x08, 0x00, 0x0B, 0x02, 0x7F, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0xF7}},
        {"control value",
         SysEx::customControlValue(3, vor91, 4, 127),
         {0xF0, 0x06, 0x11, 0x03, 0x23, 0x04, 0x7F, 0xF7}},
        {"verbose mode", SysEx::verboseMode(0, vor91, 1), {0xF0, 0x06, 0x11, 0x00, 0x1E, 0x01, 0xF7}},
        {"program change", SysEx::programChange(0, vor91, 10, 49), {0xF0, 0x06, 0x11, 0x00, 0x15, 0x0A, 0x31, 0xF7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.what;
}

TEST(PCM91SysExMessages, TextMessages)
{
    // Both 20-character lines are sent even if one is empty, padded with spaces: 5 header bytes +
    // 40 + F7 = 46.
    const Bytes display = SysEx::displayMessage(0, vor91, "MIDI test", "");
    ASSERT_EQ(display.size(), 46u);
    EXPECT_EQ(std::string(display.begin() + 5, display.begin() + 45), "MIDI test" + std::string(31, ' '));

    // Names are converted here where displayMessage refuses: the accented e becomes a plain one
    // and curly quotes become straight. The result is then cut to 12 characters, which drops
    // "Room" but keeps the space before it.
    const Bytes save = SysEx::saveCurrentEditBuffer(1, pcm90, 6, 49, "Caf\u00e9 \u2018Noir\u2019 Room");
    ASSERT_EQ(save.size(), 20u);
    EXPECT_EQ(Bytes(save.begin(), save.begin() + 7), (Bytes{0xF0, 0x06, 0x08, 0x01, 0x19, 0x06, 0x31}));
    EXPECT_EQ(std::string(save.begin() + 7, save.begin() + 19), "Cafe 'Noir' ");

    PCMCustomControl control;
    control.id = 2; // not sent: the control ID argument is
    control.name = "A name of twenty-five chr";
    control.highRangeLabel = "HR";
    control.lowRangeLabel = "LR";
    control.highLabel = "Singer\u2019s";
    control.midLabel = "M";
    control.lowLabel = "L";
    // The size is 5 header bytes + control ID + 20 for the name + 5 * 16 for the labels + F7 =
    // 107. A name of 25 characters is cut to 20 and not refused. Both range labels go out before
    // high, mid and low.
    const Bytes name = SysEx::customControlName(0, vor91, 3, control);
    ASSERT_EQ(name.size(), 107u);
    EXPECT_EQ(name[5], 3);
    const std::string fields(name.begin() + 6, name.begin() + 106);
    EXPECT_EQ(fields, "A name of twenty-fiv" + std::string("HR") + std::string(14, ' ') + "LR" + std::string(14, ' ') +
                          "Singer's" + std::string(8, ' ') + "M" + std::string(15, ' ') + "L" + std::string(15, ' '));
    EXPECT_EQ(name.back(), 0xF7);
}

// Builds a patch with the given active points and fills the other places with 0x55 values. As the
// filler is not zero, a builder that copied unused places would fail the comparison with zero
// bytes.
PCMPatch connectedPatch(std::vector<PCMStoredPatchPoint> active)
{
    PCMPatch patch;
    patch.id = 7;
    patch.isConnected = true;
    patch.sourceIndex = 0xA3;
    patch.pointCount = uint8_t(active.size());
    patch.points = active;
    patch.points.resize(8, PCMStoredPatchPoint{0x55, 0x5555});
    return patch;
}

TEST(PCM91SysExPatchAssignment, ActivePatch)
{
    // The body is patch ID, source as two nibbles (A3 goes out as 03 0A), destination, point count
    // and eight places of seven bytes: 5 + 5 + 56 + 1 = 67. A place holds the position, four value
    // nibbles and two more bytes, both 1 for these active points; 1024 = 0x0400 gives 00 00 04 00.
    const Bytes message = SysEx::patchAssignment(4, vor91, connectedPatch({{0, 0}, {64, 2000}, {127, 1024}}), 0x21);
    ASSERT_EQ(message.size(), 67u);
    Bytes expected{0xF0, 0x06, 0x11, 0x04, 0x13, 0x07, 0x03, 0x0A, 0x21, 0x03};
    const Bytes points{0,   0, 0, 0, 0, 1, 1,  // position 0, value 0
                       64,  0, 0, 4, 0, 1, 1,  // 2000 goes out as 1024
                       127, 0, 0, 4, 0, 1, 1}; // 1024
    expected.insert(expected.end(), points.begin(), points.end());
    expected.insert(expected.end(), 35, 0x00); // five inactive points
    expected.push_back(0xF7);
    EXPECT_EQ(message, expected);
}

TEST(PCM91SysExPatchAssignment, InactivePatchSendsOnlyItsSource)
{
    PCMPatch patch = connectedPatch({{10, 5}, {20, 6}});
    patch.isConnected = false;
    // Patch ID and source stay, but 7F replaces the destination argument 5, the count becomes 0
    // and the two stored points are sent as zeros.
    Bytes expected{0xF0, 0x06, 0x11, 0x00, 0x13, 0x07, 0x03, 0x0A, 0x7F, 0x00};
    expected.insert(expected.end(), 56, 0x00);
    expected.push_back(0xF7);
    EXPECT_EQ(SysEx::patchAssignment(0, vor91, patch, 5), expected);

    // Connected but without points is inactive too, and an unsendable position is then not looked at.
    patch = connectedPatch({});
    patch.points[0].position = 200;
    EXPECT_EQ(SysEx::patchAssignment(0, vor91, patch, 5), expected);
}

TEST(PCM91SysExPatchAssignment, RefusesInOrder)
{
    auto with = [](auto change) {
        PCMPatch patch = connectedPatch({{10, 0}, {20, 0}, {30, 0}});
        change(patch);
        return patch;
    };
    // The double faults fix the order of checks: device, patch ID, destination, then point count.
    // The stored vector must hold exactly eight places though only three are in use, so 7 and 9
    // are both refused. In the last case 10, 20, 200 still ascends, which leaves the range of the
    // position as the only fault.
    expectRefusals({
        {"device ID value 128 is outside 0...127.",
         [&] { SysEx::patchAssignment(128, vor91, with([](PCMPatch& p) { p.id = 10; }), 0); }},
        {"patch ID value 10 is outside 0...9.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.id = 10; }), 200); }},
        {"patch ID value -1 is outside 0...9.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.id = -1; }), 0); }},
        {"patch destination value 128 is outside 0...127.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.pointCount = 9; }), 128); }},
        {"Invalid patch point count 9; maximum is 8.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.pointCount = 9; }), 0); }},
        {"Invalid stored patch point count 7; maximum is 8.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.points.resize(7); }), 0); }},
        {"Invalid stored patch point count 9; maximum is 8.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.points.resize(9); }), 0); }},
        {"Active patch points must have unique ascending positions.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.points[1].position = 10; }), 0); }},
        {"patch point position value 200 is outside 0...127.",
         [&] { SysEx::patchAssignment(0, vor91, with([](PCMPatch& p) { p.points[2].position = 200; }), 0); }},
    });
}

TEST(PCM91SysExSingleEffectDump, FrameAndChecksum)
{
    // The frame is 5 header bytes, bank, program, 2336 nibbles (1168 effect bytes), checksum and
    // F7, together 2345 bytes.
    const Bytes dump = SysEx::singleEffectDump(PCMEffect::emptyRegister(), 0, vor91, 127, 127);
    ASSERT_EQ(dump.size(), 2345u);
    EXPECT_EQ(Bytes(dump.begin(), dump.begin() + 7), (Bytes{0xF0, 0x06, 0x11, 0x00, 0x02, 0x7F, 0x7F}));
    // The sum runs over the nibbles at 7 to 2342 and is kept modulo 128, so it fits a 7-bit data
    // byte. Bank and program at 5 and 6 are not covered by it.
    EXPECT_EQ(dump[2343], std::accumulate(dump.begin() + 7, dump.begin() + 2343, 0) % 128);
    EXPECT_EQ(dump[2344], 0xF7);
    EXPECT_EQ(SysEx::bytesFromNibbles(std::span(dump).subspan(7, 2336)),
              PCMEffectCodec::encode(PCMEffect::emptyRegister()));

    const auto decoded = SysEx::decode(dump);
    const auto* single = std::get_if<PCMSingleEffectDump>(&decoded);
    ASSERT_NE(single, nullptr);
    // Bank 127 together with program 127 stands for the edit buffer and not for a stored effect.
    EXPECT_TRUE(single->isCurrentEditBuffer());
    EXPECT_EQ(single->effect, PCMEffect::emptyRegister());

    const auto sample = SysEx::decode(SysEx::singleEffectDump(sampleEffect(), 9, PCMProductID::pcm90, 10, 3));
    EXPECT_EQ(sample, (PCM91Message{PCMSingleEffectDump{{PCMProductID::pcm90, 9, 0x02}, 10, 3, sampleEffect()}}));

    PCMEffect compressed = sampleEffect();
    // Bit 80 of the flags marks a compressed effect, which is refused when sending with the same
    // text as when decoding.
    compressed.flags |= 0x80;
    expectRefusals({
        {"bank value 128 is outside 0...127.", [] { SysEx::singleEffectDump(sampleEffect(), 0, vor91, 128, 0); }},
        {"program value 128 is outside 0...127.", [] { SysEx::singleEffectDump(sampleEffect(), 0, vor91, 0, 128); }},
        {"Compressed Lexicon effects cannot be decoded because the format is unpublished.",
         [&] { SysEx::singleEffectDump(compressed, 0, vor91, 0, 0); }},
    });
}

} // namespace
} // namespace ostrel
