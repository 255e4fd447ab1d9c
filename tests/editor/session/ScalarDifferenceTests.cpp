/*
 * Checks the path from two effects to the messages that turn one into the other. A set of {type,
 * offset} keys limits which Type 1 and Type 2 values may be compared or written; the comparison
 * functions report what differs, transitionProducts picks the product forms for a route, and
 * scalarFrameMessages builds the messages. What may be written is worked out from measured
 * metadata, the device's specifications and, where one is given, a device map. Custom controls and
 * ADJUST stand outside the key set, so they are counted and sent even when it is empty.
 */
#include "FakeSessionContext.h"
#include "SessionTestSupport.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// The key set that filters nothing out. The type is part of the key, so offset 4 of Type 1 and
// offset 4 of Type 2 stay separate entries.
ParameterKeySet allKeys(const PCMEffect& e)
{
    ParameterKeySet keys;
    for (int i = 0; i < int(e.type1Parameters.size()); ++i)
        keys.insert({1, i});
    for (int i = 0; i < int(e.type2Parameters.size()); ++i)
        keys.insert({2, i});
    return keys;
}

TEST(ScalarDifferences, CountsAndOffsets)
{
    const PCMEffect a = effectNamed("A");
    const auto all = allKeys(a);
    const int everyValue = int(a.type1Parameters.size() + a.type2Parameters.size());
    EXPECT_EQ(scalarDifferenceCount(a, a, all), 0);
    // Forcing counts each allowed value although nothing differs; the unchanged controls add
    // nothing, so the total is exactly the two parameter lists.
    EXPECT_EQ(transitionScalarCount(a, a, all, true), everyValue);

    PCMEffect b = a;
    b.type1Parameters[4].tempoMode = true; // the flag alone is a change
    b.type2Parameters[7] = 300;
    b.customControls[2].lastValue = 9;
    b.adjust.lastValue = 1;
    EXPECT_EQ(changedType1Offsets(0, 86, a, b, all), std::vector<int>{4});
    EXPECT_EQ(changedType2Keys(0, 32, all, a, b), (std::vector<PCMParameterKey>{{2, 7}}));
    EXPECT_EQ(changedCustomControlIndexes(0, 4, a, b), std::vector<int>{2});
    // One Type 1 value, one Type 2 value, one custom control and ADJUST make 4.
    EXPECT_EQ(scalarDifferenceCount(a, b, all), 4);
    // The forced count already includes the two changed parameters once, so the changed custom
    // control and ADJUST alone add the 2.
    EXPECT_EQ(transitionScalarCount(a, b, all, true), everyValue + 2);
    // With nothing allowed, only the controls count.
    EXPECT_EQ(scalarDifferenceCount(a, b, {}), 2);
    EXPECT_TRUE(changedType1Offsets(0, 86, a, b, {}).empty());
    // {1, 9} falls outside the range and {2, 4} is a Type 2 key, which leaves offset 3.
    EXPECT_EQ(allowedType1Offsets(2, 6, {{1, 3}, {1, 9}, {2, 4}}), std::vector<int>{3});

    // A shorter start effect: every allowed offset beyond its end has changed.
    PCMEffect shorter = a;
    shorter.type1Parameters.resize(80);
    // Offsets 78 and 79 exist in both effects with equal values, so the result starts at 80, the
    // first offset the shortened effect lacks.
    EXPECT_EQ(changedType1Offsets(78, 86, shorter, a, all), (std::vector<int>{80, 81, 82, 83, 84, 85}));
}

TEST(ScalarDifferences, PatchesThatScalarsCannotReach)
{
    // The last two arguments are the destination list and the index in it: list 3 leads to offset
    // 12 at index 7 and to offset 127 at index 9. The patch below is resolved through these
    // entries.
    const std::vector<EditorParameterMetadata> metadata{measured(1, 12, 100, "Level", 0, 3, 7),
                                                        measured(1, 127, 100, "Far", 0, 3, 9)};
    const PCMEffect a = effectNamed("Live");
    PCMEffect b = a;
    // A reference into b, so the edits below build on each other; each step changes what the next
    // comparison sees.
    auto& p = b.patches[1];
    p.isConnected = true;
    p.pointCount = 2;
    p.destinationListID = 3;
    p.destinationListIndex = 7;
    p.points[1] = {127, 400};
    EXPECT_TRUE(changedPatches(0, 10, a, b, metadata).empty()); // resolves to offset 12
    p.tempoMode = true;
    EXPECT_EQ(changedPatches(0, 10, a, b, metadata), std::vector<int>{1});
    // The tempo flag has to go back first, or it would keep the patch in the result and hide what
    // the new destination does.
    p.tempoMode = false;
    p.destinationListIndex = 9; // resolves above 126
    EXPECT_EQ(changedPatches(0, 10, a, b, metadata), std::vector<int>{1});
    p.destinationListIndex = 50; // resolves to nothing
    EXPECT_EQ(changedPatches(0, 10, a, b, metadata), std::vector<int>{1});
    // Starting at index 2 leaves out patch 1, though it would still be reported from 0.
    EXPECT_TRUE(changedPatches(2, 10, a, b, metadata).empty());
    // The destination index is still 50, which was reported just above, so being disconnected is
    // enough to drop a patch.
    p.isConnected = false;
    EXPECT_TRUE(changedPatches(0, 10, a, b, metadata).empty());
}

TEST(ScalarDifferences, InterpolationRoundsHalvesAwayFromZeroAndStaysInRange)
{
    struct Case {
        uint16_t from, to;
        double fraction;
        uint16_t expected;
    };
    // 10 to 20 at 0.25 is 12.5 and gives 13. 20 to 10 at 0.25 is 17.5 and gives 18, which shows
    // that the final value is rounded: rounding the step of -2.5 away from zero would give 17.
    // Fractions above 1 would run to 98302.5 and -100, so the results must stop at 65535 and 0
    // instead of wrapping in 16 bits.
    const Case cases[] = {
        {10, 20, 0.25, 13}, {20, 10, 0.25, 18}, {0, 65535, 1.5, 65535}, {100, 0, 2.0, 0}, {7, 7, 0.5, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interpolatedScalarValue(c.from, c.to, c.fraction), c.expected)
            << c.from << "→" << c.to << " at " << c.fraction;
}

// A transition goes to the products the route allows: a VOR 91 algorithm never to a route proven
// to be a PCM 90 (the alert says why), an unproven route gets both forms.
TEST(ScalarTransitionWrites, ProductsFollowTheProvenRoute)
{
    using enum PCMProductID;
    struct Case {
        uint8_t algorithm;
        std::optional<PCMProductID> proven;
        std::vector<PCMProductID> expected;
    };
    const Case cases[] = {
        {1, std::nullopt, {pcm90, pcm91}}, {1, pcm90, {pcm90}}, {1, pcm91, {pcm91}},
        {5, std::nullopt, {pcm91}},        {5, pcm91, {pcm91}}, {5, pcm90, {}},
    };
    for (const auto& c : cases) {
        FakeSessionContext context;
        EXPECT_EQ(transitionProducts(effectNamed("A", c.algorithm), c.proven, "Snapshot 2", context), c.expected)
            << int(c.algorithm);
        // An empty product list comes with exactly one error, and a usable one with none, so a
        // caller's user is told once why nothing was sent.
        EXPECT_EQ(context.errors.size(), c.expected.empty() ? 1u : 0u) << int(c.algorithm);
    }
    // A new context, so its error list holds this one message and nothing from the loop.
    FakeSessionContext context;
    transitionProducts(effectNamed("A", 5), pcm90, "Snapshot 2", context);
    EXPECT_EQ(context.errors, std::vector<std::string>{"This effect uses a VOR 91-only algorithm, but the current MIDI "
                                                       "route was identified as PCM 90. Snapshot 2 was kept local."});
}

// A frame writes the allowed values that changed (every allowed one when forced) and that the
// device takes singly, a tempo value only where the parameter follows the tempo, then the changed
// controls and ADJUST; for each product in turn.
TEST(ScalarTransitionWrites, FrameMessagesWriteWhatChangedAndTheDeviceTakes)
{
    const PCMEffect from = effectNamed("A");
    PCMEffect to = from;
    to.type1Parameters[3] = plain(7);
    to.type1Parameters[4] = PCMParameterValue::fromTempo(3, 4);
    to.type1Parameters[5] = plain(9);  // the device does not take it singly
    to.type1Parameters[6] = plain(11); // not allowed
    to.type2Parameters[1] = 300;
    to.customControls[1].lastValue = 9;
    // The cast wraps 255 to 0, so ADJUST differs from the start whatever value the effect came
    // with.
    to.adjust.lastValue = uint8_t(from.adjust.lastValue + 1);
    const ParameterKeySet allowed{{1, 3}, {1, 4}, {1, 5}, {2, 0}, {2, 1}};
    // Stands in for the metadata lookup: it lets all values be written singly except Type 1 #5,
    // and marks one offset as following the tempo. An offset of -1 matches no parameter, so then
    // none follows it.
    const auto writesWithTempoAt = [](int tempoOffset) -> ScalarWriteLookup {
        return [tempoOffset](uint8_t, uint8_t type, int offset) -> std::optional<ScalarWriteMetadata> {
            const uint8_t flags = offset == tempoOffset ? EditorParameterMetadata::tempoLinkableFlag : 0;
            return ScalarWriteMetadata{!(type == 1 && offset == 5), flags};
        };
    };
    const auto labels = [](const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        std::vector<std::string> result;
        for (const auto& m : messages)
            result.push_back(m.label);
        return result;
    };
    struct Case {
        bool forceAll;
        int tempoOffset;
        std::vector<std::string> expected;
    };
    // Without a tempo-linked parameter, #4 is dropped because its new value is a tempo value; with
    // offset 4 linked it is sent. Forcing adds the unchanged but allowed Type 2 #0, yet brings
    // back neither #4 nor #5, so it overrides the comparison and not the write rules. Parameter
    // labels count from 0, while "Custom 2" is the control at index 1.
    const Case cases[] = {
        {false, -1, {"Type 1 #3", "Type 2 #1", "Custom 2", "ADJUST"}},
        {false, 4, {"Type 1 #3", "Type 1 #4", "Type 2 #1", "Custom 2", "ADJUST"}},
        {true, -1, {"Type 1 #3", "Type 2 #0", "Type 2 #1", "Custom 2", "ADJUST"}},
    };
    for (const auto& c : cases) {
        const auto messages = scalarFrameMessages(from, to, {PCMProductID::pcm91}, 0, allowed, c.forceAll,
                                                  writesWithTempoAt(c.tempoOffset));
        EXPECT_EQ(labels(messages), c.expected) << c.forceAll << c.tempoOffset;
    }
    // Nothing allowed: only the controls go.
    EXPECT_EQ(labels(scalarFrameMessages(from, to, {PCMProductID::pcm91}, 0, {}, true, writesWithTempoAt(-1))),
              (std::vector<std::string>{"Custom 2", "ADJUST"}));

    const auto both = scalarFrameMessages(from, to, {PCMProductID::pcm90, PCMProductID::pcm91}, 3, allowed, false,
                                          writesWithTempoAt(-1));
    // Four messages for each of two products. Entries 0 and 4 are both Type 1 #3, which shows that
    // one product's messages are all listed before the next product's begin.
    ASSERT_EQ(both.size(), 8u);
    EXPECT_EQ(both[0].data, PCM91SysEx::parameterValueMessage(3, PCMProductID::pcm90, PCMParameterType::patchable, 3,
                                                              false, plain(7).messageValue()));
    EXPECT_EQ(both[4].data, PCM91SysEx::parameterValueMessage(3, PCMProductID::pcm91, PCMParameterType::patchable, 3,
                                                              false, plain(7).messageValue()));
}

// The edited sound's measured metadata says what may be written singly; the device's own
// specification of a parameter overrides what the tables allow a transition.
TEST(ScalarTransitionWrites, TheMeasuredMetadataAndTheDevicesWordDecide)
{
    const PCMEffect edited = effectNamed("A");
    EditorParameterMetadata generic = measured(1, 13, 100);
    // Marks the entry as not measured, so it cannot vouch for a single write by itself.
    generic.cameFromDeviceMap = false;
    const std::vector<EditorParameterMetadata> metadata{
        measured(1, 12, 100, "Time", EditorParameterMetadata::tempoLinkableFlag), generic};
    EXPECT_EQ(scalarWriteMetadata(edited.algorithmID, 1, 12, edited, metadata, nullptr),
              (ScalarWriteMetadata{true, EditorParameterMetadata::tempoLinkableFlag}));
    EXPECT_EQ(scalarWriteMetadata(edited.algorithmID, 1, 13, edited, metadata, nullptr), std::nullopt)
        << "generic metadata, and no device map to ask";
    EXPECT_EQ(scalarWriteMetadata(uint8_t(edited.algorithmID + 1), 1, 12, edited, metadata, nullptr), std::nullopt)
        << "the metadata describes another algorithm";
    // Neither metadata entry has offset 256, and there is no map to fall back on.
    EXPECT_EQ(scalarWriteMetadata(edited.algorithmID, 1, 256, edited, metadata, nullptr), std::nullopt);

    ParameterSpecifications specifications;
    PCMParameterSpecification off;
    off.flags = EditorParameterMetadata::inactiveFlag;
    specifications[{1, 12}] = off;
    specifications[{2, 31}] = PCMParameterSpecification{};
    // With no specifications {1, 12} is allowed, so its absence from the next result can come only
    // from the inactive flag the device reported.
    EXPECT_TRUE(scalarTransitionAllowedKeys(edited, edited, metadata, {}, edited.algorithmID, nullptr).count({1, 12}));
    const auto allowed = scalarTransitionAllowedKeys(edited, edited, metadata, specifications, edited.algorithmID, nullptr);
    EXPECT_FALSE(allowed.count({1, 12}));
    // No metadata entry covers {2, 31}; the device's specification of it is present and was not
    // flagged inactive here.
    EXPECT_TRUE(allowed.count({2, 31}));
}

// What the device said of the edited algorithm's parameters is no word on another algorithm's:
// towards a sound of another algorithm the device map's record of it decides, or its own catalog.
TEST(ScalarTransitionWrites, TowardsAnotherAlgorithmOnlyItsOwnRecordsDecide)
{
    const PCMEffect edited = effectNamed("A", 1);
    const PCMEffect target = effectNamed("B", 3);
    // Both entries describe the edited algorithm 1. Offset 40 is there to show up in the last
    // result if they were wrongly applied to algorithm 3.
    const std::vector<EditorParameterMetadata> metadata{measured(1, 0, 100), measured(1, 40, 100)};
    ParameterSpecifications specifications;
    PCMParameterSpecification off;
    off.flags = EditorParameterMetadata::inactiveFlag;
    specifications[{1, 0}] = off; // the edited algorithm has no Mix

    // The same specification does block {1, 0} while the target keeps the edited algorithm; the
    // next call differs from this one just in its target.
    EXPECT_FALSE(scalarTransitionAllowedKeys(edited, edited, metadata, specifications, 1, nullptr).count({1, 0}));
    const auto byCatalog = scalarTransitionAllowedKeys(edited, target, metadata, specifications, 1, nullptr);
    EXPECT_TRUE(byCatalog.count({1, 0})) << "the target's catalog lists its Mix";

    const auto map = testsupport::sharedCompleteMap();
    const auto algorithm = map ? map->algorithm(3) : std::nullopt;
    // Covers both a map that could not be had and a map without algorithm 3, since either leaves
    // the optional empty.
    ASSERT_TRUE(algorithm);
    ParameterKeySet mapped;
    for (const auto& parameter : algorithm->parameters)
        if (parameter.type != 0 && !parameter.isInactive() && !parameter.isUnknown())
            mapped.insert({parameter.type, parameter.offset});
    // A precondition of the final check: if the map listed {1, 40} for algorithm 3, a key leaking
    // in from the edited sound's metadata would go unnoticed.
    ASSERT_FALSE(mapped.count({1, 40}));
    EXPECT_EQ(scalarTransitionAllowedKeys(edited, target, metadata, specifications, 1, map.get()), mapped);
}

} // namespace
} // namespace ostrel
