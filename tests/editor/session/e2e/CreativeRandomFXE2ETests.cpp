#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace ostrel {
namespace {
using namespace e2e;

// The device plays the map's factory content everywhere, P0 0.5 opened for editing; Random FX
// picks one of the map's factory presets at random.
struct RandomFXStage : SnapshotStage {
    RandomFXStage() : SnapshotStage(testsupport::sharedCompleteMap()) {}

    // The program Random FX selected on the device since `from`, if it selected exactly one.
    std::optional<std::pair<int, int>> picked(size_t from) const
    {
        const auto selections = programSelections(h, from);
        if (selections.size() != 1)
            return std::nullopt;
        return selections[0];
    }
};

// Random FX selects a factory preset other than the current one, holds edits while it loads,
// and then has the device's sound in the editor as that preset, one "Random FX" undo step.
TEST(CreativeRandomFXE2E, LoadsAFactoryPresetThenRecordsOneUndoStep)
{
    RandomFXStage stage;
    auto& v = stage.v;
    auto& h = stage.h;
    const size_t from = h.heard().size();
    const size_t steps = v.editHistorySteps().size();

    v.randomFX(0);
    h.advance(0.1);
    const auto pick = stage.picked(from);
    ASSERT_TRUE(pick);
    EXPECT_NE(*pick, (std::pair<int, int>{0, 5})) << "never the slot the editor is on";
    const auto entry = libraryEntry(h, pick->first, pick->second);
    ASSERT_TRUE(entry);
    EXPECT_EQ(v.readStatus(), "Loading " + PCMLibraryPreset::locationLabel(entry->bank, entry->program) + " " +
                                  entry->name + " in the VOR 91…");
    EXPECT_TRUE(v.isCreativeRandomBusy());
    EXPECT_FALSE(v.canEditParameters());

    ASSERT_TRUE(h.advanceUntil([&] { return !v.isCreativeRandomBusy(); }, 10));
    EXPECT_EQ(v.effect(), h.device.programs.at(*pick));
    EXPECT_EQ(v.presetFacts().loadedLibraryPreset, entry);
    EXPECT_EQ(v.readStatus(), "Random FX loaded. Sent 0 changed values.");
    EXPECT_EQ(v.editHistorySteps().size(), steps + 1);
    EXPECT_TRUE(v.canUndo());
    EXPECT_EQ(v.undoActionName(), "Random FX");
}

// With Controls Mix locked, the picked preset comes in with the editor's Mix, on the device too.
TEST(CreativeRandomFXE2E, ALockedControlsMixIsCarriedIntoThePickedPreset)
{
    RandomFXStage stage;
    auto& v = stage.v;
    stage.edit(0, 41);
    v.setControlsMixRandomizationLocked(true);
    v.randomFX(0);
    // The value is known taken once the reply lane's quiet interval has passed without a Failure.
    ASSERT_TRUE(stage.h.advanceUntil([&] { return !v.isCreativeRandomBusy(); }, 10));
    ASSERT_TRUE(v.effect());
    EXPECT_EQ(v.effect()->type1Parameters[0].absoluteValue(), 41);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0].absoluteValue(), 41) << "the device keeps it too";
    EXPECT_EQ(v.readStatus().value_or("").rfind("Random FX loaded with locked Controls Mix preserved. Sent ", 0), 0u)
        << v.readStatus().value_or("");
    EXPECT_TRUE(stage.h.logged("Creative Random preserved locked Controls Mix at 41"));
}

// The device refuses the locked Mix sent after the picked preset: Random FX has failed, the
// editor and the device go back to the sound from before it, and no "Random FX" step is left.
TEST(CreativeRandomFXE2E, ARefusedLockedControlsMixEndsRandomFXAsFailed)
{
    RandomFXStage stage;
    auto& v = stage.v;
    stage.edit(0, 41);
    const PCMEffect start = *v.effect();
    const std::string before = v.undoActionName();
    v.setControlsMixRandomizationLocked(true);
    const size_t from = stage.h.heard().size();
    v.randomFX(0);
    stage.h.device.refuseNextValueWrites(1);
    stage.h.advance(4);

    EXPECT_FALSE(stage.valueWrites(from).empty());
    EXPECT_EQ(v.errorText(), "Random FX final scalar state was not accepted (PCM returned Failure for one of the "
                             "scalar values). The editor is restoring the exact state from before the action.");
    EXPECT_FALSE(stage.h.logged("Random FX loaded"));
    EXPECT_TRUE(stage.h.logged("Random FX entered automatic pre-state recovery after scalar failure"));
    stage.h.advance(6);
    EXPECT_EQ(v.effect(), start);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters, start.type1Parameters);
    EXPECT_EQ(v.undoActionName(), before) << "the failed action leaves no step";
    EXPECT_FALSE(v.isCreativeRandomBusy());
}

// A Random FX or Wild FX asked for while one loads, or without an output, changes nothing.
TEST(CreativeRandomFXE2E, StartsThatCannotRunChangeNothing)
{
    {
        SCOPED_TRACE("a preset is loading");
        RandomFXStage stage;
        const size_t from = stage.h.heard().size();
        stage.v.randomFX(0);
        stage.h.advance(0.3);
        stage.v.wildFX(0); // the load's own gate answers before the action's
        EXPECT_EQ(stage.v.readStatus(), "Wild FX was not started because the selected PCM preset is still loading.");
        stage.h.advance(0.1);
        EXPECT_EQ(programSelections(stage.h, from).size(), 1u) << "Random FX's own selection only";
    }
    {
        SCOPED_TRACE("no MIDI output");
        RandomFXStage stage;
        const size_t from = stage.h.heard().size();
        stage.v.transport().selectDestination(std::nullopt);
        stage.v.randomFX(0);
        ASSERT_TRUE(stage.v.errorText());
        EXPECT_EQ(stage.v.errorText()->rfind("Random FX was not started because ", 0), 0u);
        EXPECT_FALSE(stage.v.isCreativeRandomBusy());
        EXPECT_EQ(stage.h.heard().size(), from);
    }
}

} // namespace
} // namespace ostrel
