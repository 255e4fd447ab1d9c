/*
 * Checks how parameter values, effects and preset documents convert between their in-memory form,
 * the message form and JSON. A tempo value has two encodings: the stored quantity is the numerator
 * times 32 plus the denominator, while a message carries the denominator in its high byte and the
 * numerator in its low byte. JSON holds the stored bytes plus a marker that separates them from an
 * older layout. The later tests build on this with whole effects, and with the document that wraps
 * an effect with dates and its source product.
 */
#include "protocol/PCM91PresetDocument.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMProductID.h"
#include "protocol/PCMSysExHeader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;

TEST(PCMParameterValue, TempoFractionsPackIntoTheStoredQuantity)
{
    struct Case {
        uint8_t numerator, denominator, low, high;
        uint16_t message;
    };
    // 3/16 is stored as 3 * 32 + 16 = 112 = 0x70, while its message is 0x1003, with 16 in the high
    // byte and 3 in the low. 255/31 fills all 13 bits, so both forms read 0x1FFF.
    const Case cases[] = {
        {3, 16, 0x70, 0x00, 0x1003},
        {255, 31, 0xFF, 0x1F, 0x1FFF},
        {1, 0, 0x20, 0x00, 0x0001},
        {32, 4, 0x04, 0x04, 0x0420}, // a numerator of 32 or more reaches the high byte
    };
    for (const auto& c : cases) {
        const auto value = PCMParameterValue::fromTempo(c.numerator, c.denominator);
        EXPECT_EQ(value, (PCMParameterValue{true, c.low, c.high})) << int(c.numerator) << "/" << int(c.denominator);
        EXPECT_EQ(value.messageValue(), c.message);
        EXPECT_EQ(value.numerator(), c.numerator);
        EXPECT_EQ(value.denominator(), c.denominator);
        EXPECT_EQ(PCMParameterValue::fromMessage(true, c.message), value);
    }
    // Only five bits of the denominator survive, from either direction.
    EXPECT_EQ(PCMParameterValue::fromMessage(true, 0xFF03), (PCMParameterValue{true, 0x7F, 0x00}));
    EXPECT_EQ(PCMParameterValue::fromTempo(1, 0x25).denominator(), 5);
}

TEST(PCMParameterValue, PlainAndTempoViewsOfOneQuantity)
{
    auto value = PCMParameterValue::fromTempo(3, 16);
    EXPECT_EQ(value.absoluteValue(), 112);
    // Setting a plain value also leaves tempo mode, and the message then carries the 16 bits
    // unsplit.
    value.setAbsoluteValue(0x1234);
    EXPECT_EQ(value, (PCMParameterValue{false, 0x34, 0x12}));
    EXPECT_EQ(value.messageValue(), 0x1234);
    EXPECT_EQ(PCMParameterValue::fromMessage(false, 0xBEEF), PCMParameterValue::fromAbsoluteValue(0xBEEF));

    // Setting one part keeps the other and the mode, and clears bits 13-15.
    PCMParameterValue raw{false, 0xFF, 0xFF};
    // The old low five bits hold denominator 31, so the result is 2 * 32 + 31 = 95 = 0x5F.
    raw.setNumerator(2);
    EXPECT_EQ(raw, (PCMParameterValue{false, 0x5F, 0x00}));
    raw = PCMParameterValue{true, 0xFF, 0xFF};
    // 0x23 is cut to 3 and the numerator 255 stays: 255 * 32 + 3 = 8163 = 0x1FE3.
    raw.setDenominator(0x23);
    EXPECT_EQ(raw, (PCMParameterValue{true, 0xE3, 0x1F}));
}

TEST(PCMParameterValue, JSONReadsTheOlderTempoFormOnlyWithoutTheMarker)
{
    struct Case {
        const char* text;
        PCMParameterValue expected;
    };
    // The older form keeps the numerator in lowByte and the denominator in highByte. It is assumed
    // only for a tempo value without the marker and with a large enough high byte: 16 counts as
    // older, 0 and 3 do not. With the marker, 4 and 4 stay stored bytes and mean 32/4; read as the
    // older form they would become 0x84 and 0x00. An unknown key neither fails nor acts as a
    // marker.
    const Case cases[] = {
        {R"({"tempoMode": true, "lowByte": 3, "highByte": 16})", PCMParameterValue::fromTempo(3, 16)},
        {R"({"tempoMode": true, "lowByte": 112, "highByte": 0})", {true, 112, 0}},
        {R"({"tempoMode": true, "lowByte": 5, "highByte": 3})", {true, 5, 3}},
        {R"({"tempoMode": false, "lowByte": 3, "highByte": 16})", {false, 3, 16}},
        {R"({"tempoMode": true, "lowByte": 4, "highByte": 4, "storedTempoForm": true})", {true, 4, 4}},
        {R"({"tempoMode": true, "lowByte": 3, "highByte": 16, "other": [1]})", PCMParameterValue::fromTempo(3, 16)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::parse(c.text).get<PCMParameterValue>(), c.expected) << c.text;
}

TEST(PCMParameterValue, EveryStoredTempoValueSurvivesJSON)
{
    // Numerators of 32 and more give a high byte of 4 or more, which the older-form rule would
    // misread without the marker.
    for (int numerator = 0; numerator < 256; ++numerator) {
        for (int denominator : {0, 1, 4, 16, 31}) {
            const auto value = PCMParameterValue::fromTempo(uint8_t(numerator), uint8_t(denominator));
            const json written = value;
            ASSERT_EQ(written.at("storedTempoForm"), true);
            ASSERT_EQ(json::parse(written.dump()).get<PCMParameterValue>(), value) << numerator << "/" << denominator;
        }
    }
    // A plain value with high byte 4 needs no marker, since the older-form rule applies only in
    // tempo mode.
    EXPECT_FALSE(json(PCMParameterValue::fromAbsoluteValue(0x400)).contains("storedTempoForm"));
}

TEST(PCMEffectJSON, RefusesWrongTypesAndWidths)
{
    // Each text has one fault. Numbers outside a byte are not clamped or wrapped, booleans and
    // numbers do not stand in for each other, and a missing key gets no default.
    const char* bad[] = {
        R"({"tempoMode": true, "lowByte": 256, "highByte": 0})",
        R"({"tempoMode": true, "lowByte": -1, "highByte": 0})",
        R"({"tempoMode": true, "lowByte": 1.5, "highByte": 0})",
        R"({"tempoMode": 1, "lowByte": 1, "highByte": 0})",
        R"({"tempoMode": true, "lowByte": true, "highByte": 0})",
        R"({"tempoMode": true, "lowByte": "1", "highByte": 0})",
        R"({"tempoMode": true, "lowByte": 1})",
        R"({"tempoMode": true, "lowByte": 1, "highByte": 0, "storedTempoForm": "yes"})",
        R"([true, 1, 0])",
    };
    for (const char* text : bad)
        EXPECT_THROW(json::parse(text).get<PCMParameterValue>(), json::exception) << text;

    const json point = {{"position", 3}, {"value", 65536}};
    EXPECT_THROW(point.get<PCMStoredPatchPoint>(), json::exception);
    // A float is accepted when it is a whole number, as 3.0 is, while 1.5 is refused above. 65535
    // is the largest value that passes.
    EXPECT_EQ((json{{"position", 3.0}, {"value", 65535}}.get<PCMStoredPatchPoint>()), (PCMStoredPatchPoint{3, 65535}));

    json effect = PCMEffect::emptyRegister();
    effect["keywordIndices"] = {1, 2, 300, 4};
    EXPECT_THROW(effect.get<PCMEffect>(), json::exception);
    // Starts again from a valid effect, or the previous fault would still cause the throw.
    effect = PCMEffect::emptyRegister();
    effect["adjust"].erase("midLabel");
    EXPECT_THROW(effect.get<PCMEffect>(), json::exception);
    effect = PCMEffect::emptyRegister();
    effect["name"] = 5;
    EXPECT_THROW(effect.get<PCMEffect>(), json::exception);
    effect = PCMEffect::emptyRegister();
    effect["patches"][3]["isConnected"] = "true";
    EXPECT_THROW(effect.get<PCMEffect>(), json::exception);
}

// Sets fields at both ends of the lists and picks values that JSON could lose. 200/3 is stored as
// 0x1903, whose high byte of 25 would be misread without the marker, and the quotes in the name
// lie outside ASCII.
PCMEffect sampleEffect()
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.algorithmID = 7;
    effect.editMatrixPosition = 0x3A;
    effect.flags = 0x41;
    effect.name = "Hall ‘Live’";
    effect.keywordIndices = {1, 2, 3, 4};
    effect.type2Parameters[31] = 0xFFFF;
    effect.type1Parameters[0] = PCMParameterValue::fromTempo(200, 3);
    effect.type1Parameters[85] = PCMParameterValue::fromAbsoluteValue(999);
    effect.patches[9].isConnected = true;
    effect.patches[9].pointCount = 2;
    effect.patches[9].points[0] = {10, 2000};
    effect.patches[9].points[1] = {127, 0};
    effect.customControls[2].name = "Depth";
    effect.adjust.lowRangeLabel = "dry";
    return effect;
}

TEST(PCMEffectJSON, RoundTripsWithEveryKeyOfTheRecords)
{
    const PCMEffect effect = sampleEffect();
    const json written = effect;
    for (const char* key :
         {"algorithmID", "editMatrixPosition", "flags", "name", "keywordIndices", "softRowAssignments",
          "type2Parameters", "type1Parameters", "patches", "customControls", "adjust"})
        EXPECT_TRUE(written.contains(key)) << key;
    // The bytes have to be written as a list of numbers, not as a string or binary value.
    EXPECT_TRUE(written["keywordIndices"].is_array());
    EXPECT_EQ(written["patches"][9]["points"][0], (json{{"position", 10}, {"value", 2000}}));
    EXPECT_EQ(written["customControls"][2].size(), 8u);
    EXPECT_EQ(json::parse(written.dump()).get<PCMEffect>(), effect);

    // The record does not enforce its shape; only the binary form does.
    PCMEffect odd = effect;
    // These shapes, such as one keyword in place of four, are refused by encode but pass through
    // JSON unchanged.
    odd.keywordIndices = {9};
    odd.patches.pop_back();
    odd.patches[0].points.resize(3);
    odd.customControls.clear();
    EXPECT_EQ(json::parse(json(odd).dump()).get<PCMEffect>(), odd);
}

TEST(PCMEffect, EmptyRegisterAndDerivedValues)
{
    const PCMEffect empty = PCMEffect::emptyRegister();
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.isCompressed());
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.keywordIndices, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(empty.softRowAssignments, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(empty.type2Parameters, std::vector<uint16_t>(32, 0));
    EXPECT_EQ(empty.type1Parameters, std::vector<PCMParameterValue>(86));
    ASSERT_EQ(empty.patches.size(), 10u);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(empty.patches[slot].id, slot);
        EXPECT_EQ(empty.patches[slot].points, std::vector<PCMStoredPatchPoint>(8));
    }
    ASSERT_EQ(empty.customControls.size(), 4u);
    for (int control = 0; control < 4; ++control)
        EXPECT_EQ(empty.customControls[control], PCMCustomControl{.id = control});
    // The adjust control takes the id after the four custom ones, which are 0 to 3. Members not
    // named in the initialiser keep their defaults.
    EXPECT_EQ(empty.adjust, PCMCustomControl{.id = 4});

    PCMEffect effect;
    // The high nibble of 0x3A is the column, 3, and the low nibble is the row, 10.
    effect.editMatrixPosition = 0x3A;
    // 0x81 sets bits 0 and 7, and bit 7 is the compression flag. An empty register has flags of 0
    // and is neither valid nor compressed.
    effect.flags = 0x81;
    EXPECT_EQ(effect.editColumn(), 3);
    EXPECT_EQ(effect.editRow(), 10);
    EXPECT_TRUE(effect.isValid());
    EXPECT_TRUE(effect.isCompressed());
}

TEST(PCMEnumerations, RawValuesAndJSON)
{
    EXPECT_EQ(pcmProductIDFromRaw(0x08), PCMProductID::pcm90);
    EXPECT_EQ(pcmProductIDFromRaw(0x11), PCMProductID::pcm91);
    // An unknown number gives nullopt here, whereas reading one from JSON throws.
    EXPECT_EQ(pcmProductIDFromRaw(0x10), std::nullopt);
    EXPECT_EQ(json(PCMProductID::pcm91), json(17));
    EXPECT_EQ(json(8).get<PCMProductID>(), PCMProductID::pcm90);
    EXPECT_THROW(json(9).get<PCMProductID>(), json::exception);
    EXPECT_THROW(json("pcm91").get<PCMProductID>(), json::exception);

    EXPECT_EQ(json(PCMParameterType::nonPatchable), json(2));
    EXPECT_EQ(json(1).get<PCMParameterType>(), PCMParameterType::patchable);
    EXPECT_THROW(json(3).get<PCMParameterType>(), json::exception);

    const PCMSysExHeader header{PCMProductID::pcm90, 127, 0x7C};
    EXPECT_EQ(json(header), (json{{"product", 8}, {"deviceID", 127}, {"messageID", 0x7C}}));
    EXPECT_EQ(json(header).get<PCMSysExHeader>(), header);
    EXPECT_THROW((json{{"product", 17}, {"deviceID", 256}, {"messageID", 0}}.get<PCMSysExHeader>()), json::exception);
}

TEST(PCM91PresetDocument, JSONRoundTripAndProductCheck)
{
    PCM91PresetDocument document;
    document.schemaVersion = 1;
    document.createdAt = *parseISO8601("2026-03-07T18:04:55Z");
    document.modifiedAt = *parseISO8601("2026-03-08T09:00:00Z");
    document.sourceProduct = PCMProductID::pcm90;
    document.effect = sampleEffect();

    // Dates are written as UTC text and the product as its raw number, 8 for pcm90 and 17 for
    // pcm91.
    json written = document;
    EXPECT_EQ(written["createdAt"], "2026-03-07T18:04:55Z");
    EXPECT_EQ(written["sourceProduct"], 8);
    EXPECT_EQ(json::parse(written.dump()).get<PCM91PresetDocument>(), document);

    written["sourceProduct"] = 17;
    EXPECT_EQ(written.get<PCM91PresetDocument>().sourceProduct, PCMProductID::pcm91);
    written["sourceProduct"] = 9;
    EXPECT_THROW(written.get<PCM91PresetDocument>(), json::exception);
    // Restores a valid product so that only the bad date can cause the next throw.
    written["sourceProduct"] = 17;
    written["createdAt"] = "yesterday";
    EXPECT_THROW(written.get<PCM91PresetDocument>(), json::exception);
}

} // namespace
} // namespace ostrel
