/*
 * Checks how a sound gets into a register from a dumped slot, from a preset that first has to be
 * selected and read, and from a preset file. Online, the write goes out first, and the cache, the
 * list and the status line follow after the device's quiet period, which the tests pass by
 * advancing the clock. A source not yet read waits in the store as a pending copy until its sound
 * arrives. Offline, nothing is sent, and the copy comes from the offline banks or the factory
 * table.
 */
#include "editor/session/library/RegisterCopies.h"

#include "../FakeSessionContext.h"
#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Fixture {
    Fixture()
    {
        // Supplies the end of the message for a preset file that cannot be written, which the last
        // test compares word for word.
        editor.unavailableReason = [](bool, bool) { return std::string("no MIDI output is selected"); };
    }

    // The slot's effect as the bank cache holds it; none before the device took it.
    std::optional<PCMEffect> written(uint8_t bank, uint8_t program) const { return cache.dumpedEffect(bank, program); }
    std::optional<PCMEffect> offlineSlot(uint8_t bank, uint8_t program) const
    {
        return rig.offlineRegisters().effect(bank, program);
    }

    FakeSessionContext context;
    FakeLibraryHost editor;
    ManualMainQueue queue{100};
    LibraryRig rig{context, editor, queue};
    RegisterStore& store = rig.store();
    RegisterCopies& copies = rig.copies();
    RegisterBankCache& cache = rig.bankCache();
    const LibraryScans& scans = rig.scans();
    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const { return listedEntry(scans, bank, program); }
};

PCMEffect occupied(const std::string& name)
{
    PCMEffect effect = VOR91Emulator::makeEffect(name);
    effect.flags |= PCMEffect::validFlag;
    return effect;
}

TEST(RegisterCopies, ADumpedSourceIsWrittenAtOnceAndRecordedOnceTheDeviceTookIt)
{
    Fixture f;
    f.cache.putDumpedEffect("9:3", VOR91Emulator::makeEffect("Dumped"));
    // The dump is already held, so no selection or read comes first. The 21-character name is cut
    // to the 12 of A Copy Named, while the algorithm Plate is carried over from the source.
    f.copies.copyPresetToRegister({9, 3, "Dumped", "Plate"}, 10, 5, "A Copy Named Too Long");
    ASSERT_EQ(f.editor.sent.size(), 1u);
    EXPECT_EQ(f.editor.sent[0].second, "Write R1 0.5 · PCM 90-compatible");
    EXPECT_TRUE(f.editor.selections.empty());
    EXPECT_FALSE(f.written(10, 5)); // nothing is recorded before the device's quiet period
    f.context.advance(2.25);
    ASSERT_TRUE(f.written(10, 5));
    EXPECT_EQ(f.written(10, 5)->name, "A Copy Named");
    EXPECT_EQ(*f.entry(10, 5), (PCMLibraryPreset{10, 5, "A Copy Named", "Plate"}));
    EXPECT_EQ(f.scans.statusLine(), "Copied R0 0.3 to R1 0.5 A Copy Named");
    EXPECT_EQ(f.context.statuses.back(), "Stored R1 0.5 A Copy Named in PCM.");
    // A copy is no store of the edited sound.
    EXPECT_EQ(f.store.storeGeneration(10), 0u);
    EXPECT_TRUE(f.editor.adopted.empty());
}

// A read follows only when the bank can be selected, the selection was sent and the copy is still
// pending; each of the other cases breaks one of these conditions.
TEST(RegisterCopies, AnUnreadSourceIsSelectedAndReadBeforeItIsWritten)
{
    struct Case {
        const char* what;
        bool selectable;
        std::string sendError;
        bool forgottenMeanwhile;
        int reads;
        std::optional<std::string> alert;
    };
    const std::vector<Case> cases{
        {"selected", true, "", false, 1, std::nullopt},
        {"the selection was not sent", true, "the output is gone", false, 0, "the output is gone"},
        {"the bank cannot be selected", false, "", false, 0, std::nullopt},
        {"the device was taken from the read", true, "", true, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.editor.selectable = c.selectable;
        f.copies.copyPresetToRegister({0, 4, "Factory Four", "Hall"}, 9, 0, "From P0");
        if (c.selectable) {
            ASSERT_EQ(f.editor.selections.size(), 1u);
            EXPECT_EQ(f.editor.selections[0].first, "Copying P0 0.4 to a register");
            // Dropping the copy between the selection and its answer leaves the answer nothing to
            // continue with: no read starts and no alert is shown.
            if (c.forgottenMeanwhile)
                f.store.forgetCopy();
            f.editor.selections[0].second(c.sendError);
        }
        f.context.advance(1.0);
        EXPECT_EQ(f.editor.reads, c.reads);
        // A copy stays pending just while its read is outstanding; one left behind after a failure
        // could be written with some later sound.
        EXPECT_EQ(f.store.pendingCopy().has_value(), c.reads == 1);
        EXPECT_EQ(f.context.alert, c.alert);
        EXPECT_TRUE(f.editor.sent.empty());
        if (c.reads == 0)
            continue;
        EXPECT_EQ(f.context.statuses.back(),
                  "Loaded P0 0.4 by MIDI · reading its complete effect before writing the register…");
        // The read's reply brings the sound into the session: it is written, then recorded under the
        // source's algorithm.
        f.context.sound = VOR91Emulator::makeEffect("Factory Four");
        // The fake only counts reads, so the test takes the pending copy and passes on the sound
        // itself.
        const auto copy = f.store.takeCopy();
        ASSERT_TRUE(copy);
        f.copies.writePendingRegisterCopy(*f.context.sound, *copy);
        f.context.advance(2.25);
        EXPECT_EQ(*f.entry(9, 0), (PCMLibraryPreset{9, 0, "From P0", "Hall"}));
        EXPECT_EQ(f.written(9, 0).value().name, "From P0");
        EXPECT_EQ(f.scans.statusLine(), "Copied P0 0.4 to R0 0.0 From P0");
    }
}

// The copied sound arrives while another write still waits for the device: the copy is refused
// with the reason shown and logged, and the first write goes on.
TEST(RegisterCopies, ACopiedSoundThatArrivesDuringAnotherWriteIsRefusedAloud)
{
    Fixture f;
    f.cache.putDumpedEffect("9:3", VOR91Emulator::makeEffect("Dumped"));
    f.copies.copyPresetToRegister({9, 3, "Dumped", "Plate"}, 10, 5, "First");
    ASSERT_EQ(f.editor.sent.size(), 1u);
    // Built by hand with a fresh token, as if a second copy, aimed at R0, had already been
    // selected and read.
    const PendingRegisterCopy copy{f.context.makeToken(), {0, 4, "Factory Four", "Hall"}, 9, 0, "Second"};
    f.copies.writePendingRegisterCopy(VOR91Emulator::makeEffect("Factory Four"), copy);
    const std::string reason =
        "Another register write is still waiting for its confirmation. Try again when it has finished.";
    EXPECT_EQ(f.context.alert, "Copy preset to register: " + reason);
    EXPECT_TRUE(f.context.logged("Copy preset to register failed: " + reason));
    EXPECT_EQ(f.editor.sent.size(), 1u);
    // The refusal must not disturb the waiting write: R1 0.5 is still recorded after the quiet
    // period, and R0 0.0 gets nothing.
    f.context.advance(2.25);
    EXPECT_TRUE(f.written(10, 5));
    EXPECT_FALSE(f.written(9, 0));
}

TEST(RegisterCopies, OfflineCopiesComeFromTheOfflineBankOrTheFactoryTable)
{
    Fixture f;
    f.editor.offline = true;
    // Must come first: the lines below copy the banks out, change slot 1 of R1 and set them back,
    // which needs that bank to have its slots already.
    f.editor.ensureOfflineRegisterBanks();
    auto banks = f.rig.offlineRegisters().banks().get();
    banks[10].effects[1] = occupied("Source");
    f.rig.offlineRegisters().setBanks(std::move(banks));
    // Bank 0 is no register bank, so the copy from it finds its sound in this table, under bank
    // and program joined by a colon.
    f.editor.factory["0:4"] = VOR91Emulator::makeEffect("Factory");
    f.copies.copyPresetToRegister({10, 1, "Source", "Hall"}, 9, 5, "The Copy");
    f.copies.copyPresetToRegister({0, 4, "Factory", "Hall"}, 9, 6, "From Table");
    EXPECT_EQ(f.offlineSlot(9, 5)->name, "The Copy");
    EXPECT_EQ(f.offlineSlot(9, 6)->name, "From Table");
    // Slot 2 holds nothing. The copy is refused with a status text instead of an alert, and the
    // target stays empty.
    f.copies.copyPresetToRegister({10, 2, "Nothing", "Hall"}, 9, 7, "X");
    EXPECT_EQ(f.context.statuses.back(), "R1 0.2 is empty; there is nothing to copy.");
    EXPECT_FALSE(f.offlineSlot(9, 7));
    EXPECT_FALSE(f.context.alert);
    EXPECT_TRUE(f.editor.sent.empty());
}

TEST(RegisterCopies, APresetFileIsWrittenOnlyIntoARegisterThroughTheOutput)
{
    Fixture f;
    PCM91PresetDocument document;
    document.effect = VOR91Emulator::makeEffect("From File");
    // The row passed in gives just the place; the name listed afterwards is the file's From File,
    // not the row's Slot.
    f.copies.writePresetFileToRegister(document, {10, 9, "Slot", "Hall"});
    f.context.advance(2.25);
    EXPECT_EQ(f.entry(10, 9)->name, "From File");
    EXPECT_EQ(f.scans.statusLine(), "Loaded preset file into R1 0.9 · From File");
    EXPECT_EQ(f.context.logLines.back(), "Stored R1 0.9 From File in PCM");

    f.copies.writePresetFileToRegister(document, {2, 9, "Slot", "Hall"});
    EXPECT_EQ(f.context.alert, "Preset files can only be written to R0 or R1.");
    f.editor.destination.reset();
    f.copies.writePresetFileToRegister(document, {10, 9, "Slot", "Hall"});
    EXPECT_EQ(f.context.alert, "The preset file was not written because no MIDI output is selected.");
    // Just the first call sent anything: the second was refused because bank 2 is no register
    // bank, the third for lack of an output.
    EXPECT_EQ(f.editor.sent.size(), 1u);
}

} // namespace
} // namespace ostrel
