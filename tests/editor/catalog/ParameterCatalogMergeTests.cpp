/*
 * Checks how a parameter catalog is merged from an effect's algorithm, the device's specifications
 * and an optional baseline. Without a baseline the built-in table is the starting point, and
 * specifications replace or add whole records. With a baseline its records decide names, ranges
 * and membership, and a specification can do no more than mark one inactive. Either way the result
 * comes back in catalog order.
 */
#include "CatalogTestRecords.h"

#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::record;
using testing::Source;
using Specifications = std::unordered_map<PCMParameterKey, PCMParameterSpecification>;

// The map key is written separately by the callers, so its offset has to be kept equal to the one
// passed here.
PCMParameterSpecification specification(PCMParameterType type, uint8_t offset, const char* row, const char* name,
                                        uint16_t maximum, uint8_t flags = 0, uint8_t list = 0, uint8_t index = 0)
{
    PCMParameterSpecification s;
    s.type = type;
    s.offset = offset;
    s.rowName = row;
    s.parameterName = name;
    s.maximumValue = maximum;
    s.flags = flags;
    s.destinationListID = list;
    s.destinationListIndex = index;
    return s;
}

// Only the algorithm matters to these tests; the rest stays as in an empty register.
PCMEffect effectOf(uint8_t algorithm)
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.algorithmID = algorithm;
    return effect;
}

TEST(ParameterCatalogMerge, WithoutAnythingElseTheCatalogIsTheSortedBuiltInTable)
{
    for (uint8_t algorithm : {0, 1, 4}) {
        auto expected = EditorParameterMetadata::builtInCatalog(effectOf(algorithm));
        // The built-in table isn't promised in catalog order, so it is sorted before the
        // comparison.
        EditorParameterMetadata::sortInCatalogOrder(expected);
        EXPECT_EQ(EditorParameterMetadata::catalog(effectOf(algorithm), {}, {}), expected) << int(algorithm);
    }
    const auto catalog = EditorParameterMetadata::catalog(effectOf(1), {}, {});
    // Stops the test first, because front() and back() are undefined on an empty vector.
    ASSERT_EQ(catalog.size(), 68u);
    EXPECT_EQ(catalog.front().parameterName, "Mix");
    EXPECT_EQ(catalog.back().sectionTitle(), "Control Sources");
}

TEST(ParameterCatalogMerge, TheDeviceReplacesAndAddsBuiltInRecords)
{
    Specifications specifications;
    specifications[{1, 34}] = specification(PCMParameterType::patchable, 34, "Time", "Pre Delay", 500, 1, 0, 8);
    specifications[{1, 70}] = specification(PCMParameterType::patchable, 70, "Echo", "Dly L", 600, 1, 0, 200);
    const auto catalog = EditorParameterMetadata::catalog(effectOf(0), specifications, {});
    EXPECT_EQ(catalog.size(), 87u);

    const auto preDelay = std::find_if(catalog.begin(), catalog.end(), [](const auto& r) {
        return r.key == PCMParameterKey{1, 34};
    });
    ASSERT_NE(preDelay, catalog.end());
    // The device's record is taken whole and is marked as coming from the device, not from the
    // device map.
    EXPECT_EQ(*preDelay, (EditorParameterMetadata{{1, 34}, "Time", "Pre Delay", 500, 1, 0, 8, true, false}));
    EXPECT_EQ(preDelay->rangeDescription(), "0 \u2014 500, or Tempo-linked");

    const auto echo = std::find_if(catalog.begin(), catalog.end(), [](const auto& r) {
        return r.key == PCMParameterKey{1, 70};
    });
    ASSERT_NE(echo, catalog.end());
    // 200 is above 127, so passing through a signed 8-bit type would turn it into -56.
    EXPECT_EQ(echo->destinationListIndex, 200);
    EXPECT_TRUE(echo->cameFromDevice);
}

TEST(ParameterCatalogMerge, TheDeviceCanOnlyMarkABaselineRecordUnused)
{
    const std::vector<EditorParameterMetadata> baseline = {
        record(1, 40, "Time A", "Pre Delay", 465, Source::deviceMap, 1, 0, 10),
        record(1, 34, "Time", "Mid Rt", 63, Source::deviceMap, 0, 0, 5),
        record(1, 35, "Time", "Shelf", 25, Source::deviceMap, 0, 0, 9),
        record(1, 36, "Time", "Rt HC", 15, Source::deviceMap, 0, 0, 7),
        record(1, 24, "Controls", "In Lvl", 15, Source::deviceMap, 0, 0, 1),
    };
    Specifications specifications;
    // A specification with other names and ranges changes nothing.
    specifications[{1, 24}] = specification(PCMParameterType::patchable, 24, "Other", "Renamed", 99, 1, 1, 50);
    // Three separate grounds for inactive follow: a maximum of 0, names that are only "?" once
    // trimmed, and the 0x08 bit in the flags.
    specifications[{1, 34}] = specification(PCMParameterType::patchable, 34, "Time", "Mid Rt", 0);
    specifications[{1, 35}] = specification(PCMParameterType::patchable, 35, " ? ", "?\n", 25);
    specifications[{1, 36}] = specification(PCMParameterType::patchable, 36, "Time", "Rt HC", 15, 0x08);
    specifications[{1, 99}] =
        specification(PCMParameterType::patchable, 99, "Time", "Ghost", 15); // not in the baseline

    const auto catalog = EditorParameterMetadata::catalog(effectOf(0), specifications, baseline);
    ASSERT_EQ(catalog.size(), 5u);
    EXPECT_EQ(catalog[0], baseline[4]);
    for (size_t i = 1; i <= 3; ++i) {
        // Offsets 34, 35 and 36 in turn. Their destination indexes are 5, 9 and 7, so within a
        // heading the offset decides the order, not the index.
        EXPECT_EQ(catalog[i].key.offset, int(33 + i));
        EXPECT_TRUE(catalog[i].flags & EditorParameterMetadata::inactiveFlag);
        EXPECT_FALSE(catalog[i].cameFromDevice);
        EXPECT_TRUE(catalog[i].cameFromDeviceMap);
        EXPECT_FALSE(catalog[i].isActive());
        // Offset 34 keeps the baseline's 63 although the device reported 0.
        EXPECT_NE(catalog[i].maximumValue, 0);
    }
    EXPECT_EQ(catalog[4], baseline[0]); // "Time A" ranks after every listed heading
}

} // namespace
} // namespace ostrel
