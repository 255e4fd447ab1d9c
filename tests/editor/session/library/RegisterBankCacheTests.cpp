/*
 * Checks how the cache of the two register banks, numbered 9 for R0 and 10 for R1, takes sounds in
 * and passes them on. Whole dumps, single written slots and an opened backup go in, and the tests
 * read them back from the received banks, the single effects, the library's list and the saved
 * copy. One rig ties the cache, the bank reads, the store counter and the list together, so a
 * change made through one shows in the others.
 */
#include "editor/session/library/RegisterBankCache.h"

#include "../FakeSessionContext.h"
#include "../metadata/QueueContext.h"
#include "LibraryRigs.h"
#include "devicemap/ScratchFolder.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// Adds the valid flag to whatever flags the emulator's effect carries, so that the slot counts as
// filled. The cache keeps no single effect for an empty register.
PCMEffect occupied(const std::string& name)
{
    PCMEffect effect = VOR91Emulator::makeEffect(name);
    effect.flags |= PCMEffect::validFlag;
    return effect;
}

// Builds a whole-bank dump from just the slots a test names; the rest stay empty registers. The
// bank number is the one on the wire, which need not be the library's: 5 goes in for R1 and is
// listed as bank 10, while 9 stays 9. Program numbers index the vector directly, so they must lie
// within 0 to 49.
PCMEffectBankDump bankDump(uint8_t wireBank, const std::string& label,
                           const std::vector<std::pair<int, std::string>>& slots, uint8_t deviceID = 0)
{
    std::vector<PCMEffect> effects(50, PCMEffect::emptyRegister());
    for (const auto& [program, name] : slots)
        effects[size_t(program)] = occupied(name);
    return {{PCMProductID::pcm91, deviceID, PCM91SysEx::effectBankMessageID},
            wireBank,
            label,
            {"0", "1", "2", "3", "4"},
            effects};
}

struct Fixture {
    // The saved copy in a scratch folder.
    Fixture() { cache.setSavedCopyFile(scratch / "cache" / "registers.bin"); }

    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const { return listedEntry(scans, bank, program); }
    testsupport::ScratchFolder scratch{"bank-cache"};
    ManualMainQueue queue{100};
    FakeSessionContext context;
    // Built on the context and the queue, so it comes after both; the references below are bound
    // from it and must follow it.
    RegisterBankCacheRig rig{context, queue};
    LibraryScans& scans = rig.scans;
    FakeLibraryHost& editor = rig.editor;
    RegisterBankReads& reads = rig.reads;
    RegisterStore& store = rig.store;
    RegisterBankCache& cache = rig.cache;
};

TEST(RegisterBankCache, ADumpFromTheDeviceIsListedDatedSavedAndRestoredByTheNextRun)
{
    Fixture f;
    // The second argument says that the dump came from the device, which is what gets it dated and
    // saved. The third is the token of the read being answered; a dump without one is still
    // accepted.
    f.cache.acceptEffectBankDump(bankDump(5, "Bank R1", {{0, "Zero"}, {12, "Twelve"}}, 3), true, std::nullopt);
    EXPECT_EQ(f.editor.senders.at(0).deviceID, 3);
    EXPECT_EQ(f.cache.receivedBanks().at(10).effects[12].name, "Twelve");
    EXPECT_EQ(f.cache.dumpedEffect(10, 12)->name, "Twelve");
    EXPECT_FALSE(f.cache.hasDumpedRegisterEffect(10, 1)); // an empty slot has no effect to keep
    EXPECT_EQ(f.entry(10, 1)->name, "Empty register");
    EXPECT_EQ(f.entry(10, 12)->name, "Twelve");
    EXPECT_EQ(f.scans.status().get(), "Loaded R1 · 2 presets from VOR 91 bank dump");
    EXPECT_EQ(f.cache.dumpDates().get().at(10), f.context.date());
    EXPECT_TRUE(f.context.logged("Received Bank R1 bank 5, product 11, with 50 effects"));

    Fixture next;
    // The path must be set before the restore, or the second cache would look in its own scratch
    // folder.
    next.cache.setSavedCopyFile(f.cache.savedCopyFile());
    next.cache.restoreRegisterBankCache();
    EXPECT_EQ(next.cache.receivedBanks().at(10).effects[0].name, "Zero");
    EXPECT_EQ(next.entry(10, 12)->name, "Twelve");
    EXPECT_EQ(next.cache.dumpDates().get(), f.cache.dumpDates().get());
    EXPECT_EQ(next.scans.status().get(), "Restored saved R0/R1 names · " + next.cache.lastMIDIDumpText());
    EXPECT_EQ(next.cache.lastMIDIDumpText().rfind("Last successful MIDI dump — R0: no saved dump · R1: ", 0), 0u);

    // A file's dump is listed but neither dated nor saved; an unwritable cache is only logged.
    Fixture imported;
    imported.cache.acceptEffectBankDump(bankDump(9, "R0", {{1, "Imported"}}), false, std::nullopt);
    EXPECT_EQ(imported.entry(9, 1)->name, "Imported");
    EXPECT_TRUE(imported.cache.dumpDates().get().empty());
    EXPECT_FALSE(std::filesystem::exists(*imported.cache.savedCopyFile()));
    imported.context.writeError = std::make_error_code(std::errc::permission_denied);
    imported.cache.acceptEffectBankDump(bankDump(9, "R0", {{1, "Again"}}), true, std::nullopt);
    // The failure is the last line but one, because accepting the dump logs one more line after
    // trying to save.
    EXPECT_EQ(imported.context.logLines.at(imported.context.logLines.size() - 2)
                  .rfind("Could not remember the R0/R1 dump: ", 0),
              0u);
}

// A bank installed again replaces its rows, and a damaged record's effects past the fiftieth
// slot have no row.
TEST(RegisterBankCache, InstallingABankAgainAddsNoRows)
{
    Fixture f;
    std::vector<PCMEffect> effects;
    for (int i = 0; i < 50; ++i)
        effects.push_back(occupied("first " + std::to_string(i)));
    f.cache.installRegisterBankInLibrary(9, effects);
    const size_t presets = f.scans.presets().get().size();
    const size_t banks = f.scans.banks().get().size();
    // Ten more effects make sixty; indexes 50 to 59 lie beyond the bank's last slot, so the row
    // count must not move.
    for (int i = 0; i < 10; ++i)
        effects.push_back(occupied("extra " + std::to_string(i)));
    effects[0] = occupied("again 0");
    f.cache.installRegisterBankInLibrary(9, effects);
    EXPECT_EQ(f.scans.presets().get().size(), presets);
    EXPECT_EQ(f.scans.banks().get().size(), banks);
    EXPECT_EQ(f.entry(9, 0)->name, "again 0");
}

// A dump can be older than a slot it contains, since the device may take a store between request
// and answer. The read notes the store count at its request, and slots stored after that keep the
// cached sound when the dump comes in.
TEST(RegisterBankCache, TheAnsweringDumpKeepsTheSlotsStoredAfterItsRequest)
{
    Fixture f;
    f.cache.acceptEffectBankDump(bankDump(9, "R0", {{2, "Before"}}), true, std::nullopt);
    std::vector<bool> heard;
    f.reads.read(9, {}, [&](bool received) { heard.push_back(received); });
    const auto token = f.reads.tokenAtArrival();
    // The device took a store after the request went out.
    f.store.recordStore(9, 2);
    f.cache.slotWritten(9, 2, occupied("Stored"));
    // Slot 2 was stored after the request, so Stored wins over Older Dump; slot 3 was not, so the
    // dump's Three is taken.
    f.cache.acceptEffectBankDump(bankDump(9, "R0", {{2, "Older Dump"}, {3, "Three"}}), true, token);
    EXPECT_EQ(f.cache.receivedBanks().at(9).effects[2].name, "Stored");
    EXPECT_EQ(f.entry(9, 2)->name, "Stored");
    EXPECT_EQ(f.entry(9, 3)->name, "Three");
    EXPECT_TRUE(
        f.context.logged("Preserved 1 confirmed post-request Store slot(s) while accepting a late bank dump: R0 0.2"));
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_FALSE(f.reads.isRequesting());
}

TEST(RegisterBankCache, SingleSlotsFollowTheDevice)
{
    Fixture f;
    f.cache.slotWritten(10, 4, occupied("Written"));
    EXPECT_TRUE(f.cache.hasDumpedRegisterEffect(10, 4));
    // A slot of a bank never received makes the bank, the other slots empty.
    ASSERT_EQ(f.cache.receivedBanks().at(10).effects.size(), 50u);
    EXPECT_EQ(f.cache.receivedBanks().at(10).effects[4].name, "Written");
    EXPECT_FALSE(f.cache.receivedBanks().at(10).effects[5].isValid());
    f.cache.slotRenamed(10, 4, "Renamed");
    EXPECT_EQ(f.cache.dumpedEffect(10, 4)->name, "Renamed");
    EXPECT_EQ(f.cache.receivedBanks().at(10).effects[4].name, "Renamed");
    // The device's own name for the slot wins over a dumped effect it contradicts.
    f.cache.forgetContradictedEffect("10:4", " Renamed ");
    // Blanks around the name are ignored in the comparison, so this name agrees with Renamed and
    // the effect stays.
    EXPECT_TRUE(f.cache.hasDumpedRegisterEffect(10, 4));
    f.cache.forgetContradictedEffect("10:4", "Other");
    EXPECT_FALSE(f.cache.hasDumpedRegisterEffect(10, 4));
    // A slot outside the registers is kept nowhere.
    f.cache.mirrorWrittenRegisterEffect(2, 4, occupied("Factory"));
    // Programs run from 0 to 49, so 50 is the first one out of range. Refusing it must also leave
    // bank 9 uncreated, although a valid slot would have created it.
    f.cache.mirrorWrittenRegisterEffect(9, 50, occupied("Beyond"));
    EXPECT_FALSE(f.cache.receivedBanks().count(2));
    EXPECT_FALSE(f.cache.receivedBanks().count(9));
}

// Only a slot a dump holds can be saved as a preset file; it is dated now, in the sound's product.
TEST(RegisterBankCache, APresetFileComesOnlyFromADumpedRegisterSlot)
{
    Fixture f;
    f.context.product = PCMProductID::pcm90;
    f.cache.putDumpedEffect("10:4", occupied("Dumped"));
    // Bank 3 is no register bank, and bank 9 is one without a dump. Both give no document, but
    // each has its own message.
    EXPECT_FALSE(f.cache.presetFileDocument(3, 4));
    EXPECT_EQ(f.context.alert, "Preset files can be saved directly from the R0/R1 register banks. Open a factory "
                               "preset in the editor first if you want to save it as a file.");
    EXPECT_FALSE(f.cache.presetFileDocument(9, 4));
    EXPECT_EQ(f.context.alert, "Send the complete R0 bank dump from the PCM before saving this register preset as a "
                               "file.");
    f.context.alert.reset();
    const auto document = f.cache.presetFileDocument(10, 4);
    ASSERT_TRUE(document);
    EXPECT_FALSE(f.context.alert);
    EXPECT_EQ(document->preset.effect.name, occupied("Dumped").name);
    EXPECT_EQ(document->preset.createdAt, f.context.date());
    EXPECT_EQ(document->preset.modifiedAt, f.context.date());
    EXPECT_EQ(document->preset.sourceProduct, PCMProductID::pcm90);
}

TEST(RegisterBankCache, AnOpenedBackupReplacesEverythingReceived)
{
    Fixture f;
    f.cache.acceptEffectBankDump(bankDump(9, "R0", {{0, "Dumped"}}), true, std::nullopt);
    // The backup holds R1 alone. R0 is dropped, not merged: its bank, its single effect and its
    // date all go.
    f.cache.replaceReceivedBanks({PCM91SnapshotBank{10, "R1", {}, bankDump(10, "R1", {{7, "Backup"}}).effects}});
    EXPECT_FALSE(f.cache.receivedBanks().count(9));
    EXPECT_FALSE(f.cache.hasDumpedRegisterEffect(9, 0));
    EXPECT_EQ(f.cache.dumpedEffect(10, 7)->name, "Backup");
    // R1 has no date either, since a backup is not a dump from the device.
    EXPECT_TRUE(f.cache.dumpDates().get().empty());
    EXPECT_EQ(f.entry(10, 7)->name, "Backup");
}

} // namespace
} // namespace ostrel
