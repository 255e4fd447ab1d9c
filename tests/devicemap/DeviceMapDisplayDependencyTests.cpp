/*
 * Tests the two layers of a device map that say which displays change with other parameters and
 * which are independent of them. The layer checks edit a synthetic map, run one validation
 * function over it and compare the failure message; where an edit would also upset the layer's
 * counts, the case can correct them so that only the intended rule is broken. The lookup tests
 * load a whole map through a scratch folder and query it, once with valid layers and once with
 * both rejected.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <functional>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;
using Role = SyntheticDeviceMap::Role;
using Address = DeviceMapFactoryPresetParameterAddress;

constexpr auto T1 = PCMParameterType::patchable;
constexpr auto T2 = PCMParameterType::nonPatchable;
constexpr const char* dependencyVersion = "The display dependency layer has an unexpected version, anchor or count.";
constexpr const char* independentVersion = "The independent display layer has an unexpected version, anchor or count.";

SyntheticDeviceMap withDisplayLayers()
{
    SyntheticDeviceMap synthetic;
    synthetic.addDisplayDependencies();
    synthetic.addIndependentDisplays();
    return synthetic;
}

// Algorithm entry a holds "Level" (display 0) and "Spread" (display 1).
DeviceMapDisplayDependencyAlgorithm& entry(SyntheticDeviceMap& s, int algorithm)
{
    // The index is a position in the layer, which in the synthetic map equals the algorithm ID.
    // The layer must have been added first, since the optional is dereferenced here.
    return s.document.displayDependencies->algorithms[size_t(algorithm)];
}

template <class Check> std::optional<std::string> failureOf(const SyntheticDeviceMap& synthetic, Check check)
{
    // No value means the check passed. anchored() runs after a case has made its edits, so the
    // document and digests handed to the check come from the edited map.
    const auto [document, digests] = synthetic.anchored();
    try {
        check(document, digests);
        return std::nullopt;
    } catch (const DeviceMap::LoadFailure& failure) {
        return failure.message;
    }
}

TEST(DeviceMapDisplayDependencies, LayerCheck)
{
    const auto check = &DeviceMap::validateDisplayDependencies;
    EXPECT_EQ(failureOf(withDisplayLayers(), check), std::nullopt);
    EXPECT_EQ(failureOf(SyntheticDeviceMap(), check), "The device map has no display dependencies.");

    struct Case {
        const char* what;
        std::function<void(SyntheticDeviceMap&)> edit;
        std::optional<std::string> message;
    };
    const std::string level2 = "Display dependency 2/Reverb/Level does not match the map.";
    const Case cases[] = {
        {"version 2", [](auto& s) { s.document.displayDependencies->schemaVersion = 2; }, dependencyVersion},
        {"edges one too high", [](auto& s) { ++s.document.displayDependencies->counts.edges; }, dependencyVersion},
        {"displays one too low", [](auto& s) { --s.document.displayDependencies->counts.influencedDisplays; },
         dependencyVersion},
        {"an algorithm twice",
         [](auto& s) {
             // Emptying the renamed entry removes 2 displays and 3 edges, one for Level and two
             // for Spread, so the totals of 30 and 45 become 28 and 42. With the counts right, the
             // repeated ID alone causes the failure.
             entry(s, 3).algorithmID = 2, entry(s, 3).displays.clear(),
                      s.document.displayDependencies->counts = {0, 28, 42};
         },
         dependencyVersion},
        {"any candidate count", [](auto& s) { s.document.displayDependencies->counts.candidates = -7; }, std::nullopt},
        {"unknown algorithm",
         [](auto& s) {
             // The added entry has no displays, so the counts still hold and the check gets as far
             // as looking up the ID.
             s.document.displayDependencies->algorithms.push_back({99, {}});
         },
         "Display dependencies name unknown algorithm 99."},
        {"no displays",
         [](auto& s) {
             // An algorithm may be listed with no displays, provided the counts leave out its 2
             // displays and 3 edges.
             entry(s, 2).displays.clear(), s.document.displayDependencies->counts = {0, 28, 42};
         },
         std::nullopt},
        {"name in another case", [](auto& s) { entry(s, 2).displays[0].name = "level"; },
         "Display dependency 2/Reverb/level does not match the map."},
        {"no influencer",
         [](auto& s) { entry(s, 2).displays[0].influencedBy.clear(), --s.document.displayDependencies->counts.edges; },
         level2},
        {"influenced by itself",
         [](auto& s) {
             // Replacing the influencer in place keeps the edge count, so the self-reference is
             // what fails.
             auto& display = entry(s, 2).displays[0];
             display.influencedBy[0] = {display.type, display.offset, display.group, display.name};
         },
         level2},
        {"influencer of another group", [](auto& s) { entry(s, 2).displays[0].influencedBy[0].group = "Reverb"; },
         level2},
        {"the same display twice",
         [](auto& s) {
             // Spread's two influencers give way to a copy of Level's one, so edges fall by 1
             // while the number of displays stays.
             auto& displays = entry(s, 2).displays;
             displays[1] = displays[0];
             s.document.displayDependencies->counts.edges -= 1;
         },
         level2},
        {"an influencer twice is fine",
         [](auto& s) {
             // The edge count covers list entries, not distinct influencers, so the repetition
             // must be counted.
             auto& display = entry(s, 2).displays[0];
             display.influencedBy.push_back(display.influencedBy[0]);
             ++s.document.displayDependencies->counts.edges;
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto synthetic = withDisplayLayers();
        c.edit(synthetic);
        EXPECT_EQ(failureOf(synthetic, check), c.message) << c.what;
    }
}

TEST(DeviceMapIndependentDisplays, LayerCheck)
{
    const auto check = &DeviceMap::validateIndependentDisplays;
    EXPECT_EQ(failureOf(withDisplayLayers(), check), std::nullopt);
    EXPECT_EQ(failureOf(SyntheticDeviceMap(), check), "The device map has no independent display layer.");

    struct Case {
        const char* what;
        std::function<void(DeviceMapIndependentDisplays&)> edit;
        std::optional<std::string> message;
    };
    const std::string wet0 = "Independent display 0/Mix/Wet does not match the map.";
    // Replacing an entry in place keeps the count right and leaves the mismatch with the map to be
    // found. Appending one needs the count raised with it; then even a repeated address passes.
    const Case cases[] = {
        {"a factory mismatch", [](auto& l) { l.counts.factoryMismatches = 1; }, independentVersion},
        {"one entry more than counted", [](auto& l) { l.parameters.push_back(l.parameters[0]); }, independentVersion},
        {"any total of factory matches", [](auto& l) { l.counts.factoryMatches = 0; }, std::nullopt},
        {"an address twice", [](auto& l) { l.parameters.push_back(l.parameters[0]), ++l.counts.parameters; },
         std::nullopt},
        {"no factory match", [](auto& l) { l.parameters[0].factoryMatches = 0; }, wet0},
        {"another maximum", [](auto& l) { l.parameters[0].maximum = 99; }, wet0},
        {"unknown algorithm", [](auto& l) { l.parameters[0].algorithmID = 15; },
         "Independent display 15/Mix/Wet does not match the map."},
        {"tempo-capable parameter", [](auto& l) { l.parameters[0] = {0, 1, 2, "Delay", "Tap 1", 3, 1}; },
         "Independent display 0/Delay/Tap 1 does not match the map."},
        {"no value-text table", [](auto& l) { l.parameters[0] = {0, 1, 6, "Reverb", "Spread", 3, 1}; },
         "Independent display 0/Reverb/Spread does not match the map."},
    };
    for (const auto& c : cases) {
        auto synthetic = withDisplayLayers();
        c.edit(*synthetic.document.independentDisplays);
        EXPECT_EQ(failureOf(synthetic, check), c.message) << c.what;
    }
}

TEST(DeviceMapDisplayDependencies, LookupsFollowTheLayer)
{
    ScratchFolder folder;
    auto synthetic = withDisplayLayers();
    // Algorithm 5 stores its displays as Size (Type 2), Spread, Level; Level lists Wet twice.
    auto& displays = entry(synthetic, 5).displays;
    const auto& p = synthetic.document.algorithms[5].parameters;
    // The brace list builds one display with one influencer, Link. After the insertion the order
    // is Size, Level, Spread, and the swap below moves Level to the end. The stored order thus
    // differs from address order, in which the first lookup must still answer.
    displays.insert(displays.begin(),
                    {p[Role::size].type,
                     p[Role::size].offset,
                     p[Role::size].group,
                     p[Role::size].name,
                     {{p[Role::link].type, p[Role::link].offset, p[Role::link].group, p[Role::link].name}}});
    std::swap(displays[1], displays[2]);
    displays[2].influencedBy.push_back(displays[2].influencedBy[0]);
    // One display was added, and two edges: Size's Link and the second Wet under Level.
    synthetic.document.displayDependencies->counts.influencedDisplays += 1;
    synthetic.document.displayDependencies->counts.edges += 2;
    const auto map = synthetic.load(folder.path());
    // The reason is dereferenced only if the assertion fails, since the macro evaluates the
    // streamed part only then.
    ASSERT_TRUE(map->displayDependencyStatus().isAvailable()) << *map->displayDependencyStatus().degradationReason;

    EXPECT_EQ(map->influencedDisplays(5), (std::vector<Address>{{1, 4}, {1, 6}, {2, 0}}));
    EXPECT_EQ(map->influencedDisplays(6), (std::vector<Address>{{1, 4}, {1, 6}}));
    EXPECT_TRUE(map->influencedDisplays(15).empty());
    // Repeated influencers are handed out as often as they are listed.
    const auto levelInfluencers = map->displayInfluencers(5, T1, 4);
    ASSERT_EQ(levelInfluencers.size(), 2u);
    EXPECT_EQ(levelInfluencers[0], levelInfluencers[1]);
    EXPECT_EQ(levelInfluencers[0].address(), (Address{1, 0}));
    const auto spreadInfluencers = map->displayInfluencers(5, T1, 6);
    ASSERT_EQ(spreadInfluencers.size(), 2u);
    EXPECT_EQ(spreadInfluencers[0].name, "Link");
    EXPECT_EQ(spreadInfluencers[1].name, "Size");
    EXPECT_TRUE(map->displayInfluencers(5, T1, 0).empty());
    // Size has become an influenced display above, yet it stays verified independent: this answer
    // does not take the dependency layer into account.
    EXPECT_TRUE(map->isVerifiedIndependent(5, T2, 0));
    EXPECT_FALSE(map->isVerifiedIndependent(5, T1, 4));
}

TEST(DeviceMapDisplayDependencies, ADegradedLayerListsNothing)
{
    ScratchFolder folder;
    auto synthetic = withDisplayLayers();
    // One wrong count in each layer is enough to reject that layer, while loading succeeds and the
    // map stays available.
    ++synthetic.document.displayDependencies->counts.edges;
    synthetic.document.independentDisplays->counts.factoryMismatches = 1;
    const auto map = synthetic.load(folder.path());
    EXPECT_TRUE(map->status().isAvailable());
    EXPECT_EQ(map->displayDependencyStatus().degradationReason, dependencyVersion);
    EXPECT_EQ(map->independentDisplayStatus().degradationReason, independentVersion);
    // Lookups on a rejected layer give empty answers instead of throwing, so a caller that must
    // tell "none" from "unknown" has to look at the layer's status.
    EXPECT_TRUE(map->displayInfluencers(2, T1, 4).empty());
    EXPECT_TRUE(map->influencedDisplays(2).empty());
    EXPECT_FALSE(map->isVerifiedIndependent(2, T1, 0));
}

} // namespace
} // namespace ostrel
