/*
 * Checks which parameters have a display that follows other parameters. The answer is true or
 * false inside an algorithm's parameter range and nullopt outside it. The catalog joins its own
 * table with the device map's influenced displays at first use and then keeps the result, so each
 * test installs its fake map before asking anything.
 */
#include "FakeCatalogDeviceMap.h"

#include "editor/catalog/ParameterDisplayDependencyCatalog.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::FakeCatalogDeviceMap;
using testing::ScopedCatalogDeviceMap;

std::shared_ptr<FakeCatalogDeviceMap> mapWithInfluence()
{
    auto map = std::make_shared<FakeCatalogDeviceMap>();
    // The first two and the last are merged in; {3, 9} is dropped for its type.
    map->influenced[1] = {{1, 30}, {2, 4}, {3, 9}, {0, 1}};
    map->influenced[15] = {{1, 2}}; // an algorithm the catalog does not know is not asked
    return map;
}

TEST(ParameterDisplayDependencyCatalog, KnowsEachAlgorithmsParameterRange)
{
    ScopedCatalogDeviceMap scoped;
    struct Case {
        int algorithm;
        PCMParameterKey parameter;
        std::optional<bool> dependent;
    };
    // The cases pin the range ends: algorithm 1 answers at offset 38 but not at 39 or -1,
    // algorithm 14 at 65 but not at 66, and type 2 at 31 but not at 32.
    const Case cases[] = {
        {15, {1, 29}, std::nullopt}, {0, {1, 57}, std::nullopt}, {0, {2, 32}, std::nullopt}, {0, {0, 3}, std::nullopt},
        {1, {1, -1}, std::nullopt},  {1, {1, 29}, true},         {1, {1, 30}, false},        {1, {1, 38}, false},
        {1, {1, 39}, std::nullopt},  {0, {1, 56}, false},        {0, {1, 51}, true},         {2, {1, 58}, true},
        {5, {1, 78}, false},         {12, {1, 69}, true},        {14, {1, 59}, true},        {14, {1, 65}, false},
        {14, {1, 66}, std::nullopt}, {3, {2, 31}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(uint8_t(c.algorithm), c.parameter), c.dependent)
            << c.algorithm << " " << c.parameter.label();
}

TEST(ParameterDisplayDependencyCatalog, AddsTheDeviceMapsInfluencedDisplaysOnce)
{
    ScopedCatalogDeviceMap scoped(mapWithInfluence());
    EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(1, {1, 30}), true);
    EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(1, {2, 4}), true);
    EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(1, {1, 31}), false);
    const auto sets = ParameterDisplayDependencyCatalog::dependencyCatalog();
    EXPECT_EQ(sets->at(1).count({uint8_t(3), 9}), 0u); // type 3 is no parameter class
    EXPECT_EQ(sets->at(1).count({uint8_t(0), 1}), 1u);
    EXPECT_EQ(sets->count(15), 0u);
    // One request for each of the algorithms 0 to 14.
    EXPECT_EQ(scoped.map().influencedRequests, 15);

    // Computed once: a map that changes later is not read again.
    scoped.map().influenced[1].clear();
    EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(1, {1, 30}), true);
    EXPECT_EQ(scoped.map().influencedRequests, 15);
}

} // namespace
} // namespace ostrel
