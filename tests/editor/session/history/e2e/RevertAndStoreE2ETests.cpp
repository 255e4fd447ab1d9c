#include "EmulatorSession.h"
#include "SnapshotStage.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace e2e;

// The device plays P0 0.5 "Hall" with its Mix moved from 10 to 90; the user loads P0 0.6 "Room"
// (Mix 33) and asks for Revert while the load runs, at once or once the device plays Room but
// before its buffer is read. The device must keep Room as it is stored: Hall's values do not
// belong in it.
TEST(RevertDuringALoad, IsRefusedAndTheNewProgramKeepsItsOwnValues)
{
    const std::string wait = "Wait for the pending PCM state read or Creative action to finish before using Revert.";
    for (const Seconds after : {0.0, 0.2}) {
        SCOPED_TRACE(after);
        SnapshotStage stage;
        auto& h = stage.h;
        auto& v = stage.v;
        PCMEffect room = VOR91Emulator::makeEffect("Room");
        room.type1Parameters[0] = plain(33);
        h.device.programs[{0, 6}] = room;
        stage.edit(0, 90);
        h.advance(3);
        ASSERT_EQ(h.device.currentEditBuffer.type1Parameters[0], plain(90));
        ASSERT_TRUE(v.canRevertToLoadedPreset());
        const size_t heard = h.device.received.size();

        v.loadLibraryPresetForEditing(*libraryEntry(h, 0, 6));
        h.advance(after);
        ASSERT_EQ(v.effect()->name, "Hall") << "the load's read has not come back yet";
        v.revertToLoadedPreset();
        EXPECT_EQ(v.readStatus(), wait);
        ASSERT_TRUE(h.advanceUntil([&] { return v.effect()->name == "Room" && !v.isReadingCurrentBuffer(); }, 15))
            << logText(h);
        h.advance(3);

        EXPECT_TRUE(stage.valueWrites(heard).empty()) << "no value of Hall reached the device";
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, room.type1Parameters);
        EXPECT_EQ(v.effect()->type1Parameters, h.device.currentEditBuffer.type1Parameters);
        EXPECT_FALSE(h.logged("Revert to Loaded Preset"));
        EXPECT_FALSE(v.isDirty());

        // Once the load is over Revert works on Room.
        stage.edit(0, 50);
        h.advance(3);
        v.revertToLoadedPreset();
        h.advance(2);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[0], plain(33));
        EXPECT_EQ(v.undoActionName(), "Revert to Loaded Preset");
    }
}

// The user moves Mix, then stores the sound into R0 1.2 under another name: the store names the
// edited sound. Undo then Redo gives the stored name back, online the device too; a second Undo
// goes on to the Mix before the edit.
TEST(UndoAfterAStore, RedoGivesBackTheStoredName)
{
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        SnapshotStage stage;
        auto& h = stage.h;
        auto& v = stage.v;
        stage.edit(0, 90);
        if (offline)
            v.setOfflineMode(true);
        h.library().storeInRegister(9, 12, "My Hall");
        h.advance(4);
        ASSERT_EQ(v.effect()->name, "My Hall") << logText(h);
        ASSERT_FALSE(v.isDirty());
        EXPECT_EQ(v.undoActionName(), "Preset Name");

        v.undo();
        ASSERT_TRUE(h.advanceUntil([&] { return v.canRedo(); }, 30)) << logText(h);
        h.advance(2);
        EXPECT_EQ(v.effect()->name, "Hall");
        EXPECT_EQ(v.effect()->type1Parameters[0], plain(90));
        v.redo();
        ASSERT_TRUE(h.advanceUntil([&] { return v.canUndo() && !v.canRedo(); }, 30)) << logText(h);
        h.advance(2);
        EXPECT_EQ(v.effect()->name, "My Hall");
        EXPECT_EQ(v.effect()->type1Parameters[0], plain(90));
        EXPECT_FALSE(v.isDirty()) << "the stored sound is the loaded one";
        if (!offline) {
            EXPECT_EQ(h.device.currentEditBuffer.name, "My Hall");
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, v.effect()->type1Parameters);
        }

        v.undo();
        ASSERT_TRUE(h.advanceUntil([&] { return v.canRedo(); }, 30));
        v.undo();
        ASSERT_TRUE(h.advanceUntil([&] { return !v.canUndo() || v.undoActionName() != "Parameter"; }, 30));
        h.advance(2);
        EXPECT_EQ(v.effect()->type1Parameters[0], plain(10));
        if (!offline)
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[0], plain(10));
    }
}

} // namespace
} // namespace ostrel
