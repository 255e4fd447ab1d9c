/*
 * Checks how a sound is traced to a factory preset: by equal content, by a name only one preset
 * has, or, for a modified copy, by name together with Soft Row layout. The last test covers the
 * encoding that turns the map's Soft Row description into the ten bytes such a layout is compared
 * by.
 */
#include "editor/session/core/FactoryPresetMatches.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace ostrel {
namespace {

std::shared_ptr<const DeviceMap> syntheticMap()
{
    return testsupport::sharedCompleteMap();
}

// Works on its own copy of the effect, so the caller's factory sound stays intact for comparison.
PCMEffect edited(PCMEffect effect, int type1Offset, uint16_t value)
{
    effect.type1Parameters[size_t(type1Offset)] = PCMParameterValue::fromAbsoluteValue(value);
    return effect;
}

TEST(FactoryPresetMatches, ASoundIsAFactoryPresetByItsContentOrByItsName)
{
    const auto factory = *syntheticMap()->factoryEffect(3, 7);
    EXPECT_EQ(exactFactoryPreset(factory, syntheticMap())->id(), "3:7");
    // The name is still the factory one, but a single changed value is enough to end the match by
    // content.
    EXPECT_FALSE(exactFactoryPreset(edited(factory, 3, 999), syntheticMap()));
    EXPECT_FALSE(exactFactoryPreset(factory, nullptr)); // without a map nothing is known

    EXPECT_EQ(uniqueFactoryPreset("deep blue")->id(), "0:0");
    EXPECT_EQ(uniqueFactoryPreset("Déep Blüe")->id(), "0:0");
    EXPECT_FALSE(uniqueFactoryPreset("Phone Booth")); // P3 and P8 both have one
    EXPECT_FALSE(uniqueFactoryPreset("My Own Sound"));
    EXPECT_FALSE(uniqueFactoryPreset(""));
}

TEST(FactoryPresetMatches, AModifiedCopyFindsItsFactoryOrigin)
{
    const PCMEffect factory = *syntheticMap()->factoryEffect(3, 7);
    EXPECT_FALSE(findFactoryOrigin(factory, syntheticMap())); // unchanged: nothing was modified

    // Differs from the factory sound in one value and in the case of its name, so the origin has
    // to be found without either being exact.
    PCMEffect copy = edited(factory, 3, 999);
    std::transform(copy.name.begin(), copy.name.end(), copy.name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const auto origin = findFactoryOrigin(copy, syntheticMap());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->first.id(), "3:7");
    EXPECT_EQ(origin->second, factory);
    EXPECT_FALSE(findFactoryOrigin(copy, nullptr));

    PCMEffect moved = copy;
    // Picks whichever of the two codes the slot does not hold, so the layout is sure to change.
    moved.softRowAssignments[0] = moved.softRowAssignments[0] == 0x11 ? 0x12 : 0x11;
    EXPECT_FALSE(findFactoryOrigin(moved, syntheticMap())); // another Soft Row layout is another sound
    PCMEffect nameless = copy;
    nameless.name.clear();
    EXPECT_FALSE(findFactoryOrigin(nameless, syntheticMap()));
}

TEST(FactoryPresetMatches, TheMapsSoftRowIsEncodedAsTheDeviceStoresIt)
{
    using Row = DeviceMapSoftRow;
    using State = DeviceMapSoftRowState;
    // Builds the expected bytes: ten empty slots of 0xFF, with the listed codes written over them.
    const auto slots = [](std::vector<std::pair<size_t, uint8_t>> set) {
        std::vector<uint8_t> bytes(10, 0xFF);
        for (const auto& [slot, code] : set)
            bytes[slot] = code;
        return std::optional(bytes);
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::optional<std::vector<uint8_t>> bytes;
    };
    // A parameter's row fills the upper four bits and its column the lower four, so row 2, column
    // 3 gives 0x23 and row 16 no longer fits. Control numbers start at zero: 1 gives 0xE1, and 4
    // would be a fifth control. A row that cannot be encoded yields no bytes at all, not a layout
    // with an empty slot.
    const Case cases[] = {
        {"no rows", {}, slots({})},
        {"a parameter, a control and an empty slot",
         {Row{.slot = 0, .state = State::parameter, .row = 2, .column = 3},
          Row{.slot = 4, .state = State::customControl, .customControlID = 1}, Row{.slot = 9, .state = State::empty}},
         slots({{0, 0x23}, {4, 0xE1}})},
        {"an unresolved parameter keeps its place",
         {Row{.slot = 9, .state = State::unresolved, .row = 1, .column = 4}},
         slots({{9, 0x14}})},
        {"an eleventh slot", {Row{.slot = 10, .state = State::parameter, .row = 1, .column = 1}}, std::nullopt},
        {"a row beyond the matrix", {Row{.slot = 1, .state = State::parameter, .row = 16, .column = 0}}, std::nullopt},
        {"a parameter without a column", {Row{.slot = 1, .state = State::parameter, .row = 2}}, std::nullopt},
        {"a fifth control", {Row{.slot = 1, .state = State::customControl, .customControlID = 4}}, std::nullopt},
        {"a control without a number", {Row{.slot = 1, .state = State::customControl}}, std::nullopt},
    };
    for (const auto& c : cases) {
        DeviceMapPreset preset;
        preset.softRows = c.rows;
        EXPECT_EQ(encodedSoftRowAssignments(preset), c.bytes) << c.what;
    }
}

} // namespace
} // namespace ostrel
