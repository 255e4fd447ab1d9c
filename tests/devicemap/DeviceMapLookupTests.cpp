/*
 * Tests the lookups of a loaded map: which addresses get an answer, which get none, and that a
 * caller cannot change the map through an answer. Each test shapes a synthetic document where
 * needed, turns it into a DeviceMap through loadSynthetic, and queries the result. Documents have
 * to be edited before loading, since the map is handed out as const.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;

// The folder object ends with this function, so the returned map has to answer from memory. The
// status is checked with EXPECT because the ASSERT macros cannot be used in a function that
// returns a value.
std::shared_ptr<const DeviceMap> loadSynthetic(const SyntheticDeviceMap& synthetic)
{
    ScratchFolder folder;
    const auto bundle = synthetic.writeBundle(folder.path());
    auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    EXPECT_TRUE(map->status().isAvailable()) << map->degradationReason().value_or("");
    return map;
}

TEST(DeviceMapLookups, PresetsByBankAndProgram)
{
    SyntheticDeviceMap synthetic;
    auto& presets = synthetic.document.presets;
    // Index 107 is bank 2, program 7: 2 × 50 + 7.
    presets[107].name = "Bank 2 program 7";
    const auto map = loadSynthetic(synthetic);

    EXPECT_EQ(map->preset(2, 7)->name, "Bank 2 program 7");
    EXPECT_EQ(map->preset(2, 7)->bank, 2);
    EXPECT_EQ(map->preset(2, 7)->program, 7);
    // Bank × 50 + program must not let another preset answer for an address that has none.
    EXPECT_FALSE(map->preset(0, 107));
    // Bank 1, program 57 also computes to 1 × 50 + 57 = 107, so a check of the index alone would
    // let it through.
    EXPECT_FALSE(map->preset(1, 57));
    // Banks run from 0 to 8; 9 × 50 = 450 is the first index past the 450 presets.
    EXPECT_FALSE(map->preset(9, 0));
    EXPECT_FALSE(map->preset(255, 255));
}

TEST(DeviceMapLookups, AlgorithmsAndParameters)
{
    const auto map = loadSynthetic(SyntheticDeviceMap());
    EXPECT_EQ(map->algorithm(14)->name, "Algorithm 14");
    // Fifteen algorithms have the ids 0 to 14, so 15 is the first without an entry.
    EXPECT_FALSE(map->algorithm(15));

    EXPECT_EQ(map->parameter(4, PCMParameterType::patchable, 0)->name, "Wet");
    // The same offset as "Wet" above but another type: an address is the pair of type and offset,
    // and neither part is enough alone.
    EXPECT_EQ(map->parameter(4, PCMParameterType::nonPatchable, 0)->name, "Size");
    EXPECT_FALSE(map->parameter(4, PCMParameterType::nonPatchable, 5)); // Type 1 offset 5 is "Link"
    EXPECT_EQ(map->parameter(4, PCMParameterType::patchable, 5)->name, "Link");
    EXPECT_FALSE(map->parameter(15, PCMParameterType::patchable, 0));
}

TEST(DeviceMapLookups, UnlistedType1Offsets)
{
    SyntheticDeviceMap synthetic;
    // Algorithm 3 keeps Type 1 offsets 0, 1 and 5; the rest move to Type 2, and one inactive
    // parameter sits at Type 1 offset 90, beyond the effect's 86 values.
    for (auto& parameter : synthetic.document.algorithms[3].parameters) {
        // Adding 100 keeps the moved parameters apart from the Type 2 offsets in use. The comma
        // joins both assignments under the one condition.
        if (parameter.type == 1 && parameter.offset != 0 && parameter.offset != 1 && parameter.offset != 5)
            parameter.type = 2, parameter.offset = uint8_t(parameter.offset + 100);
        // This comes second on purpose: in the other order, the parameter put at Type 1 offset 90
        // would be moved off again by the condition above.
        if (parameter.maximum == 0)
            parameter.type = 1, parameter.offset = 90;
    }
    // Algorithm 5 keeps no Type 1 parameter at all.
    for (auto& parameter : synthetic.document.algorithms[5].parameters)
        if (parameter.type == 1)
            parameter.type = 2, parameter.offset = uint8_t(parameter.offset + 100);
    const auto map = loadSynthetic(synthetic);

    // Offsets 0 to 85 without 0, 1 and 5 leave 86 - 3 = 83. Offset 90 must neither appear nor
    // lower that number.
    std::vector<int> expected = {2, 3, 4};
    for (int offset = 6; offset <= 85; ++offset)
        expected.push_back(offset);
    ASSERT_EQ(map->unlistedType1Offsets(3), expected);
    EXPECT_EQ(expected.size(), 83u);
    ASSERT_TRUE(map->unlistedType1Offsets(5));
    // An algorithm with no Type 1 parameters gets a list of all 86 offsets, while an unknown
    // algorithm gets no list at all.
    EXPECT_EQ(map->unlistedType1Offsets(5)->size(), 86u);
    EXPECT_FALSE(map->unlistedType1Offsets(15));
}

TEST(DeviceMapLookups, AnswersAreCopies)
{
    const auto map = loadSynthetic(SyntheticDeviceMap());
    auto algorithm = *map->algorithm(0);
    // Emptying the list in the answer must leave the map's own list as it was for the next lookup.
    algorithm.parameters.clear();
    EXPECT_FALSE(map->algorithm(0)->parameters.empty());
}

} // namespace
} // namespace ostrel
