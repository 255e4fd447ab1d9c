/*
 * Checks the value texts, unit explanations, matrix layout and ADJUST summary that are worked out
 * without asking the device. The fixtures hold a sound, its metadata and a device map in a fake
 * session context, and the tests change that context between calls to the same object. Most
 * answers follow the change at once, but the matrix is kept until the algorithm or the metadata
 * differs. Tests of the matrix therefore swap the map and the metadata separately, to tell a kept
 * result from a new build.
 */
#include "editor/session/metadata/OfflineValueTexts.h"

#include "../FakeSessionContext.h"
#include "FakeMetadataHost.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr uint8_t type1 = 1;
constexpr uint8_t algorithm = 3;
const PCMParameterKey wet{type1, 0}, masterDelay{type1, 1}, tap{type1, 2}, level{type1, 4}, link{type1, 5},
    spread{type1, 6};

// The edited sound and its catalogue, the map with every layer, and nothing loaded from a preset.
struct Texts {
    // The map is set after the members are built, so they must look it up in the context when
    // asked. The matrix test relies on this when it swaps maps.
    Texts() { context.map = testsupport::sharedCompleteMap(); }
    FakeSessionContext context;
    FakeMetadataHost editor;
    DeviceMapMetadata deviceMap{context, editor};
    OfflineValueTexts texts{context, deviceMap};
};

// A VOR 91 sound of an algorithm the device map knows, its Mix patched when asked.
struct ValueTextStage : Texts {
    explicit ValueTextStage(bool mixPatched = false)
    {
        PCMEffect sound = VOR91Emulator::makeEffect("Mapped", algorithm);
        sound.type1Parameters[wet.offset] = PCMParameterValue::fromAbsoluteValue(50);
        // The tap's table depends on this value: at 50 there is a tempo table, and at 0, set later
        // in a test, there is none.
        sound.type1Parameters[masterDelay.offset] = PCMParameterValue::fromAbsoluteValue(50);
        if (mixPatched) {
            sound.patches[0].isConnected = true;
            sound.patches[0].pointCount = 2;
            // List 1 and index 7 are the same pair the Wet metadata carries below, which is what
            // ties this patch to that parameter.
            sound.patches[0].destinationListID = 1;
            sound.patches[0].destinationListIndex = 7;
        }
        context.sound = sound;
        context.product = PCMProductID::pcm91;
        EditorParameterMetadata mix;
        mix.key = wet;
        mix.parameterName = "Wet";
        mix.maximumValue = 100;
        mix.destinationListID = 1;
        mix.destinationListIndex = 7;
        context.metadata = {mix};
    }
};

TEST(OfflineValueTexts, TheUnitExplanationNamesWhatDecidesTheText)
{
    const std::string closing = "The slider or Exact sets the stored number.";
    struct Case {
        bool mixPatched;
        PCMParameterKey key;
        std::string reason;
    };
    // The same parameter gets another reason once Mix is patched: Wet goes from having no measured
    // units to being moved live, and Level, which is linked to it, changes as well without a patch
    // of its own.
    const Case cases[] = {
        {false, level, "Linked to Mix Wet: the PCM works out this text, so a unit can't be typed. "},
        {false, spread, "Linked to Reverb Link, Reverb Size: the PCM works out this text, so a unit can't be typed. "},
        {false, wet, "The PCM shows this text and there are no measured units for it, so a unit can't be typed. "},
        {true, wet,
         "A patch (such as ADJUST) moves this value, so the PCM shows its text live and a unit can't be "
         "typed. "},
        {true, level,
         "Linked to Mix Wet, which a patch moves, so the PCM shows this text live and a unit can't be "
         "typed. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key.offset << (c.mixPatched ? " with Mix patched" : ""));
        ValueTextStage stage(c.mixPatched);
        EXPECT_EQ(stage.texts.unitEntryExplanation(PCMParameterType::patchable, c.key.offset), c.reason + closing);
    }
    // With no sound and no metadata there is no particular reason to give, so a general sentence
    // stands before the same closing words.
    Texts empty;
    EXPECT_EQ(empty.texts.unitEntryExplanation(PCMParameterType::patchable, 0),
              "Units are not available for this value. " + closing);
}

TEST(OfflineValueTexts, TablesComeFromTheMapAFormulaOrTheTempoTables)
{
    ValueTextStage stage;
    const auto& s = stage.texts;
    const auto measured = s.table(wet);
    ASSERT_TRUE(measured);
    // The note tells where a table came from: a table measured in the map has none, while formula
    // and tempo tables name theirs.
    EXPECT_FALSE(measured->note);
    const auto formula = s.table(level); // worked out from Mix's value
    ASSERT_TRUE(formula);
    EXPECT_EQ(formula->note, "D2 formula");
    const auto tempo = s.table(tap);
    ASSERT_TRUE(tempo);
    EXPECT_EQ(tempo->note, "Phase T");
    // The table is indexed by stored value and keeps the padding of the display text;
    // displayText() returns the same entry for value 1 without the spaces.
    EXPECT_EQ(tempo->texts[1], "    62 ms           ");
    EXPECT_EQ(s.displayText(type1, tap.offset, PCMParameterValue::fromAbsoluteValue(1)), "62 ms") << "trimmed";
    // The influencers come as key and label pairs, and one may be of another parameter type:
    // Reverb Size has type 2, while the parameter asked about has type 1.
    EXPECT_EQ(s.displayInfluencers(PCMParameterType::patchable, spread.offset),
              (std::vector<std::pair<PCMParameterKey, std::string>>{{link, "Reverb Link"},
                                                                    {PCMParameterKey{2, 0}, "Reverb Size"}}));

    // A delay tap whose Master Delay stands at 0 has no table of its own.
    stage.context.sound->type1Parameters[masterDelay.offset] = PCMParameterValue::fromAbsoluteValue(0);
    EXPECT_FALSE(s.table(tap));

    // A PCM 90 sound not loaded from a factory preset gets nothing from the map.
    stage.context.product = PCMProductID::pcm90;
    // This step comes last because the product change turns off everything the map supplied, even
    // the Wet table that was found above.
    EXPECT_FALSE(s.available());
    EXPECT_FALSE(s.table(wet));
    EXPECT_FALSE(s.displayText(type1, wet.offset, PCMParameterValue::fromAbsoluteValue(3)));
    EXPECT_TRUE(s.displayInfluencers(PCMParameterType::patchable, spread.offset).empty());
    EXPECT_FALSE(s.matrixLayout());
}

// A map whose algorithm 3 has one matrix row, "Reverb", with a cell at each of `names`.
std::shared_ptr<const DeviceMap> mapWithReverbRow(const testsupport::ScratchFolder& folder, const std::string& bundle,
                                                  const std::vector<std::string>& names)
{
    testsupport::SyntheticDeviceMap synthetic;
    auto& dictionary = synthetic.document.algorithms[algorithm].softRowDictionary;
    dictionary.entries.clear();
    for (size_t column = 0; column < names.size(); ++column)
        dictionary.entries.push_back({0, uint8_t(column), "Reverb " + names[column]});
    dictionary.validCount = int64_t(names.size());
    // The recount follows the edits and comes before loading, so the counts in the loaded map fit
    // the replaced entries.
    synthetic.recount();
    return synthetic.load(folder.path() / bundle);
}

EditorParameterMetadata reverbParameter(int offset, const std::string& name)
{
    EditorParameterMetadata entry;
    entry.key = {type1, offset};
    // The row name and parameter name together match the "Reverb Size" form of the map's entries.
    entry.rowName = "Reverb";
    entry.parameterName = name;
    entry.maximumValue = 100;
    entry.destinationListIndex = uint16_t(offset);
    return entry;
}

std::vector<std::string> cellLabels(const std::optional<PCMMatrixLayout>& layout)
{
    // Gives each cell as its label and its number of parameters, such as "Size:1". No layout and a
    // layout without cells both give an empty list, so the tests check for a missing matrix
    // directly.
    std::vector<std::string> labels;
    if (layout)
        for (const auto& row : layout->rows)
            for (const auto& cell : row.cells)
                labels.push_back(cell.label + ":" + std::to_string(cell.parameters.size()));
    return labels;
}

// The matrix is built from the map's Soft Row positions once for an algorithm and its metadata: a
// map read anew does not rebuild it, new metadata or another algorithm does. A build that gives no
// matrix is kept as well.
TEST(OfflineValueTexts, TheMatrixIsBuiltOncePerAlgorithmAndMetadata)
{
    testsupport::ScratchFolder folder;
    // Each map gets a bundle name of its own, so the three can lie side by side in one scratch
    // folder.
    const auto twoCells = mapWithReverbRow(folder, "two", {"Size", "Level"});
    const auto oneCell = mapWithReverbRow(folder, "one", {"Size"});
    const auto noCell = mapWithReverbRow(folder, "none", {"Depth"});
    ASSERT_TRUE(twoCells && oneCell && noCell);
    Texts stage;
    stage.context.sound = VOR91Emulator::makeEffect("Mapped", algorithm);
    stage.context.product = PCMProductID::pcm91;
    const std::vector<EditorParameterMetadata> sizeAndLevel = {reverbParameter(0, "Size"), reverbParameter(1, "Level")};
    stage.context.metadata = sizeAndLevel;
    const auto& texts = stage.texts;

    stage.context.map = twoCells;
    EXPECT_EQ(cellLabels(texts.matrixLayout()), (std::vector<std::string>{"Size:1", "Level:1"}));
    stage.context.map = oneCell;
    EXPECT_EQ(cellLabels(texts.matrixLayout()), (std::vector<std::string>{"Size:1", "Level:1"}))
        << "the same algorithm and metadata keep the matrix built";
    stage.context.metadata[1].maximumValue = 99;
    // The new build finally uses the one-cell map set earlier. Both parameters land in its only
    // cell, so the count of 2 proves that the matrix was not the kept one.
    EXPECT_EQ(cellLabels(texts.matrixLayout()), (std::vector<std::string>{"Size:2"})) << "new metadata builds anew";

    // A parameter at maximum 0 is left out of its cell; a cell left empty goes.
    stage.context.metadata = sizeAndLevel;
    stage.context.map = twoCells;
    // A changed maximum is also new metadata, so this both forces the build with the two-cell map
    // and empties the Size cell.
    stage.context.metadata[0].maximumValue = 0;
    EXPECT_EQ(cellLabels(texts.matrixLayout()), (std::vector<std::string>{"Level:1"}));

    // No matrix is remembered too, until the metadata changes.
    stage.context.metadata = sizeAndLevel;
    stage.context.map = noCell;
    EXPECT_FALSE(texts.matrixLayout());
    stage.context.map = twoCells;
    // The two-cell map would give a matrix here, so a missing one shows that the earlier empty
    // result was kept and not tried again.
    EXPECT_FALSE(texts.matrixLayout());
    // Replacing the last entry with an equal one changes the stored object but not its value, so
    // the metadata must be compared by content.
    stage.context.metadata.pop_back();
    stage.context.metadata.push_back(reverbParameter(1, "Level"));
    EXPECT_FALSE(texts.matrixLayout()) << "equal metadata is the same metadata";
    // One trailing space is enough of a difference to build again, and the cell is still labelled
    // "Level".
    stage.context.metadata[1].parameterName = "Level ";
    EXPECT_EQ(cellLabels(texts.matrixLayout()), (std::vector<std::string>{"Size:1", "Level:1"}));

    // Another algorithm builds its own, here none: its positions are the map's defaults.
    stage.context.sound = VOR91Emulator::makeEffect("Other", 2);
    EXPECT_FALSE(texts.matrixLayout());
}

TEST(OfflineValueTexts, TheAdjustSummaryNamesWherePatchesFromAdjustLead)
{
    constexpr uint8_t adjust = 157;
    struct Patch {
        uint8_t source;
        uint16_t destination; // index in destination list 1
        uint8_t points;
    };
    struct Case {
        const char* name;
        std::vector<Patch> patches;
        std::string summary;
    };
    // In the last case the first patch leads to index 8, Delay Time, the second has source 158 and
    // is skipped, and the third leads to index 7, Mix Wet. The names follow the order of the
    // patches, not that of the metadata, which lists Wet first.
    const Case cases[] = {
        {"none", {}, "ADJUST is not patched to any parameter in this preset."},
        {"from another source, or without points",
         {{158, 7, 2}, {adjust, 7, 0}},
         "ADJUST is not patched to any parameter in this preset."},
        {"to a parameter the metadata does not list",
         {{adjust, 9, 2}},
         "ADJUST is not patched to any parameter in this preset."},
        {"two, in patch order", {{adjust, 8, 2}, {158, 7, 2}, {adjust, 7, 3}}, "Patched to: Delay Time, Mix Wet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValueTextStage stage;
        PCMEffect& sound = *stage.context.sound;
        // Patches are filled from slot 0 upward, so the order in a case is the order in the sound.
        for (size_t i = 0; i < c.patches.size(); ++i) {
            auto& patch = sound.patches[i];
            patch.isConnected = true;
            patch.sourceIndex = c.patches[i].source;
            patch.destinationListID = 1;
            patch.destinationListIndex = c.patches[i].destination;
            patch.pointCount = c.patches[i].points;
        }
        EditorParameterMetadata mix;
        mix.key = wet;
        mix.rowName = "Mix";
        mix.parameterName = "Wet";
        mix.destinationListID = 1;
        mix.destinationListIndex = 7;
        // Copying the first entry keeps destination list 1, so the two parameters are told apart
        // by index 7 or 8.
        EditorParameterMetadata time = mix;
        time.key = masterDelay;
        time.rowName = "Delay";
        time.parameterName = "Time";
        time.destinationListIndex = 8;
        stage.context.metadata = {mix, time};
        EXPECT_EQ(stage.texts.adjustPatchSummary(), c.summary);
    }
    Texts empty;
    EXPECT_EQ(empty.texts.adjustPatchSummary(), "") << "no sound";
}

} // namespace
} // namespace ostrel
