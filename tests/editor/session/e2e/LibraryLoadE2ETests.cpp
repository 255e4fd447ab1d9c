#include "SnapshotStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// The device took the load's Program Change but its Current Edit Buffer never came whole: the
// device plays the new program while the editor still holds the old sound. The editor no longer
// shows that sound as the device's: it is marked as not in the PCM, its edits stay in the editor,
// and Read PCM reads the program that plays.
TEST(LibraryLoadE2E, ALoadWhoseReadFailsLeavesTheSoundMarkedAsNotTheDevices)
{
    const std::string notRead = "Preset changed in PCM, but its edit buffer was not received. Local sound preserved; "
                                "Save current is disarmed. The PCM plays P2 0.5, which the editor has not read: edits "
                                "stay in the editor until Read PCM or Send to PCM.";
    struct Case {
        const char* name;
        std::function<void(VOR91Emulator&)> fault;
        std::string status;
    };
    const Case cases[] = {
        // Not a byte back: the route is taken for lost as well, and that is said last.
        {"no answer", [](VOR91Emulator& d) { d.dropNextReplies(2); },
         "VOR 91 disconnected · the editor keeps the edited sound."},
        {"answers cut short", [](VOR91Emulator& d) { d.truncateNextReplies(2); }, notRead},
        {"a bad checksum", [](VOR91Emulator& d) { d.corruptNextChecksums(1); }, notRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorSession h;
        openReadAndDiscover(h);
        auto& v = h.view();
        const PCMEffect before = *v.effect();
        h.device.programs[{2, 5}] = VOR91Emulator::makeEffect("Target", 3);
        c.fault(h.device);
        v.loadLibraryPresetForEditing(*libraryEntry(h, 2, 5));
        ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Disarmed preset identity"); }, 40));
        EXPECT_FALSE(v.isReadingCurrentBuffer());
        ASSERT_EQ(h.device.currentEditBuffer.name, "Target") << "the device took the Program Change";
        EXPECT_EQ(v.effect(), before) << "the editor keeps its sound";
        EXPECT_TRUE(v.offlineSoundAwaitsSend());
        EXPECT_FALSE(v.isLiveEditingEnabled());
        EXPECT_FALSE(v.presetFacts().loadedLibraryPreset);
        EXPECT_EQ(v.readStatus(), c.status);
        EXPECT_TRUE(v.errorText()) << "the read's failure is still told";
        EXPECT_TRUE(h.logged("the PCM plays P2 0.5, not the edited sound, until Read PCM or Send to PCM"));

        // An edit does not reach the device as a change of the sound it plays.
        const size_t heard = h.heard().size();
        v.setType1Value(3, PCMParameterValue::fromAbsoluteValue(7));
        h.advance(2);
        EXPECT_TRUE(std::none_of(h.heard().begin() + std::ptrdiff_t(heard), h.heard().end(), [](const Bytes& m) {
            return m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID;
        }));
        EXPECT_EQ(h.device.currentEditBuffer, (h.device.programs[{2, 5}]));

        // Read PCM reads the program that plays, and the editor shows it as the device's again.
        const size_t selections = programSelections(h, 0).size();
        v.readPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return v.effect() && v.effect()->name == "Target"; }, 20))
            << v.readStatus().value_or("");
        EXPECT_EQ(v.effect(), h.device.currentEditBuffer);
        EXPECT_FALSE(v.offlineSoundAwaitsSend());
        EXPECT_EQ(programSelections(h, 0).size(), selections + 1) << "P2 0.5 is selected once more before its read";
    }
}

} // namespace
} // namespace ostrel
