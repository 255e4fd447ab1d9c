#include "editor/session/metadata/MetadataCatalog.h"

#include "MetadataPasses.h"
#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

EditorParameterMetadata mapped(uint8_t type, int offset, std::string row, std::string name)
{
    EditorParameterMetadata entry;
    entry.key = {type, offset};
    entry.rowName = std::move(row);
    entry.parameterName = std::move(name);
    entry.maximumValue = 99;
    entry.cameFromDeviceMap = true;
    return entry;
}

// A map whose files are not there: it loads degraded, saying why.
std::shared_ptr<const DeviceMap> missingMap()
{
    return DeviceMap::load("/nonexistent/device-map.json", "/nonexistent/device-map-manifest.json");
}

PCMParameterSpecification described(int offset, uint8_t flags = 0)
{
    PCMParameterSpecification s;
    s.header = {PCMProductID::pcm91, 0, 0x16};
    s.type = PCMParameterType::patchable;
    s.offset = uint8_t(offset);
    s.flags = flags;
    s.rowName = "Reverb";
    s.parameterName = "Device " + std::to_string(offset);
    s.maximumValue = 50;
    return s;
}

// The catalogue of an edited sound of algorithm 1, the cards showing what it publishes.
struct Fixture : MetadataPasses {
    const EditorParameterMetadata* card(const PCMParameterKey& key) const
    {
        const auto it =
            std::find_if(context.metadata.begin(), context.metadata.end(), [&](const auto& e) { return e.key == key; });
        return it == context.metadata.end() ? nullptr : &*it;
    }

    FakeMetadataHost& editor = catalogEditor;
};

// The measured map keeps its names and ranges; the device only says that a slot is unused, and
// forgetting what it said restores the map's catalogue. Only patchable and non-patchable keys are
// read.
TEST(MetadataCatalog, TheMapsEntriesKeepTheirNamesTheDeviceOnlyMarksUnusedSlots)
{
    Fixture f;
    f.editor.map = {mapped(1, 1, "Reverb", "Decay"), mapped(1, 0, "Reverb", "Size"), mapped(2, 0, "Reverb", "Level"),
                    mapped(0, 3, "Controls", "Joystick")};
    f.catalog.rebuild();
    ASSERT_EQ(f.context.metadata.size(), 4u);

    f.catalog.apply(described(1, EditorParameterMetadata::inactiveFlag));
    ASSERT_TRUE(f.card({1, 1}));
    EXPECT_EQ(f.card({1, 1})->parameterName, "Decay");
    EXPECT_FALSE(f.card({1, 1})->isActive());
    const int publications = f.editor.publications;
    f.catalog.apply(described(1, EditorParameterMetadata::inactiveFlag));
    EXPECT_EQ(f.editor.publications, publications) << "nothing changed";
    EXPECT_EQ(f.catalog.specifications().size(), 1u);
    EXPECT_EQ(f.catalog.allKeys(), (std::vector<PCMParameterKey>{{1, 0}, {1, 1}, {2, 0}}));

    f.catalog.forgetSpecifications();
    f.catalog.rebuild();
    EXPECT_TRUE(f.card({1, 1})->isActive());
}

// Without a map the device's answers join the built-in table, and the keys to read grow with them.
TEST(MetadataCatalog, WithoutAMapTheDevicesAnswersJoinTheBuiltInTable)
{
    Fixture f;
    f.catalog.rebuild();
    EXPECT_FALSE(f.card({1, 120}));
    f.catalog.apply(described(120));
    ASSERT_TRUE(f.card({1, 120}));
    EXPECT_EQ(f.card({1, 120})->parameterName, "Device 120");
    EXPECT_TRUE(f.card({1, 120})->cameFromDevice);
    const auto keys = f.catalog.allKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), PCMParameterKey{1, 120}), keys.end());

    f.context.sound.reset();
    f.catalog.rebuild();
    EXPECT_TRUE(f.context.metadata.empty()) << "no effect, no catalogue";
}

// A specification that changes an entry of its section patches that entry in place; the same
// entry again publishes nothing.
TEST(MetadataCatalog, ASpecificationPatchesItsEntryInPlace)
{
    Fixture f;
    auto entry = EditorParameterMetadata::fromSpecification(described(4));
    f.context.metadata = {entry};
    f.catalog.apply(described(4));
    EXPECT_EQ(f.editor.publications, 0);
    auto wider = described(4);
    wider.maximumValue = 80;
    f.catalog.apply(wider);
    EXPECT_EQ(f.editor.publications, 1);
    ASSERT_EQ(f.context.metadata.size(), 1u);
    EXPECT_EQ(f.context.metadata[0].maximumValue, 80);
}

// The status line names the catalogue in use; a running discovery says what it reads itself.
TEST(MetadataCatalog, TheStatusNamesTheCatalogueInUse)
{
    const auto degraded = missingMap();
    const auto whole = testsupport::sharedCompleteMap();
    const std::string reason = degraded->degradationReason().value();
    struct Case {
        const char* name;
        bool discovering;
        std::optional<std::string> summary;
        bool described;
        std::shared_ptr<const DeviceMap> map;
        std::optional<std::string> status;
    };
    for (const Case& c : {
             Case{"a discovery runs", true, "Map", true, degraded, std::nullopt},
             Case{"the map describes the effect", false, "Map", true, degraded, "Map"},
             Case{"the device described it", false, std::nullopt, true, degraded,
                  "Using confirmed PCM parameter catalog"},
             Case{"a degraded map", false, std::nullopt, false, degraded, reason},
             Case{"a whole map", false, std::nullopt, false, whole, "Using offline parameter catalog"},
             Case{"no map", false, std::nullopt, false, nullptr, "Using offline parameter catalog"},
         }) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.discovering)
            f.runDiscovery(f.context.makeToken());
        f.editor.summary = c.summary;
        f.context.map = c.map;
        if (c.described)
            f.catalog.apply(described(3));
        f.catalog.refreshStatus();
        EXPECT_EQ(f.editor.statuses, c.status ? std::vector<std::string>{*c.status} : std::vector<std::string>{});
    }
}

// A transition may write what the cards or either sound's table call live, unless the device said otherwise.
TEST(MetadataCatalog, ATransitionWritesWhatTheCardsOrTablesCallLiveAsTheDeviceCorrectsThem)
{
    Fixture f;
    const PCMEffect sound = *f.context.sound;
    const PCMParameterKey card{2, 200}, off{1, 0}, live{1, 85};
    const auto before = f.catalog.transitionAllowedKeys(sound, sound);
    ASSERT_FALSE(before.count(card)) << "no table lists the card's slot";
    ASSERT_TRUE(before.count(off));
    ASSERT_FALSE(before.count(live));

    f.context.metadata = {mapped(card.type, card.offset, "Reverb", "Card")};
    f.catalog.putSpecification(described(off.offset, EditorParameterMetadata::inactiveFlag));
    f.catalog.putSpecification(described(live.offset));
    const auto allowed = f.catalog.transitionAllowedKeys(sound, sound);
    EXPECT_TRUE(allowed.count(card));
    EXPECT_FALSE(allowed.count(off)) << "the device said the slot is unused";
    EXPECT_TRUE(allowed.count(live)) << "the device said the slot is live";
}

} // namespace
} // namespace ostrel
