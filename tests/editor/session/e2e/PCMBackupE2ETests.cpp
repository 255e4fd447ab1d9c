#include "SnapshotStage.h"

#include "editor/documents/PCM91Snapshot.h"
#include "editor/documents/SnapshotFileDocument.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace e2e;

// The device plays "Hall" with Live Edit on; the user opens a PCM Backup whose edit buffer held
// "Saved Room". The device keeps Hall: the editor says the backup's sound is not in it, keeps
// live edits to itself, and Send to PCM puts the sound into the device, after which edits go live.
TEST(PCMBackupOpenedOnline, WaitsInTheEditorUntilSent)
{
    SnapshotStage stage;
    auto& h = stage.h;
    auto& v = stage.v;
    ASSERT_TRUE(v.onlineEditing());
    const PCMEffect playing = h.device.currentEditBuffer;
    PCM91Snapshot backup;
    backup.currentEffect = VOR91Emulator::makeEffect("Saved Room");
    backup.currentEffect->type1Parameters[1] = plain(44);
    const size_t heard = h.device.received.size();

    v.openBackupOrSnapshotSet(SnapshotFileDocument::encodeSnapshot(backup));
    h.advance(2);
    ASSERT_EQ(v.effect(), backup.currentEffect);
    EXPECT_TRUE(v.offlineSoundAwaitsSend());
    EXPECT_FALSE(v.isLiveEditingEnabled());
    EXPECT_EQ(v.readStatus(), "Opened PCM Backup Saved Room · edits stay in the editor until Send to PCM.");
    EXPECT_TRUE(h.logged("PCM Backup sound Saved Room stays in the editor until Send to PCM"));
    EXPECT_EQ(h.library().libraryStatus(), "Opened PCM Backup · 0 register bank(s)");

    v.setType1Value(1, plain(60));
    h.advance(2);
    EXPECT_TRUE(stage.valueWrites(heard).empty());
    EXPECT_EQ(h.device.currentEditBuffer, playing) << "the device keeps its own sound";

    v.sendToPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 5)) << v.readStatus().value_or("");
    h.advance(1);
    EXPECT_EQ(h.device.currentEditBuffer, *v.effect());
    v.setType1Value(1, plain(70));
    h.advance(1);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[1], plain(70)) << "Live Edit reaches the sent sound";
}

} // namespace
} // namespace ostrel
