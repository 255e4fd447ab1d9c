#include "SnapshotStage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {
using namespace e2e;

// The Library's Load selects the preset on the device, leaves the comparison snapshot it replaces
// and is one undo step, which puts the sound before it back.
TEST(LibraryLoadE2E, ALoadSelectsThePresetAndBecomesOneUndoStep)
{
    SnapshotStage stage;
    auto& v = stage.v;
    auto& h = stage.h;
    const PCMEffect start = *v.effect();
    v.captureComparisonSnapshot(2);
    ASSERT_EQ(v.activeComparisonSnapshotSlot(), 2);
    const PCMEffect target = VOR91Emulator::makeEffect("Target", 3);
    h.device.programs[{2, 5}] = target;
    const auto& presets = h.library().libraryPresets();
    const auto entry = std::find_if(presets.begin(), presets.end(),
                                    [](const PCMLibraryPreset& p) { return p.bank == 2 && p.program == 5; });
    ASSERT_NE(entry, presets.end());
    const PCMLibraryPreset preset = *entry;
    const size_t heard = h.heard().size();
    const int steps = int(v.editHistorySteps().size());

    v.loadLibraryPresetForEditing(preset);
    EXPECT_EQ(v.readStatus(), "Loading P2 0.5 " + preset.name + " in the VOR 91…");
    EXPECT_FALSE(v.activeComparisonSnapshotSlot());
    ASSERT_TRUE(h.advanceUntil([&] { return v.effect() == target && !v.isReadingCurrentBuffer(); }, 15));
    EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_EQ(int(v.editHistorySteps().size()), steps + 1);
    EXPECT_EQ(v.undoActionName(), "Load P2 0.5 " + preset.name);

    awaitDiscovery(h);
    v.undo();
    ASSERT_TRUE(h.advanceUntil([&] { return v.canRedo(); }, 120)) << v.readStatus().value_or("");
    EXPECT_EQ(v.effect(), start);
    EXPECT_EQ(v.redoActionName(), "Load P2 0.5 " + preset.name);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, start.type1Parameters) << "the device is back too";
}

} // namespace
} // namespace ostrel
