/*
 * Checks that the catalogs get their answers from a loaded device map, both when
 * DeviceMapCatalogAdapter is used directly and when the shared maps are in place. Each test writes
 * a synthetic map to a folder and loads it. The second test also swaps shared state that outlives
 * it, so the order of its replacements and resets matters.
 */
#include "FakeCatalogDeviceMap.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/catalog/DeviceMapCatalogAdapter.h"
#include "editor/catalog/EditorParameterMetadata.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;

std::shared_ptr<const DeviceMap> loadWithDisplayDependencies()
{
    SyntheticDeviceMap synthetic;
    synthetic.addAllLayers();
    synthetic.recount();
    ScratchFolder folder;
    const auto bundle = synthetic.writeBundle(folder.path());
    auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    // EXPECT and not ASSERT, since GoogleTest's fatal assertions return without a value and this
    // function has to return the map.
    EXPECT_TRUE(map->displayDependencyStatus().isAvailable())
        << map->displayDependencyStatus().degradationReason.value_or("");
    return map;
}

// The synthetic map's level (Type 1 @4) and spread (Type 1 @6) displays follow other parameters.
const DeviceMapFactoryPresetParameterAddress level{1, 4};
const DeviceMapFactoryPresetParameterAddress spread{1, 6};

TEST(DeviceMapCatalogAdapter, AnswersFromTheDeviceMap)
{
    const auto map = loadWithDisplayDependencies();
    const DeviceMapCatalogAdapter adapter(map);
    ASSERT_TRUE(adapter.algorithm(0));
    EXPECT_EQ(adapter.algorithm(0), map->algorithm(0));
    EXPECT_EQ(adapter.algorithm(200), std::nullopt);
    EXPECT_EQ(adapter.influencedDisplays(0), (std::vector<DeviceMapFactoryPresetParameterAddress>{level, spread}));

    const auto sets = ParameterDisplayDependencyCatalog::buildDependencyCatalog(adapter);
    EXPECT_EQ(sets.at(0).count({uint8_t(1), 4}), 1u);
    EXPECT_EQ(sets.at(0).count({uint8_t(1), 31}), 1u); // the built-in ones stay
}

TEST(DeviceMapCatalogAdapter, TheCatalogsReadTheSharedDeviceMapUnlessReplaced)
{
    const auto map = loadWithDisplayDependencies();
    DeviceMap::replaceShared(map);
    // With no replacement set, the catalogs fall back to the shared DeviceMap, as the algorithm
    // comparison below shows.
    CatalogDeviceMap::replaceShared(nullptr);
    // Reset once the maps are in place, so that the dependencies are worked out from them.
    ParameterDisplayDependencyCatalog::resetForTesting();

    EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(0, {1, 4}), true);
    EXPECT_EQ(CatalogDeviceMap::shared()->algorithm(0), map->algorithm(0));
    {
        // While this empty fake is in scope it hides the loaded map, so 1:4 is no longer a
        // dependent display.
        testing::ScopedCatalogDeviceMap fake;
        EXPECT_EQ(ParameterDisplayDependencyCatalog::isDependentDisplay(0, {1, 4}), false);
        EXPECT_EQ(EditorParameterMetadata::controlSourceKeys(0), std::vector<int>{});
    }
    // Takes the synthetic map out again, so that later tests in the same process do not read it.
    DeviceMap::replaceShared(nullptr);
}

} // namespace
} // namespace ostrel
