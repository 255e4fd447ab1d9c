/*
 * Checks what opening a stored sound hands to the editor, from an offline bank preset, a PCM
 * backup, a project or a native preset, and that a busy device blocks an open. SoundOpenings reads
 * the context and the fake host, and an open that succeeds here leaves one record in
 * editor.adopted with the sound, its baseline, its factory base and its undo label. A sound that
 * went through the mix lock has mixLockMark added to its name, so plain name comparisons show
 * where the lock was applied.
 */
#include "../FakeSessionContext.h"
#include "FakeFilesHost.h"
#include "SoundNamed.h"

#include "editor/session/files/SoundOpenings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// Builds a short bank with one sound at place 0, enough to tell banks apart by number and by first
// name.
PCM91SnapshotBank bankNumbered(uint8_t number, const std::string& firstName)
{
    PCM91SnapshotBank bank;
    bank.logicalBank = number;
    bank.effects = {soundNamed(firstName)};
    return bank;
}

TEST(SoundOpenings, ABankPresetWhileOfflineOpensFromTheMapOrTheOfflineBankAsOneUndoableStep)
{
    const PCMLibraryPreset factory = *PCMLibraryPreset::builtInFactoryPreset(2, 14);
    const PCMLibraryPreset r1{10, 3, "Stored", "Hall"};
    struct Case {
        PCMLibraryPreset preset;
        bool inMap, inOfflineBank;
        std::string refusal; // after the label; empty when it opens
        std::optional<PCMLibraryPreset> base;
    };
    // The preset's bank picks the source: bank 2 is looked up in the factory map, bank 10 in the
    // offline registers. The last two rows leave both sources empty, and the refusal names the one
    // that was searched.
    const Case cases[] = {
        {factory, true, false, "", factory},
        {r1, false, true, "", std::nullopt}, // a register is no factory base
        {factory, false, false, " is not in the device map.", std::nullopt},
        {r1, false, false, " is empty in the offline bank.", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label = PCMLibraryPreset::locationLabel(c.preset.bank, c.preset.program);
        SCOPED_TRACE(label);
        FakeSessionContext context;
        context.mixLockMark = " (locked)";
        FakeFilesHost editor;
        if (c.inMap)
            editor.factory[{c.preset.bank, c.preset.program}] = soundNamed("Map");
        if (c.inOfflineBank)
            editor.registers[{c.preset.bank, c.preset.program}] = soundNamed("Offline bank");
        bool completed = false;
        SoundOpenings(context, editor, editor).openOfflineBankPreset(c.preset, [&] { completed = true; });

        EXPECT_EQ(completed, c.refusal.empty());
        if (!c.refusal.empty()) {
            EXPECT_TRUE(editor.adopted.empty());
            // The whole list is compared, so a refusal must write exactly one status.
            EXPECT_EQ(context.statuses, std::vector<std::string>{"Offline · " + label + c.refusal});
            continue;
        }
        ASSERT_EQ(editor.adopted.size(), 1u);
        const auto& opened = editor.adopted[0];
        const std::string source = c.inMap ? "Map" : "Offline bank";
        // The lock is on the sound, not on the baseline: a locked mix that differs shows as an edit.
        EXPECT_EQ(opened.effect->name, source + " (locked)");
        EXPECT_EQ(opened.baseline->name, source);
        EXPECT_EQ(opened.base, c.base);
        EXPECT_EQ(opened.loaded, c.preset);
        EXPECT_EQ(opened.undoLabel, "Load " + label + " " + c.preset.name);
        EXPECT_TRUE(opened.offlineSound);
        EXPECT_EQ(context.statuses.back(), "Offline · opened " + label + " " + c.preset.name + ".");
    }
}

TEST(SoundOpenings, ABackupKeepsTheFirstR0AndR1AndOnlySettingsAMessageCanCarry)
{
    struct Case {
        int64_t deviceID, midiChannel;
        int keptDevice;
        std::optional<int> channel;
    };
    // A device ID must fit a seven-bit MIDI data byte and a channel must lie in 1 to 16. The first
    // row, 17 and 9, is taken over; 128 and 0, then -1 and 17, fall just outside, so the fake
    // keeps its ID 5 and no channel is set.
    const Case cases[] = {
        {17, 9, 17, 9},
        {128, 0, 5, std::nullopt},
        {-1, 17, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeSessionContext context;
        context.mixLockMark = " (locked)";
        FakeFilesHost editor;
        PCM91Snapshot backup;
        backup.deviceID = c.deviceID;
        backup.midiChannel = c.midiChannel;
        backup.sourceProduct = PCMProductID::pcm90;
        backup.currentEffect = soundNamed("Backed up");
        // Two of these four survive, in file order: the first bank 10, then bank 9. Bank 3 is
        // dropped because it is no register bank, and the second bank 10 because that number is
        // already taken.
        backup.registerBanks = {bankNumbered(10, "R1 first"), bankNumbered(3, "Factory bank"), bankNumbered(9, "R0"),
                                bankNumbered(10, "R1 again")};
        SoundOpenings(context, editor, editor).openPCMBackup(backup);

        ASSERT_EQ(editor.adopted.size(), 1u);
        const auto& opened = editor.adopted[0];
        EXPECT_EQ(opened.effect->name, "Backed up"); // a backup's sound is taken as saved
        EXPECT_EQ(opened.baseline->name, "Backed up");
        EXPECT_EQ(opened.product, PCMProductID::pcm90);
        EXPECT_FALSE(opened.undoLabel);
        EXPECT_EQ(editor.device, c.keptDevice);
        EXPECT_EQ(editor.channel, c.channel);
        ASSERT_TRUE(editor.libraryBanks);
        ASSERT_EQ(editor.libraryBanks->size(), 2u);
        EXPECT_EQ((*editor.libraryBanks)[0].effects[0].name, "R1 first");
        EXPECT_EQ((*editor.libraryBanks)[1].logicalBank, 9);
        EXPECT_EQ(editor.libraryStatuses, std::vector<std::string>{"Opened PCM Backup · 2 register bank(s)"});
    }
}

TEST(SoundOpenings, AProjectGoesOfflineAndShowsItsSoundAsTheModificationOfItsFactoryPreset)
{
    struct Case {
        bool baseInMap;
        std::string baseline;
    };
    // With the factory sound in the map, that sound becomes the baseline, so the saved one can
    // show as an edit of it. Without it the saved sound serves as its own baseline, unmarked by
    // the lock.
    for (const auto& c : {Case{true, "Factory content"}, Case{false, "Saved"}}) {
        FakeSessionContext context;
        context.mixLockMark = " (locked)";
        FakeFilesHost editor;
        if (c.baseInMap)
            editor.factory[{2, 14}] = soundNamed("Factory content");
        PCM91OfflineProject project;
        project.currentEffect = soundNamed("Saved");
        project.currentBaseFactoryBank = 2;
        project.currentBaseFactoryProgram = 14;
        // For a repeated bank number the first one wins.
        project.registerBanks = {bankNumbered(9, "First R0"), bankNumbered(9, "Second R0")};
        SoundOpenings(context, editor, editor).openOfflineProject(project, "Gig");

        EXPECT_TRUE(editor.offline);
        EXPECT_EQ(editor.offlineBanks.at(9).effects.at(0).name, "First R0");
        EXPECT_EQ(editor.offlineBanks.at(10).effects.size(), 50u); // a bank the project lacks is empty registers
        ASSERT_EQ(editor.adopted.size(), 1u);
        EXPECT_EQ(editor.adopted[0].baseline->name, c.baseline);
        EXPECT_EQ(editor.adopted[0].effect->name, "Saved (locked)");
        EXPECT_EQ(editor.adopted[0].base, PCMLibraryPreset::builtInFactoryPreset(2, 14));
        EXPECT_EQ(context.statuses.back(), "Offline · opened project Gig.");
    }
}

TEST(SoundOpenings, NothingOpensWhileAnotherOperationHoldsTheDevice)
{
    FakeSessionContext context;
    context.mixLockMark = " (locked)";
    // With this off, each of the five opens below must stop before it touches the host: nothing
    // adopted, no recall started, and the project must not even switch to offline mode.
    context.operationsAllowed = false;
    FakeFilesHost editor;
    SoundOpenings openings(context, editor, editor);
    PCMSingleEffectDump single;
    single.effect = soundNamed("Dumped");
    openings.openOfflinePreset(PCM91PresetDocument{1, {}, {}, PCMProductID::pcm91, soundNamed("Preset")});
    openings.openNativePreset(PCM91NativePreset{}, [] { FAIL() << "a refused open ran its completion"; });
    openings.openPCMBackup(PCM91Snapshot{});
    openings.openOfflineProject(PCM91OfflineProject{}, "Gig");
    openings.importDumpFile(PCMImportedDump{single});
    EXPECT_TRUE(editor.adopted.empty());
    EXPECT_TRUE(editor.recalls.empty());
    EXPECT_FALSE(editor.offline);
}

TEST(SoundOpenings, ANativePresetHoldsTheDeviceFromTheOpenAndRecallsItsBaseWithTheSoundBefore)
{
    FakeSessionContext context;
    context.mixLockMark = " (locked)";
    context.sound = soundNamed("Before");
    FakeFilesHost editor;
    PCM91NativePreset preset;
    preset.name = "Mine";
    preset.effect = soundNamed("Native");
    preset.baseFactoryBank = 2;
    preset.baseFactoryProgram = 14;
    bool opened = false;
    // The completion must run before the recall starts. This can be checked only from inside the
    // callback, since the recall is already recorded once the call returns.
    SoundOpenings(context, editor, editor).openNativePreset(preset, [&] {
        opened = true;
        EXPECT_TRUE(editor.recalls.empty()) << "the editor holds the sound before its base is recalled";
    });
    EXPECT_TRUE(opened);
    ASSERT_EQ(editor.adopted.size(), 1u);
    ASSERT_EQ(editor.recalls.size(), 1u);
    const auto& sound = editor.adopted[0];
    const auto& recall = editor.recalls[0];
    // One ID is shared by the adopted sound and the recall, which ties the two together.
    EXPECT_EQ(sound.nativeRecallID, recall.recallID);
    EXPECT_EQ(sound.effect->name, "Native (locked)");
    // Here the lock mark is on the baseline too, unlike the bank preset and the project above, so
    // a locked mix does not differ from it.
    EXPECT_EQ(sound.baseline, sound.effect);
    EXPECT_FALSE(sound.offlineSound);
    // The recall carries the sound from before the open, not the one just adopted.
    EXPECT_EQ(recall.previousEffect->name, "Before");
    EXPECT_EQ(recall.base.bank, 2);
    EXPECT_EQ(recall.base.program, 14);
    EXPECT_EQ(sound.base, recall.base);
}

} // namespace
} // namespace ostrel
