/*
 * Checks the codec between a PCMEffect and its 1168-byte block in both directions. The tests
 * encode the shared sample effect or an empty register, then compare bytes at fixed offsets, or
 * alter the block or the effect and expect a given error. Numbers in the block are stored low byte
 * first. Where an input has two faults, the expected error pins which check runs first, so
 * reordering the checks in the codec shows up here.
 */
#include "ProtocolTestSupport.h"

#include "protocol/PCMEffectCodec.h"
#include "protocol/PCMProtocolError.h"

#include <random>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::Bytes;
using testing::errorOf;
using testing::LogCapture;
using testing::sampleEffect;

// Ten patch records start here, right after the 86 Type 1 parameters of three bytes each: 95 + 86
// * 3 = 353.
constexpr size_t patchesAt = 353;
constexpr size_t patchSize = 31;
// The controls follow the patches directly, 353 + 10 * 31 = 663, so a change to patchSize has to
// move this offset too.
constexpr size_t controlsAt = 663;
// One byte, a 20-character name and five 16-character labels make 101. Five such records end at
// 663 + 505 = 1168, the end of the block.
constexpr size_t controlSize = 101;

TEST(PCMEffectCodec, BlockLayout)
{
    const Bytes block = PCMEffectCodec::encode(sampleEffect());
    ASSERT_EQ(block.size(), 1168u);
    // The first two bytes are the block's own byte count: 0x0490 = 1168.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes{0x90, 0x04, 0x12, 0x3A, 0x41}));
    EXPECT_EQ(std::string(block.begin() + 5, block.begin() + 17), "Deep Plate  ");
    EXPECT_EQ(Bytes(block.begin() + 17, block.begin() + 21), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(block[21 + 3], 0xE0);
    EXPECT_EQ(block[31 + 2], 0x08); // Type 2 value 1 = 0x0108, low byte first
    EXPECT_EQ(block[31 + 3], 0x01);
    EXPECT_EQ(Bytes(block.begin() + 95, block.begin() + 98), (Bytes{1, 0x00, 0x00}));  // tempo 0/0
    EXPECT_EQ(Bytes(block.begin() + 98, block.begin() + 101), (Bytes{0, 0xBC, 0x02})); // 700
    // Patch 4 starts at 353 + 4 * 31 = 477. Its byte 6 holds the point count, 3. From byte 7 each
    // point is a position and a two-byte value, so 64, 0x00, 0x02 is position 64 with value 512.
    const auto patch = block.begin() + std::ptrdiff_t(patchesAt + 4 * patchSize);
    EXPECT_EQ(Bytes(patch, patch + 13), (Bytes{1, 1, 0x21, 3, 0x02, 0x01, 3, 0, 10, 0, 64, 0x00, 0x02}));
    // The eighth point starts at 7 + 7 * 3 = 28. It is written although only three points are
    // active, so inactive points survive a round trip.
    EXPECT_EQ(Bytes(patch + 28, patch + 31), (Bytes{200, 0xFF, 0xFF}));
    const auto control = block.begin() + std::ptrdiff_t(controlsAt + controlSize);
    EXPECT_EQ(control[0], 99);
    EXPECT_EQ(std::string(control + 1, control + 21), "Decay Amount        ");
    EXPECT_EQ(std::string(control + 21, control + 37), "Long            ");
    EXPECT_EQ(std::string(control + 85, control + 101), "0.1s            ");
    EXPECT_EQ(block[1067], 127);
    EXPECT_EQ(std::string(block.begin() + 1068, block.begin() + 1071), "Mix");
}

TEST(PCMEffectCodec, RoundTripsBlocksAndEffects)
{
    const PCMEffect effect = sampleEffect();
    EXPECT_EQ(PCMEffectCodec::decode(PCMEffectCodec::encode(effect)), effect);

    // Any block whose fields are in range comes back byte for byte.
    std::mt19937 random(91);
    for (int round = 0; round < 20; ++round) {
        Bytes block = PCMEffectCodec::encode(effect);
        // Bytes 0 and 1 keep the valid byte count; a random one could be refused or mean an empty
        // register.
        for (size_t i = 2; i < block.size(); ++i)
            block[i] = uint8_t(random());
        // Keeps the byte below 0x7F, which decode reports as an unavailable algorithm.
        block[2] &= 0x3F;
        // Clears bit 7, the compression flag, because decode refuses compressed blocks.
        block[4] &= 0x7F;
        // Fills a text field with bytes from 0x20 to 0x7F. Decode turns other bytes into question
        // marks, and the block would then not come back unchanged. Trailing spaces may occur:
        // decode trims them and encode pads them again.
        auto text = [&](size_t at, size_t width) {
            for (size_t i = at; i < at + width; ++i)
                block[i] = uint8_t(0x20 + random() % 0x60);
        };
        text(5, 12);
        for (size_t i = 95; i < 353; i += 3)
            block[i] &= 1;
        for (size_t p = 0; p < 10; ++p) {
            const size_t at = patchesAt + p * patchSize;
            block[at] &= 1;
            block[at + 1] &= 1;
            block[at + 6] %= 9;
            // Point k falls between 30k and 30k + 29, so the ranges never overlap, and the last
            // one, 210 to 239, still fits a byte.
            for (size_t k = 0; k < 8; ++k) // rising positions keep a connected patch valid
                block[at + 7 + 3 * k] = uint8_t(k * 30 + random() % 30);
        }
        for (size_t c = 0; c < 5; ++c) {
            const size_t at = controlsAt + c * controlSize;
            text(at + 1, 100);
        }
        ASSERT_EQ(PCMEffectCodec::encode(PCMEffectCodec::decode(block)), block) << "round " << round;
    }
}

TEST(PCMEffectCodec, EmptyRegister)
{
    Bytes block(1168, 0x5A); // only the byte count matters
    block[0] = 0;
    block[1] = 0;
    EXPECT_EQ(PCMEffectCodec::decode(block), PCMEffect::emptyRegister());

    // Encoding an empty register does not write a zero count. It writes the full 1168 with zero
    // fields and blank text, and decode turns that form back into the same effect.
    const Bytes encoded = PCMEffectCodec::encode(PCMEffect::emptyRegister());
    ASSERT_EQ(encoded.size(), 1168u);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 5), (Bytes{0x90, 0x04, 0, 0, 0}));
    EXPECT_EQ(std::string(encoded.begin() + 5, encoded.begin() + 17), std::string(12, ' '));
    EXPECT_EQ(Bytes(encoded.begin() + patchesAt, encoded.begin() + controlsAt), Bytes(controlsAt - patchesAt, 0));
    EXPECT_EQ(PCMEffectCodec::decode(encoded), PCMEffect::emptyRegister());
}

TEST(PCMEffectCodec, DecodeFailuresInOrder)
{
    const Bytes good = PCMEffectCodec::encode(sampleEffect());
    // Changes a copy of the good block, so each case carries only the faults it lists.
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        Bytes block = good;
        for (auto [at, value] : changes)
            block[at] = value;
        return block;
    };
    const size_t patch4 = patchesAt + 4 * patchSize;
    struct Case {
        const char* what;
        Bytes block;
        PCMProtocolError error;
    };
    // The all-zero inputs have a zero byte count, which would otherwise mean an empty register, so
    // the length has to be checked first. Changing byte 0 to 0x8F gives 0x048F = 1167. Writing 0
    // at patch4 + 10 makes the second position equal to the first, which is 0.
    const Case cases[] = {
        {"short input", Bytes(1167, 0), PCMProtocolError::invalidLength(1168, 1167)},
        {"long input", Bytes(1169, 0), PCMProtocolError::invalidLength(1168, 1169)},
        {"byte count 1167", with({{0, 0x8F}}), PCMProtocolError::invalidByteCount(1167)},
        {"unavailable algorithm first", with({{2, 0x7F}, {3, 0x25}, {4, 0x80}}),
         PCMProtocolError::algorithmUnavailable(0x25)},
        {"compressed", with({{4, 0x81}}), PCMProtocolError::compressedEffectUnsupported()},
        {"tempo flag", with({{95, 2}}), PCMProtocolError::invalidBoolean("tempo", 2)},
        {"patch connected flag", with({{patch4, 2}, {patch4 + 1, 3}}),
         PCMProtocolError::invalidBoolean("patch valid", 2)},
        {"patch tempo flag", with({{patch4 + 1, 3}}), PCMProtocolError::invalidBoolean("patch tempo", 3)},
        {"point count", with({{patch4 + 6, 9}}), PCMProtocolError::invalidCount("patch point", 8, 9)},
        {"repeated position", with({{patch4 + 10, 0}}), PCMProtocolError::invalidPatchPoints()},
        {"first bad patch wins", with({{patchesAt + patchSize, 5}, {patch4 + 10, 0}}),
         PCMProtocolError::invalidBoolean("patch valid", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { PCMEffectCodec::decode(c.block); }), c.error) << c.what;
}

TEST(PCMEffectCodec, PatchPointOrderIsCheckedOnlyWhereItMatters)
{
    PCMEffect effect = sampleEffect();
    auto& patch = effect.patches[2];
    patch.isConnected = true;
    patch.pointCount = 3;
    patch.points = {{10, 0}, {10, 0}, {40, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(errorOf([&] { PCMEffectCodec::encode(effect); }), PCMProtocolError::invalidPatchPoints());

    // The same points are written straight into the block, because encode refuses to produce them.
    // The positions lie at 7, 10 and 13 within the record.
    Bytes block = PCMEffectCodec::encode(sampleEffect());
    const size_t at = patchesAt + 2 * patchSize;
    block[at] = 1;
    block[at + 6] = 3;
    block[at + 7] = 10;
    block[at + 10] = 10;
    block[at + 13] = 40;
    EXPECT_EQ(errorOf([&] { PCMEffectCodec::decode(block); }), PCMProtocolError::invalidPatchPoints());
    block[at] = 0; // not connected
    EXPECT_NO_THROW(PCMEffectCodec::decode(block));
    block[at] = 1;
    block[at + 6] = 1; // one active point; the rest are never compared
    EXPECT_NO_THROW(PCMEffectCodec::decode(block));

    // The reference still points into effect, so this disconnects the patch that encode refused
    // above; its repeated position no longer matters.
    patch.isConnected = false;
    EXPECT_NO_THROW(PCMEffectCodec::encode(effect));
}

TEST(PCMEffectCodec, EncodeFailures)
{
    struct Case {
        const char* what;
        void (*change)(PCMEffect&);
        PCMProtocolError error;
    };
    // The list sizes are exact, not just upper limits: three keywords fail as eleven soft rows do.
    // Plain ASCII text that is too long is refused instead of being cut.
    const Case cases[] = {
        {"compressed", [](PCMEffect& e) { e.flags = 0x80; }, PCMProtocolError::compressedEffectUnsupported()},
        {"keywords before any text",
         [](PCMEffect& e) {
             e.keywordIndices.pop_back();
             e.name = std::string(30, 'x');
         },
         PCMProtocolError::invalidCount("keyword", 4, 3)},
        {"soft row", [](PCMEffect& e) { e.softRowAssignments.push_back(0); },
         PCMProtocolError::invalidCount("soft row", 10, 11)},
        {"type 2", [](PCMEffect& e) { e.type2Parameters.clear(); },
         PCMProtocolError::invalidCount("Type 2 parameter", 32, 0)},
        {"type 1", [](PCMEffect& e) { e.type1Parameters.pop_back(); },
         PCMProtocolError::invalidCount("Type 1 parameter", 86, 85)},
        {"patches", [](PCMEffect& e) { e.patches.pop_back(); }, PCMProtocolError::invalidCount("patch", 10, 9)},
        {"controls", [](PCMEffect& e) { e.customControls.pop_back(); },
         PCMProtocolError::invalidCount("custom control", 4, 3)},
        {"point count", [](PCMEffect& e) { e.patches[1].pointCount = 9; },
         PCMProtocolError::invalidCount("patch point", 8, 9)},
        {"stored points", [](PCMEffect& e) { e.patches[1].points.resize(7); },
         PCMProtocolError::invalidCount("stored patch point", 8, 7)},
        {"plain name too long", [](PCMEffect& e) { e.name = "Thirteen char"; }, PCMProtocolError::stringTooLong(12)},
        {"plain control name too long", [](PCMEffect& e) { e.adjust.name = std::string(21, 'n'); },
         PCMProtocolError::stringTooLong(20)},
        {"plain label too long", [](PCMEffect& e) { e.customControls[3].lowRangeLabel = std::string(17, 'l'); },
         PCMProtocolError::stringTooLong(16)},
    };
    for (const auto& c : cases) {
        PCMEffect effect = sampleEffect();
        c.change(effect);
        EXPECT_EQ(errorOf([&] { PCMEffectCodec::encode(effect); }), c.error) << c.what;
    }
}

TEST(PCMEffectCodec, TextsOutsideLexiconASCII)
{
    PCMEffect effect = sampleEffect();
    effect.name = "R\u00e9sonance Hall"; // 14 characters, one accented: sanitised to the field
    effect.customControls[0].highLabel = "\u2018Wet\u2019";
    const Bytes block = PCMEffectCodec::encode(effect);
    EXPECT_EQ(std::string(block.begin() + 5, block.begin() + 17), "Resonance Ha");
    EXPECT_EQ(std::string(block.begin() + controlsAt + 21, block.begin() + controlsAt + 37), "'Wet'           ");

    Bytes damaged = block;
    // Bytes 7 and 16 are characters 2 and 11 of the name, which starts at 5. The log counts from
    // the start of the field and puts both bytes on one line.
    damaged[7] = 0x07;
    damaged[16] = 0xC0;
    LogCapture log("LexiconASCII");
    EXPECT_EQ(PCMEffectCodec::decode(damaged).name, "Re?onance H?");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "Replaced invalid Lexicon ASCII byte(s): 07@2, C0@11");
}

} // namespace
} // namespace ostrel
