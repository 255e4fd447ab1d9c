/*
 * Checks that Revert puts the loaded baseline back into the editor as an undo step, and that it
 * leaves sound and history alone while something else holds the editor. Two hosts are kept apart:
 * `restoreEditor` serves the restore that Revert works through, and `editor` answers Revert's own
 * questions about Creative actions and preset loads. A flag set on the wrong one would not reach
 * the code it is meant for. The baseline and the edited sound both live in the context, and Revert
 * is possible while they differ.
 */
#include "../FakeSessionContext.h"
#include "FakeHistoryHost.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/LoadedPresetRevert.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Only the first value varies, so two sounds of the same name differ in exactly one place.
PCMEffect sound(const std::string& name, uint8_t mix)
{
    PCMEffect effect;
    effect.name = name;
    effect.algorithmID = 1;
    effect.type1Parameters = {PCMParameterValue{false, mix, 0}, PCMParameterValue{false, 20, 0}};
    return effect;
}

struct Fixture {
    FakeSessionContext context;
    FakeHistoryHost restoreEditor;
    // Its sound pointer stays null, so Revert may ask this host for its flags but not for its
    // current state, which would dereference the pointer.
    FakeHistoryHost editor;
    EditHistory history{context};
    HistoryRestore restore{context, restoreEditor, restoreEditor, restoreEditor, history};
    LoadedPresetRevert revert{context, editor, restore};

    Fixture()
    {
        restoreEditor.sound = &context.sound;
        restoreEditor.follows = false; // the device's part is the restore's own, tested there
        // The baseline holds 10 and the edited sound 40, so there is something to revert from the
        // start.
        context.record.baseline = sound("Hall", 10);
        context.sound = sound("Hall", 40);
    }
};

TEST(LoadedPresetRevert, PutsTheLoadedSoundBackAsAnUndoStepOfItsOwn)
{
    Fixture f;
    f.restoreEditor.activeSlot = 1;
    ASSERT_TRUE(f.revert.canRevert());
    f.revert.revert();
    EXPECT_EQ(f.context.sound, sound("Hall", 10));
    EXPECT_EQ(f.context.statuses.back(), "Revert to Loaded Preset");
    ASSERT_EQ(f.history.undoEntries().size(), 1u);
    const auto& step = f.history.undoEntries()[0];
    EXPECT_EQ(step.before.effect, sound("Hall", 40));
    EXPECT_EQ(step.before.activeComparisonSnapshotSlot, 1);
    EXPECT_EQ(step.after.effect, sound("Hall", 10));
    EXPECT_FALSE(step.after.activeComparisonSnapshotSlot);
    EXPECT_FALSE(f.revert.canRevert()) << "the sound is the loaded one now";

    // Moves the sound away from the baseline's 10 once more; without a difference the second
    // Revert would have nothing to do.
    f.context.sound = sound("Hall", 41);
    f.revert.revert();
    EXPECT_EQ(f.history.undoEntries().size(), 2u) << "a second Revert is a second step, never merged";
}

TEST(LoadedPresetRevert, IsRefusedWhileSomethingElseOwnsTheEditor)
{
    const std::string wait = "Wait for the pending PCM state read or Creative action to finish before using Revert.";
    struct Case {
        const char* name;
        std::function<void(Fixture&)> arrange;
        std::optional<std::string> status; // what the user reads; none when the gate said it
    };
    const Case cases[] = {
        {"another operation owns the device", [](Fixture& f) { f.context.operationsAllowed = false; }, std::nullopt},
        {"the edit gate is closed", [](Fixture& f) { f.context.editable = false; }, std::nullopt},
        {"a Creative action runs", [](Fixture& f) { f.editor.creativeRuns = true; }, wait},
        {"a preset load moves the device", [](Fixture& f) { f.editor.presetLoads = true; }, wait},
        {"a program recall runs",
         [](Fixture& f) {
             // The recall runs in the restore, not in Revert's own host. It needs a device that
             // follows and a known program, and it stays active because its program change is not
             // answered.
             f.restoreEditor.follows = true;
             f.context.record.restorable = PCMLibraryPreset{0, 11, "Hall", ""};
             f.restore.apply(EditorHistoryState{.effect = f.context.sound}, HistoryScope::fullContext, "Redo Load");
             // Removes the status the recall itself wrote, since the check below compares the
             // complete list.
             f.context.statuses.clear();
         },
         wait},
        {"nothing was loaded", [](Fixture& f) { f.context.record.baseline.reset(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f);
        const auto before = f.context.sound;
        f.revert.revert();
        EXPECT_EQ(f.context.sound, before);
        EXPECT_TRUE(f.history.undoEntries().empty());
        if (c.status)
            EXPECT_EQ(f.context.statuses, std::vector<std::string>{*c.status});
        else
            EXPECT_TRUE(f.context.statuses.empty());
    }
}

} // namespace
} // namespace ostrel
