/*
 * Tests DeviceMap::validateStructure, which compares a decoded map with its manifest, with the
 * approved figures and with itself. The helper validationFailure derives a sound manifest and
 * fitting figures from the document as it stands, then turns the thrown LoadFailure into its
 * message. A test therefore damages one thing and reads off which check noticed it. Where the
 * damage would also upset the counts, a test either calls recount() so that a later check is
 * reached, or leaves the counts alone because their mismatch is the point.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <functional>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::SyntheticDeviceMap;

// Validates the document against a manifest made from it (after `editManifest`) and the approved
// figures of its counts; answers the failure's message, or an empty text when it passes.
std::string validationFailure(const SyntheticDeviceMap& map,
                              const std::function<void(DeviceMapManifest&)>& editManifest = {},
                              std::optional<DeviceMapApprovedDataset> approved = std::nullopt)
{
    // Built from the document after the test has changed it, so document edits reach both sides
    // and only editManifest makes the two disagree.
    auto manifest = map.manifestFor("");
    if (editManifest)
        editManifest(manifest);
    try {
        // The default figures are derived from the same map, so a changed count alone does not
        // conflict with them; only a caller that passes its own figures can cause that.
        DeviceMap::validateStructure(map.document, manifest, approved.value_or(map.approvedDataset()));
        return {};
    } catch (const DeviceMap::LoadFailure& failure) {
        // Other exception types are not caught and fail the test. A LoadFailure with an empty
        // message would look like a pass.
        return failure.message;
    }
}

// These messages are compared whole, so a test shows not only that a map is refused but also which
// of the checks refused it.
constexpr const char* provenanceMessage = "The device-map provenance or counts do not match the manifest.";
constexpr const char* inputsMessage = "The capture input list or SHA-256 values do not match the manifest.";
constexpr const char* approvedMessage = "The device-map control counts do not match the approved Stage 2 dataset.";
constexpr const char* dedupMessage = "The deduplication results or their derived counts are inconsistent.";
constexpr const char* contentMessage = "The device-map content does not match its control counts.";
constexpr const char* addressMessage = "The device map contains a duplicate or invalid factory-preset address.";
constexpr const char* categoryMessage = "The derived parameter-category counts do not match the device-map content.";

TEST(DeviceMapStructure, ASoundSyntheticMapPasses)
{
    SyntheticDeviceMap map;
    map.addAllLayers();
    EXPECT_EQ(validationFailure(map), "");
}

TEST(DeviceMapStructure, ProvenanceAndInputsMustMatchTheManifest)
{
    SyntheticDeviceMap map;
    // Each call builds a new manifest, so the edits in this test do not add up and the map stays
    // sound throughout. One added space is enough, since the text is compared exactly.
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.generatedAt += " "; }), provenanceMessage);
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.builderVersion = "other"; }), provenanceMessage);
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.counts.dedupMismatches += 1; }), provenanceMessage);
    // The entries are the same but their order is not, so the inputs are compared position by
    // position.
    EXPECT_EQ(validationFailure(map, [](auto& m) { std::swap(m.inputs[0], m.inputs[1]); }), inputsMessage);
    // An absent role is not equal to a recorded one; leaving it out does not act as a wildcard.
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.inputs[0].role.reset(); }), inputsMessage);
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.inputs[2].sha256[0] = 'X'; }), inputsMessage);
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.inputs.pop_back(); }), inputsMessage);
}

TEST(DeviceMapStructure, VersionIsCheckedFirst)
{
    SyntheticDeviceMap map;
    map.document.schemaVersion = 2;
    // Two faults at once, the version in the map and the date text in the manifest. The version
    // message shows which check runs first.
    EXPECT_EQ(validationFailure(map, [](auto& m) { m.generatedAt = "other"; }), "Unsupported device-map version: 2.");
}

TEST(DeviceMapStructure, CountsMustBeTheApprovedDataset)
{
    SyntheticDeviceMap map;
    // Without approved figures nothing passes.
    EXPECT_EQ(validationFailure(map, {}, DeviceMapApprovedDataset{}), approvedMessage);
    auto approved = map.approvedDataset();
    // The document still agrees with its manifest here; a single approved figure that is off by
    // one has to be enough.
    ++*approved.capturedValueTexts;
    EXPECT_EQ(validationFailure(map, {}, approved), approvedMessage);

    // Categories that add up to one less than the parameter count, everything else in order.
    SyntheticDeviceMap shortSum;
    // The manifest and the approved figures are derived from the lowered count and agree with it,
    // so what fails is the sum of the categories.
    --shortSum.document.counts.offlineMeasured;
    EXPECT_EQ(validationFailure(shortSum), approvedMessage);

    SyntheticDeviceMap negative;
    // Again the derived figures carry the same negative number, so equality with them does not
    // help: the count itself is refused.
    negative.document.counts.unresolvedSoftRows = -1;
    EXPECT_EQ(validationFailure(negative), approvedMessage);

    // Sums beyond 64 bits are a mismatch, not a wrapped figure that happens to match.
    SyntheticDeviceMap huge;
    auto& counts = huge.document.counts;
    counts.offlineMeasured = INT64_MAX;
    counts.offlineDedupVerified = INT64_MAX;
    // Twice INT64_MAX is 2^64 - 2. Adding 2 and the parameters that the other categories leave
    // over brings the sum to 2^64 + parameters, which wraps to exactly the parameter count in 64
    // bits.
    counts.unverified = 2 + counts.parameters - counts.dependentWithTable - counts.dependentWithoutTable -
                        counts.tempoCapable - counts.inactiveMaximumZero;
    EXPECT_EQ(validationFailure(huge), approvedMessage);
}

// Each case edits one result and recounts, so the totals fit and the result itself has to be found
// inconsistent. The end of the test does the reverse: sound results with wrong totals.
TEST(DeviceMapStructure, DeduplicationResultsMustAgreeWithTheirCounts)
{
    struct Case {
        const char* what;
        std::function<void(DeviceMapDedupVerification&)> edit;
        bool passes;
    };
    // A range from 0 to maximum has maximum + 1 texts, so that many differences are possible and
    // one more is not. A match must have no differences.
    const Case cases[] = {
        {"match with a difference", [](auto& r) { r.matches = true, r.differenceCount = 1; }, false},
        {"more differences than texts", [](auto& r) { r.matches = false, r.differenceCount = r.maximum + 2; }, false},
        {"every text differs", [](auto& r) { r.matches = false, r.differenceCount = r.maximum + 1; }, true},
        {"negative difference", [](auto& r) { r.matches = false, r.differenceCount = -1; }, false},
        {"repeated combination", [](auto& r) { r.combinationID = "wet-1"; }, false},
    };
    for (const auto& c : cases) {
        SyntheticDeviceMap map;
        c.edit(map.document.dedupVerification[3]);
        // Without the recount, changing a match into a mismatch would already fail on the totals,
        // and the passing case could not pass.
        map.recount();
        EXPECT_EQ(validationFailure(map), c.passes ? "" : dedupMessage) << c.what;
    }
    SyntheticDeviceMap wrongMatches;
    // One is moved from mismatches to matches, so their sum stays right and only a comparison with
    // the results themselves shows the error.
    ++wrongMatches.document.counts.dedupMatches;
    --wrongMatches.document.counts.dedupMismatches;
    EXPECT_EQ(validationFailure(wrongMatches), dedupMessage);
}

TEST(DeviceMapStructure, ContentMustMatchTheCounts)
{
    SyntheticDeviceMap shifted;
    // The number of algorithms stays the same and the tables below are shifted along with them, so
    // the failure comes from the ids, which no longer start at 0.
    for (auto& algorithm : shifted.document.algorithms)
        ++algorithm.id;
    for (auto& table : shifted.document.valueText.tables)
        ++table.algorithmID;
    EXPECT_EQ(validationFailure(shifted), contentMessage);

    SyntheticDeviceMap entries;
    entries.document.algorithms[2].softRowDictionary.entries.pop_back();
    EXPECT_EQ(validationFailure(entries), contentMessage); // validCount is not consulted

    SyntheticDeviceMap unresolved;
    // The count of unresolved Soft Rows is not raised to go with it, so the content and the counts
    // differ by one.
    unresolved.document.presets[7].softRows[2].state = DeviceMapSoftRowState::unresolved;
    EXPECT_EQ(validationFailure(unresolved), contentMessage);
}

TEST(DeviceMapStructure, FactoryPresetAddressesAreInRangeAndUnique)
{
    // The first two go one past the end, since banks run from 0 to 8 and programs from 0 to 49.
    // The third gives two presets the same valid address.
    const std::function<void(DeviceMapPreset&, DeviceMapPreset&)> edits[] = {
        [](auto& a, auto&) { a.bank = 9; },
        [](auto& a, auto&) { a.program = 50; },
        [](auto& a, auto& b) { a.bank = b.bank, a.program = b.program; },
    };
    for (const auto& edit : edits) {
        SyntheticDeviceMap map;
        // Both presets are passed to each edit, though only the third one needs a neighbour to
        // copy from.
        edit(map.document.presets[10], map.document.presets[11]);
        EXPECT_EQ(validationFailure(map), addressMessage);
    }
}

TEST(DeviceMapStructure, AddressesArePerAlgorithm)
{
    SyntheticDeviceMap map;
    auto& parameters = map.document.algorithms[3].parameters;
    // The two parameters now share an offset within one algorithm. The message names the
    // algorithm, because uniqueness is checked inside each one.
    parameters[SyntheticDeviceMap::unnamed].offset = parameters[SyntheticDeviceMap::link].offset;
    EXPECT_EQ(validationFailure(map), "Algorithm 3 contains a duplicate parameter address.");

    SyntheticDeviceMap positions;
    auto& entries = positions.document.algorithms[6].softRowDictionary.entries;
    entries[1].column = entries[0].column;
    EXPECT_EQ(validationFailure(positions), "Algorithm 6 contains a duplicate Soft Row position.");
    // Every algorithm of the synthetic map already shares its addresses with the others.
    EXPECT_EQ(validationFailure(SyntheticDeviceMap()), "");
}

TEST(DeviceMapStructure, ValueTextTables)
{
    // Adds an edited copy of an existing table and recounts, so the totals include the extra table
    // and the checks on the tables themselves are reached.
    const auto withTable = [](std::function<void(DeviceMapValueTextTable&)> edit) {
        SyntheticDeviceMap map;
        auto extra = map.document.valueText.tables[0]; // algorithm 0, "Mix"/"Wet", maximum 100
        edit(extra);
        map.document.valueText.tables.push_back(extra);
        map.recount();
        return validationFailure(map);
    };
    // The maximum is part of a table's identity: with 99 instead of 100 the copy is a table of its
    // own, and dropping one text leaves the 100 it needs.
    EXPECT_EQ(withTable([](auto& t) { t.maximum = 99, t.texts.pop_back(); }), "");
    EXPECT_EQ(withTable([](auto&) {}), "The device map contains a duplicate table for 0/Mix/Wet.");
    EXPECT_EQ(withTable([](auto& t) { t.maximum = 9, t.texts.resize(10); }), "");
    // Values 0 to 9 need 10 texts; nine are one short.
    EXPECT_EQ(withTable([](auto& t) { t.maximum = 9, t.texts.resize(9); }),
              "Table 0/Mix/Wet does not contain maximum+1 texts.");
    // A table marked constant for the factory presets may hold a single text for its whole range.
    // The flag has to be true: with false, the usual length applies again.
    EXPECT_EQ(withTable([](auto& t) { t.maximum = 9, t.texts.resize(1), t.constantForFactoryPresets = true; }), "");
    EXPECT_EQ(withTable([](auto& t) { t.maximum = 9, t.texts.resize(1), t.constantForFactoryPresets = false; }),
              "Table 0/Mix/Wet does not contain maximum+1 texts.");
}

TEST(DeviceMapStructure, EachParameterFallsInTheFirstCategoryThatApplies)
{
    // Counts are set by hand here: a misclassified parameter then shows as a count mismatch.
    SyntheticDeviceMap map;
    auto& wet = map.document.algorithms[0].parameters[SyntheticDeviceMap::wet];
    wet.maximum = 0;
    wet.flags = 0x01; // inactive first, tempo-capable only after
    auto& counts = map.document.counts;
    // The parameter leaves the measured category for the inactive one. The sum stays the same, so
    // only the classification decides whether the map passes.
    --counts.offlineMeasured;
    ++counts.inactiveMaximumZero;
    EXPECT_EQ(validationFailure(map), "");

    // Bit 3 alone does not make a parameter inactive for the counts.
    SyntheticDeviceMap flagged;
    flagged.document.algorithms[1].parameters[SyntheticDeviceMap::link].flags = 0x08;
    EXPECT_EQ(validationFailure(flagged), "");

    // A dependent parameter without a table is counted, never refused.
    SyntheticDeviceMap dependent;
    dependent.document.algorithms[2].parameters[SyntheticDeviceMap::wet].displayClass =
        DeviceMapDisplayClass::dependent;
    // The evidence table for "Wet" is still there, so the parameter counts as dependent with a
    // table.
    ++dependent.document.counts.dependentWithTable;
    --dependent.document.counts.offlineMeasured;
    EXPECT_EQ(validationFailure(dependent), "");
    // The same map with the parameter booked as having no table: the total is unchanged, so the
    // sum check passes and the comparison by category finds the error.
    --dependent.document.counts.dependentWithTable;
    ++dependent.document.counts.dependentWithoutTable;
    EXPECT_EQ(validationFailure(dependent), categoryMessage);

    SyntheticDeviceMap screened;
    screened.document.valueText.tables[1].evidence = DeviceMapEvidence::sampleScreened; // algorithm 0 "Mstr Dly"
    // Evidence that was only screened by samples does not count as verified, so the parameter of
    // this table moves to the unverified ones.
    --screened.document.counts.offlineDedupVerified;
    ++screened.document.counts.unverified;
    EXPECT_EQ(validationFailure(screened), "");
}

TEST(DeviceMapStructure, TempoRateLeansOnTheSharedTable)
{
    // Without the shared Tempo Rate table, algorithm 1's "Tempo"/"Rate" has no evidence.
    SyntheticDeviceMap unshared;
    unshared.document.valueText.tables[2].constantForFactoryPresets.reset(); // algorithm 0's shared table
    // Without the flag the table needs 360 + 1 = 361 texts. Filling it up keeps it valid for
    // algorithm 0, so the failure comes from algorithm 1, which has lost the table it relied on.
    unshared.document.valueText.tables[2].texts.resize(361, "Tempo");
    EXPECT_EQ(validationFailure(unshared), "The evidence table is missing for algorithm 1, Tempo/Rate/360.");

    SyntheticDeviceMap otherMaximum;
    // The shared table covers a maximum of 360 and nothing else, so a parameter with 359 finds no
    // evidence although its name is the same.
    otherMaximum.document.algorithms[2].parameters[SyntheticDeviceMap::tempoRate].maximum = 359;
    EXPECT_EQ(validationFailure(otherMaximum), "The evidence table is missing for algorithm 2, Tempo/Rate/359.");
}

} // namespace
} // namespace ostrel
