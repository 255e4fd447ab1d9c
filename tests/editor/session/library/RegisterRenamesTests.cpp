/*
 * Checks the ways a register rename can go: refused with an alert, written to the device, queued
 * behind a running write, or applied to the offline bank. Online, the rename sends the slot's
 * dumped effect again under the new name, which is why the bank cache must hold that slot first.
 * The list, the cache and the loaded preset change after the quiet period has confirmed the write,
 * so the tests advance the clock before they look for the new name.
 */
#include "editor/session/library/RegisterRenames.h"

#include "../FakeSessionContext.h"
#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterWrites.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Fixture {
    Fixture()
    {
        // Programs 1 and 4 get both a dump and a list entry. Program 2 gets neither, which the
        // refusal of a slot without a dump relies on.
        for (uint8_t p : {1, 4}) {
            cache.putDumpedEffect(FakeLibraryHost::id(9, p), VOR91Emulator::makeEffect("Old " + std::to_string(p)));
            scans.putPreset({9, p, "Old " + std::to_string(p), "Hall"});
        }
    }
    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const { return listedEntry(scans, bank, program); }
    std::optional<PCMEffect> offlineSlot(uint8_t bank, uint8_t program) const
    {
        return rig.offlineRegisters().effect(bank, program);
    }

    FakeSessionContext context;
    FakeLibraryHost editor;
    ManualMainQueue queue{100};
    // The rig takes the three fakes above by name and the references below point into it, so this
    // declaration order is also the required construction order.
    LibraryRig rig{context, editor, queue};
    RegisterWrites& writes = rig.writes();
    RegisterRenames& renames = rig.renames();
    LibraryScans& scans = rig.scans();
    RegisterBankCache& cache = rig.bankCache();
};

TEST(RegisterRenames, RefusalsChangeNothingButTheirText)
{
    struct Case {
        const char* what;
        PCMLibraryPreset preset;
        std::string name;
        std::string error;
    };
    // Each case breaks one rule: bank 0 is no register bank, 9:2 has no dump, and a name of two
    // blanks counts as empty although 9:1 could be renamed.
    const std::vector<Case> cases{
        {"a factory slot", {0, 1, "A", "Hall"}, "X", "Only R0/R1 presets can be renamed."},
        {"a slot without a dump",
         {9, 2, "A", "Hall"},
         "X",
         "Read the complete R0/R1 bank before renaming this slot, so the preset data can be preserved."},
        {"a blank name", {9, 1, "Old 1", "Hall"}, "  ", "Preset name cannot be empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.renames.renameRegisterPreset(c.preset, c.name);
        EXPECT_EQ(f.context.alert, c.error);
        EXPECT_TRUE(f.editor.sent.empty());
        EXPECT_EQ(f.entry(9, 1)->name, "Old 1");
    }
}

TEST(RegisterRenames, TheSlotIsRewrittenUnderTheNewNameAndRenamedEverywhere)
{
    Fixture f;
    f.context.record.loaded = PCMLibraryPreset{9, 1, "Old 1", "Hall"};
    f.renames.renameRegisterPreset({9, 1, "Old 1", "Hall"}, "New Name");
    ASSERT_EQ(f.editor.sent.size(), 1u);
    EXPECT_EQ(f.entry(9, 1)->name, "Old 1"); // nothing changes before the device took it
    f.context.advance(2.25);
    EXPECT_EQ(*f.entry(9, 1), (PCMLibraryPreset{9, 1, "New Name", "Hall"}));
    EXPECT_EQ(f.cache.dumpedEffect(9, 1)->name, "New Name");
    EXPECT_EQ(f.context.record.loaded->name, "New Name");
    // Bank 9 is shown as R0 and the program as tens and ones, so program 1 reads 0.1.
    EXPECT_EQ(f.scans.statusLine(), "Renamed R0 0.1 to New Name");
    EXPECT_EQ(f.context.statuses.back(), "Renamed R0 0.1 to New Name in PCM.");
    EXPECT_EQ(f.entry(9, 4)->name, "Old 4");
}

TEST(RegisterRenames, ARefusedRenameDropsTheRenamesQueuedBehindIt)
{
    Fixture f;
    f.renames.renameRegisterPreset({9, 1, "Old 1", "Hall"}, "First");
    f.renames.renameRegisterPreset({9, 4, "Old 4", "Hall"}, "Other");
    ASSERT_EQ(f.writes.queuedRenames().size(), 1u);
    EXPECT_EQ(f.writes.queuedRenames()[0].name, "Other");
    // The device refuses both forms of the first rename.
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_TRUE(f.writes.queuedRenames().empty());
    // Ten seconds would be enough for the queued rename to be sent and confirmed if it had
    // survived.
    f.context.advance(10);
    EXPECT_EQ(f.editor.sent.size(), 2u);
    EXPECT_EQ(f.cache.dumpedEffect(9, 4)->name, "Old 4"); // the queued rename never went
    EXPECT_EQ(f.cache.dumpedEffect(9, 1)->name, "Old 1");
    EXPECT_EQ(f.entry(9, 1)->name, "Old 1");
}

TEST(RegisterRenames, OfflineRenamesTheOfflineBanksSlot)
{
    Fixture f;
    f.editor.offline = true;
    f.editor.ensureOfflineRegisterBanks();
    PCMEffect slot = VOR91Emulator::makeEffect("Old");
    slot.flags |= PCMEffect::validFlag;
    // This is a copy, so the edited slot takes effect once the whole set is handed back through
    // `setBanks`.
    auto banks = f.rig.offlineRegisters().banks().get();
    banks[9].effects[5] = slot;
    f.rig.offlineRegisters().setBanks(std::move(banks));
    f.context.record.loaded = PCMLibraryPreset{9, 5, "Old", "Hall"};
    // The trailing blanks are trimmed before the name is stored, so "Renamed   " becomes
    // "Renamed".
    f.renames.renameRegisterPreset({9, 5, "Old", "Hall"}, "Renamed   ");
    EXPECT_EQ(f.offlineSlot(9, 5)->name, "Renamed");
    EXPECT_EQ(f.context.record.loaded->name, "Renamed");
    EXPECT_EQ(f.scans.statusLine(), "Offline · renamed R0 0.5 to Renamed");
    EXPECT_EQ(f.context.statuses.back(),
              "Offline · renamed R0 0.5 to Renamed in the offline bank. Send R0/R1 puts it into the PCM.");
    // The same name again changes nothing; an empty slot only says so.
    const size_t shown = f.context.statuses.size();
    f.renames.renameRegisterPreset({9, 5, "Renamed", "Hall"}, "Renamed");
    EXPECT_EQ(f.context.statuses.size(), shown);
    f.renames.renameRegisterPreset({9, 7, "Empty", "Hall"}, "X");
    EXPECT_EQ(f.context.statuses.back(), "Offline · R0 0.7 is empty in the offline bank.");
    EXPECT_TRUE(f.editor.sent.empty());
}

} // namespace
} // namespace ostrel
