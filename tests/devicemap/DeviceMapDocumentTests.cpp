/*
 * Checks how the bytes of a device map become a DeviceMapDocument and how that turns back into
 * JSON, and how the small types inside it answer for flags, soft rows and parameters. The decoding
 * tests share one cached JSON document: a test copies it, edits the copy, dumps it to text and
 * decodes the text. decodeFailure() turns a refusal into its message, so a whole table of edits
 * can run in one loop. The last three tests build their values directly in memory and need no
 * JSON.
 */
#include "devicemap/DeviceMapDecodingError.h"
#include "devicemap/DeviceMapDocument.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <functional>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Json = nlohmann::json;
using testsupport::SyntheticDeviceMap;

// Built on the first call and kept until the program ends, so callers may hold the reference.
// Several tests share it, so it is const and has to be copied before an edit.
const Json& baseDocument()
{
    static const Json document = [] {
        SyntheticDeviceMap map;
        map.addTempoValueText();
        map.addDisplayDependencies();
        map.addDisplayFormulas();
        map.addIndependentDisplays();
        // Encoding comes before the edit buffers are added, so these bytes hold just the four
        // layers added above. The buffers layer is then set as JSON, where its list can be cut.
        Json json = Json::parse(map.encode().bytes);
        // One edit buffer is enough to read the layer's form.
        map.addFactoryEditBuffers();
        json["factoryEditBuffers"] = *map.document.factoryEditBuffers;
        auto& buffers = json["factoryEditBuffers"]["presets"];
        // Keeps the first preset and drops the rest. The short list still decodes, because list
        // lengths are not judged here but in DeviceMap::validateFactoryEditBuffers().
        buffers.erase(buffers.begin() + 1, buffers.end());
        return json;
    }();
    return document;
}

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Gives no value when the text decodes, otherwise the error's message. Only DeviceMapDecodingError
// is caught, so an exception of another type, such as one from the JSON library, would escape and
// fail the test.
std::optional<std::string> decodeFailure(const std::string& text)
{
    try {
        DeviceMapDocument::decode(bytesOf(text));
        return std::nullopt;
    } catch (const DeviceMapDecodingError& error) {
        return std::string(error.what());
    }
}

// Each case makes one edit to a valid document and says whether the result may still decode.
// Unlisted keys are ignored, but a listed key must have the right type and range.
TEST(DeviceMapDocument, ReadsStrictlyAndIgnoresWhatItDoesNotList)
{
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        bool decodes;
    };
    // The number cases sit on both sides of a limit: 65535 fits 16 bits and 65536 does not, 255
    // fits 8 bits and 256 does not. 18446744073709551615 is 2^64 - 1, above the largest signed
    // 64-bit value. Enumeration strings must match exactly, including case and hyphens.
    const Case cases[] = {
        {"unlisted root keys",
         [](Json& j) {
             // The content here is no valid preset data, yet the document decodes: this layer is
             // not part of DeviceMapDocument and is read separately through
             // DeviceMap::factoryPresetData().
             j["factoryPresetData"] = {{"x", 1}};
             j["other"] = "kept";
         },
         true},
        {"unlisted key in a parameter", [](Json& j) { j["algorithms"][0]["parameters"][0]["colour"] = "red"; }, true},
        {"unlisted key in a preset", [](Json& j) { j["presets"][0]["colour"] = 3; }, true},
        {"maximum 65535", [](Json& j) { j["algorithms"][0]["parameters"][0]["maximum"] = 65535; }, true},
        {"maximum 65536", [](Json& j) { j["algorithms"][0]["parameters"][0]["maximum"] = 65536; }, false},
        {"maximum as a fraction", [](Json& j) { j["algorithms"][0]["parameters"][0]["maximum"] = 5.5; }, false},
        {"maximum as text", [](Json& j) { j["algorithms"][0]["parameters"][0]["maximum"] = "5"; }, false},
        {"type 255", [](Json& j) { j["algorithms"][0]["parameters"][0]["type"] = 255; }, true},
        {"type 256", [](Json& j) { j["algorithms"][0]["parameters"][0]["type"] = 256; }, false},
        {"bank -1", [](Json& j) { j["presets"][0]["bank"] = -1; }, false},
        {"count beyond 64 bits", [](Json& j) { j["counts"]["presets"] = 18446744073709551615ULL; }, false},
        {"boolean written as a number", [](Json& j) { j["valueText"]["tables"][0]["allTextsIdentical"] = 1; }, false},
        {"required key null", [](Json& j) { j["algorithms"][0]["name"] = nullptr; }, false},
        {"required key missing", [](Json& j) { j["provenance"].erase("generatedAt"); }, false},
        {"optional keys null",
         [](Json& j) {
             // For an optional key null means the same as a missing key, while null in a required
             // key such as an algorithm's name is refused.
             j["valueText"]["tables"][0]["constantForFactoryPresets"] = nullptr;
             j["valueText"]["tables"][0]["note"] = nullptr;
             j["provenance"]["phaseGDisplaySettleSeconds"] = nullptr;
             j["presets"][0]["softRows"][0]["row"] = nullptr;
             j["algorithms"][0]["parameters"][0]["valueTextCombinationID"] = nullptr;
         },
         true},
        {"optional key of the wrong type", [](Json& j) { j["valueText"]["tables"][0]["note"] = 7; }, false},
        {"every layer absent",
         [](Json& j) {
             for (auto key : {"tempoValueText", "factoryEditBuffers", "displayDependencies", "displayFormulas",
                              "independentDisplays"})
                 j.erase(key);
         },
         true},
        {"every layer null",
         [](Json& j) {
             for (auto key : {"tempoValueText", "factoryEditBuffers", "displayDependencies", "displayFormulas",
                              "independentDisplays"})
                 j[key] = nullptr;
         },
         true},
        {"layer that is a string", [](Json& j) { j["tempoValueText"] = "tempo"; }, false},
        {"layer missing a required key", [](Json& j) { j["tempoValueText"].erase("tables"); }, false},
        {"unknown formula rule", [](Json& j) { j["displayFormulas"]["parameters"][0]["rule"] = "master_level"; },
         false},
        {"evidence in capitals", [](Json& j) { j["valueText"]["tables"][0]["evidence"] = "Measured"; }, false},
        {"underscore for a hyphen", [](Json& j) { j["valueText"]["tables"][0]["evidence"] = "dedup_verified"; }, false},
        {"state in capitals", [](Json& j) { j["presets"][0]["softRows"][0]["state"] = "PARAMETER"; }, false},
        {"display class with a blank",
         [](Json& j) { j["algorithms"][0]["parameters"][0]["displayClass"] = "in dependent"; }, false},
        {"root that is an array", [](Json& j) { j = Json::array({j}); }, false},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one edit from reaching the next.
        Json json = baseDocument();
        c.edit(json);
        EXPECT_EQ(!decodeFailure(json.dump()).has_value(), c.decodes) << c.what;
    }
    // Cut-off text, empty text and a number that overflows a double make the JSON library throw,
    // in more than one exception type. All of them have to arrive as DeviceMapDecodingError.
    EXPECT_TRUE(decodeFailure("{\"schemaVersion\": 1,").has_value());
    EXPECT_TRUE(decodeFailure("").has_value());
    EXPECT_TRUE(decodeFailure("{\"schemaVersion\": 1e999}").has_value()); // too large for any number
}

TEST(DeviceMapDocument, EveryEnumerationStringDecodes)
{
    Json json = baseDocument();
    auto& rows = json["presets"][0]["softRows"];
    // Assigning through the reference replaces the rows inside json. The new rows carry just slot
    // and state, so the other keys of a soft row have to be optional.
    rows = Json::array();
    for (auto state : {"parameter", "custom-control", "empty", "unresolved"})
        rows.push_back({{"slot", 0}, {"state", state}});
    auto& tables = json["valueText"]["tables"];
    const char* evidence[] = {"measured", "dedup-verified", "sample-screened", "unverified"};
    // Needs at least four tables in the synthetic map. With fewer, operator[] would grow the array
    // by entries that hold nothing but the evidence key.
    for (int i = 0; i < 4; ++i)
        tables[size_t(i)]["evidence"] = evidence[i];
    json["algorithms"][0]["parameters"][0]["displayClass"] = "dependent";
    json["algorithms"][0]["parameters"][1]["displayClass"] = "independent";

    // Called without decodeFailure(), so a refused string throws and fails the test. That covers
    // the strings which no expectation below compares.
    const auto document = DeviceMapDocument::decode(bytesOf(json.dump()));
    const auto& decodedRows = document.presets[0].softRows;
    ASSERT_EQ(decodedRows.size(), 4u);
    EXPECT_EQ(decodedRows[1].state, DeviceMapSoftRowState::customControl);
    EXPECT_EQ(decodedRows[3].state, DeviceMapSoftRowState::unresolved);
    EXPECT_EQ(document.valueText.tables[1].evidence, DeviceMapEvidence::dedupVerified);
    EXPECT_EQ(document.valueText.tables[2].evidence, DeviceMapEvidence::sampleScreened);
    EXPECT_EQ(document.algorithms[0].parameters[0].displayClass, DeviceMapDisplayClass::dependent);
}

// The message must let a reader find the bad value in a large map: it holds the path from the root
// "$", with indices counted from 0, and the value itself.
TEST(DeviceMapDocument, FailureNamesThePathOfTheValue)
{
    Json json = baseDocument();
    json["algorithms"][3]["parameters"][2]["maximum"] = 65536;
    const auto failure = decodeFailure(json.dump());
    ASSERT_TRUE(failure);
    // Searches for a part of the message, so the wording around the path can change freely.
    EXPECT_NE(failure->find("$.algorithms[3].parameters[2].maximum"), std::string::npos) << *failure;
    EXPECT_NE(failure->find("65536"), std::string::npos) << *failure;
}

// Covers both ways to leave a value out, a removed key and a null, for a field inside a table and
// for a whole layer.
TEST(DeviceMapDocument, AbsentAndNullOptionalsReadAsNoValue)
{
    Json json = baseDocument();
    json["valueText"]["tables"][0].erase("constantForFactoryPresets");
    json["valueText"]["tables"][1]["constantForFactoryPresets"] = nullptr;
    json["tempoValueText"] = nullptr;
    json.erase("displayFormulas");
    const auto document = DeviceMapDocument::decode(bytesOf(json.dump()));
    EXPECT_FALSE(document.valueText.tables[0].constantForFactoryPresets);
    EXPECT_FALSE(document.valueText.tables[1].constantForFactoryPresets);
    EXPECT_FALSE(document.tempoValueText);
    EXPECT_FALSE(document.displayFormulas);
    // The untouched layer is the counter-check: dropping its neighbours must not drop it.
    EXPECT_TRUE(document.displayDependencies);
}

// Compares two decoded documents rather than two texts, since unlisted keys and nulls in the input
// need not come back in the output.
TEST(DeviceMapDocument, WritesBackWhatItRead)
{
    const auto document = DeviceMapDocument::decode(bytesOf(baseDocument().dump()));
    const auto again = DeviceMapDocument::decode(bytesOf(Json(document).dump()));
    EXPECT_EQ(again, document);
    // Depends on the second soft row of the synthetic preset having no row value. Written as null
    // it would still decode, so the comparison above could not notice it.
    EXPECT_FALSE(Json(document.presets[0].softRows[1]).contains("row")); // absent optionals are left out
}

TEST(DeviceMapParameter, FlagsAndNames)
{
    struct Case {
        uint8_t flags;
        uint16_t maximum;
        const char* group;
        const char* name;
        bool inactive, tempoCapable, unknown;
    };
    const Case cases[] = {
        {0x09, 5, "Delay", "Time", true, true, false},
        {0x00, 0, "Delay", "Time", true, false, false},
        {0x01, 0, "Delay", "Time", true, true, false},
        {0x00, 5, "?", "?", false, false, true},
        {0x00, 5, "?", "Time", false, false, false},
        {0x00, 5, " ?", "?", false, false, false},
        {0x00, 5, "?", "??", false, false, false},
        {0xF6, 5, "Delay", "Time", false, false, false}, // only bits 0 and 3 mean anything
    };
    for (const auto& c : cases) {
        DeviceMapParameter p;
        p.flags = c.flags;
        p.maximum = c.maximum;
        p.group = c.group;
        p.name = c.name;
        EXPECT_EQ(p.isInactive(), c.inactive) << int(c.flags) << " " << c.maximum;
        EXPECT_EQ(p.isTempoCapable(), c.tempoCapable) << int(c.flags);
        EXPECT_EQ(p.isUnknown(), c.unknown) << c.group << "/" << c.name;
    }
    DeviceMapParameter p;
    // The field keeps the raw byte, and 255 is a value that decoding accepts. parameterType()
    // therefore has to answer with no value when no enumerator matches.
    p.type = 255;
    EXPECT_FALSE(p.parameterType());
    p.type = 2;
    EXPECT_EQ(p.parameterType(), PCMParameterType::nonPatchable);
}

TEST(DeviceMapPreset, VisibleSoftRowsDropEmptyAndOrderBySlotKeepingFileOrder)
{
    const auto row = [](uint8_t slot, DeviceMapSoftRowState state, const char* label) {
        DeviceMapSoftRow r;
        r.slot = slot;
        r.state = state;
        r.label = label;
        return r;
    };
    using enum DeviceMapSoftRowState;
    DeviceMapPreset preset;
    // Row b is empty and drops out. The rest sort by slot to d (0), c (2), e (2), a (3). Rows c
    // and e share slot 2 and keep their order in the list, which takes a stable sort. Unresolved
    // rows stay visible.
    preset.softRows = {row(3, parameter, "a"), row(1, empty, "b"), row(2, parameter, "c"), row(0, unresolved, "d"),
                       row(2, customControl, "e")};
    std::vector<std::string> labels;
    for (const auto& r : preset.visibleSoftRows())
        labels.push_back(*r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"d", "c", "e", "a"}));

    preset.softRows = {row(0, empty, "x")};
    EXPECT_TRUE(preset.visibleSoftRows().empty());
}

// Both parameters have type 1 and offset 5, so the order in the list decides and "first" wins.
// Type and offset must both match; otherwise the look-up gives nothing.
TEST(DeviceMapAlgorithm, ParameterLookupTakesTheFirstMatchOfTheExactClass)
{
    DeviceMapAlgorithm algorithm;
    DeviceMapParameter first;
    first.type = 1;
    first.offset = 5;
    first.name = "first";
    auto second = first;
    second.name = "second";
    algorithm.parameters = {first, second};
    EXPECT_EQ(algorithm.parameter(PCMParameterType::patchable, 5)->name, "first");
    EXPECT_FALSE(algorithm.parameter(PCMParameterType::nonPatchable, 5));
    EXPECT_FALSE(algorithm.parameter(PCMParameterType::patchable, 6));
}

} // namespace
} // namespace ostrel
