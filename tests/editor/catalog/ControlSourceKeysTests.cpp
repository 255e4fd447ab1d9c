/*
 * Checks which parameters of an algorithm in the device map count as control source selectors,
 * using a fake map set up for the test.
 */
#include "FakeCatalogDeviceMap.h"

#include "editor/catalog/EditorParameterMetadata.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

DeviceMapParameter parameter(uint8_t type, uint8_t offset, const char* name, uint16_t maximum)
{
    DeviceMapParameter p;
    p.type = type;
    p.offset = offset;
    p.group = "Mod";
    p.name = name;
    p.maximum = maximum;
    return p;
}

TEST(ControlSourceKeys, ListsTheAlgorithmsFullRangeSourceSelectorsInMapOrder)
{
    testing::ScopedCatalogDeviceMap scoped;
    DeviceMapAlgorithm hall;
    hall.id = 0;
    hall.parameters = {
        parameter(2, 30, "Trigger", 255), parameter(2, 6, " Src ", 255), parameter(2, 7, "T Src", 255),
        parameter(2, 8, "Src", 127),      parameter(1, 9, "Src", 255),   parameter(2, 9, "Src\n", 255),
        parameter(2, 10, "Source", 255),
    };
    scoped.map().algorithms[0] = hall;

    // Kept are Type 2 parameters with maximum 255 and a selector's name once outer spaces are
    // trimmed. The others each miss one condition: maximum 127, Type 1, a trailing newline,
    // another name.
    EXPECT_EQ(EditorParameterMetadata::controlSourceKeys(0), (std::vector<int>{30, 6, 7}));
    EXPECT_EQ(EditorParameterMetadata::controlSourceKeys(1), std::vector<int>{});
}

} // namespace
} // namespace ostrel
