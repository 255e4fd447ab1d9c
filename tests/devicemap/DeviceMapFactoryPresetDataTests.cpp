/*
 * Checks the factory preset data, a layer that the map reads from its file on request and not as
 * part of the decoded document. The tests edit the layer as JSON, load the map from a scratch
 * folder and ask factoryPresetData() for the result. The outcome of the first request stays with
 * the map, whether it succeeded or failed. One bad value in one preset makes the whole layer
 * unavailable.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Json = nlohmann::json;
using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;
using testsupport::writeTextFile;

SyntheticDeviceMap withPresetData()
{
    SyntheticDeviceMap synthetic;
    synthetic.addFactoryPresetData();
    return synthetic;
}

TEST(DeviceMapFactoryPresetData, ReadOnRequestAndKept)
{
    ScratchFolder folder;
    const auto synthetic = withPresetData();
    const auto map = synthetic.load(folder.path());
    const auto data = map->factoryPresetData();
    ASSERT_TRUE(data);
    // Stops the test here on a wrong size, as the lines below index record 107.
    ASSERT_EQ(data->presets.size(), 450u);
    EXPECT_EQ(data->presets[107], SyntheticDeviceMap::factoryPresetRecord(synthetic.document.presets[107]));
    EXPECT_EQ(data->presets[107].adjust.definition.name, "Adjust");
    EXPECT_EQ(data->provenance.builderVersion, "synthetic-builder 1");
    EXPECT_EQ(map->factoryPresetData(), data);
}

// Availability depends on a list of exactly 450 presets and on strictly read fields. The layer's
// own count, schema version and anchor do not decide it.
TEST(DeviceMapFactoryPresetData, WhatTheLayerMustHold)
{
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        bool available;
    };
    // The return type Json& is needed: without it the lambda would return a copy, and the edits
    // would never reach the layer.
    const auto preset = [](Json& layer, size_t i) -> Json& { return layer["presets"][i]; };
    // The edited presets lie at different places, up to the last one at index 449, so reading has
    // to check the whole list and not just its start.
    const Case cases[] = {
        {"449 presets", [](Json& l) { l["presets"].erase(l["presets"].end() - 1); }, false},
        {"451 presets", [](Json& l) { l["presets"].push_back(l["presets"][0]); }, false},
        {"counts say 0 presets", [](Json& l) { l["counts"]["presets"] = 0; }, true},
        {"schema version 2", [](Json& l) { l["schemaVersion"] = 2; }, true},
        {"another anchor", [](Json& l) { l["ancestorDeviceMapSHA256"] = std::string(64, 'e'); }, true},
        {"evidence in another case", [&](Json& l) { preset(l, 300)["adjust"]["evidence"] = "Single-pass"; }, false},
        {"unknown anomaly", [&](Json& l) { preset(l, 12)["activeParameters"][0]["rawStored"]["anomalies"] = {"odd"}; },
         false},
        {"low byte 256", [&](Json& l) { preset(l, 449)["activeParameters"][0]["rawStored"]["lowByte"] = 256; }, false},
        {"control definition without a label", [&](Json& l) { preset(l, 4)["adjust"]["definition"].erase("midLabel"); },
         false},
        {"control definition with a null name",
         [&](Json& l) { preset(l, 4)["adjust"]["definition"]["name"] = nullptr; }, false},
        {"unlisted keys anywhere", [&](Json& l) { l["x"] = 1, preset(l, 0)["y"] = 2, preset(l, 0)["adjust"]["z"] = 3; },
         true},
        {"null layer", [](Json& l) { l = nullptr; }, false},
        {"layer that is an array", [](Json& l) { l = Json::array(); }, false},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        auto synthetic = withPresetData();
        // Editing JSON rather than structs allows values the structs could not hold, such as a low
        // byte of 256 or a null name.
        c.edit(*synthetic.factoryPresetData);
        EXPECT_EQ(synthetic.load(folder.path())->factoryPresetData().has_value(), c.available) << c.what;
    }
    ScratchFolder folder;
    EXPECT_FALSE(SyntheticDeviceMap().load(folder.path())->factoryPresetData()); // no such key
}

TEST(DeviceMapFactoryPresetData, OptionalValues)
{
    ScratchFolder folder;
    auto synthetic = withPresetData();
    // A reference into the synthetic layer, so the edits are in place when load() writes the map.
    auto& parameter = (*synthetic.factoryPresetData)["presets"][0]["activeParameters"][0];
    parameter["displayText"] = "";
    parameter["displayEvidence"] = nullptr;
    parameter.erase("displayTextHex");
    const auto data = synthetic.load(folder.path())->factoryPresetData();
    ASSERT_TRUE(data);
    const auto& read = data->presets[0].activeParameters[0];
    EXPECT_EQ(read.displayText, "");
    // A null key and a removed key both read as no value.
    EXPECT_FALSE(read.displayEvidence);
    EXPECT_FALSE(read.displayTextHex);
    EXPECT_FALSE(read.derivedFrom);
}

// The file changes between loading and the first request. That request fails, and the failure is
// kept: restoring the bytes does not help this map, only a new load does.
TEST(DeviceMapFactoryPresetData, AChangedFileIsNotReadEvenOnceRestored)
{
    ScratchFolder folder;
    // Uses writeBundle() instead of load(), because the test needs the path and the original bytes
    // to change the file and put it back.
    const auto bundle = withPresetData().writeBundle(folder.path());
    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    auto changed = bundle.mapBytes;
    // Overwrites one byte, so the length stays the same and a comparison of sizes would not notice
    // the change.
    changed.back() = ' ';
    writeTextFile(bundle.mapPath, changed);
    EXPECT_FALSE(map->factoryPresetData());
    writeTextFile(bundle.mapPath, bundle.mapBytes);
    EXPECT_FALSE(map->factoryPresetData());
    // A map loaded now reads it.
    EXPECT_TRUE(DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants)->factoryPresetData());
}

TEST(DeviceMapFactoryPresetData, ADegradedMapHasNone)
{
    ScratchFolder folder;
    auto synthetic = withPresetData();
    // This is the version of the whole map, and a wrong one withholds the preset data. The layer's
    // own version 2 is accepted in the table above.
    synthetic.document.schemaVersion = 2;
    EXPECT_FALSE(synthetic.load(folder.path())->factoryPresetData());
}

// No request is made before the threads start, so they compete for the first read of the layer.
TEST(DeviceMapFactoryPresetData, ConcurrentFirstRequestsShareOneOutcome)
{
    ScratchFolder folder;
    const auto map = withPresetData().load(folder.path());
    std::vector<std::optional<DeviceMapFactoryPresetData>> answers(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = map->factoryPresetData(); });
    for (auto& thread : threads)
        thread.join();
    // Without this check four missing answers would be equal to each other and the test would
    // pass.
    ASSERT_TRUE(answers[0]);
    for (const auto& answer : answers)
        EXPECT_EQ(answer, answers[0]);
}

TEST(DeviceMapFactoryPreset, ActiveParameterAndStoredBytes)
{
    DeviceMapFactoryPreset preset;
    DeviceMapFactoryPresetActiveParameter first;
    // The address holds type 1 and offset 5. As with an algorithm's parameters, the look-up needs
    // both to match and takes the first of two equal addresses.
    first.address = {1, 5};
    first.name = "first";
    auto second = first;
    second.name = "second";
    preset.activeParameters = {first, second};
    EXPECT_EQ(preset.activeParameter(PCMParameterType::patchable, 5)->name, "first");
    EXPECT_FALSE(preset.activeParameter(PCMParameterType::system, 5));
    EXPECT_EQ(first.type(), 1);
    EXPECT_EQ(first.offset(), 5);

    DeviceMapFactoryPresetStoredValue stored;
    stored.lowByte = 0x34;
    stored.highByte = 0x12;
    stored.rawValue = 7;
    // The high byte counts 256 times: 0x12 * 256 + 0x34 = 4660. The rawValue of 7 plays no part.
    EXPECT_EQ(stored.scalarValueFromBytes(), 0x1234);
    const DeviceMapFactoryPresetPatchPoint point{0, 0xFF, 0xFF, 0};
    // The two 0xFF bytes give 255 * 256 + 255 = 65535, so the result has to be unsigned; as a
    // signed 16-bit number it would be -1.
    EXPECT_EQ(point.scalarValueFromBytes(), 65535);
}

} // namespace
} // namespace ostrel
