/*
 * Checks storing one sound into several register slots, each under its own name, and the record of
 * which slots were stored when. A range sends one write through `RegisterWrites` and starts the
 * next when that one is confirmed, so the clock has to advance by a quiet period per slot. The
 * first write that fails ends the range and leaves the slots already written in place. The
 * per-bank store count lets a caller ask what was stored after a given moment.
 */
#include "editor/session/library/RegisterStore.h"

#include "../FakeSessionContext.h"
#include "LibraryRigs.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterWrites.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

struct Fixture {
    FakeSessionContext context;
    FakeLibraryHost editor;
    ManualMainQueue queue{100};
    LibraryRig rig{context, editor, queue};
    RegisterWrites& writes = rig.writes();
    RegisterStore& store = rig.store();
    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const
    {
        return listedEntry(rig.scans(), bank, program);
    }
};

// The slots the bank cache holds a written effect of, as "bank:program name".
std::vector<std::string> writtenSlots(const Fixture& f)
{
    std::vector<std::string> slots;
    for (const auto& [slot, effect] : f.rig.bankCache().bankDumpEffects())
        slots.push_back(slot + " " + effect.name);
    return slots;
}

TEST(RegisterStore, ARangeIsStoredOneSlotAfterAnother)
{
    Fixture f;
    f.context.sound = VOR91Emulator::makeEffect("Sound");
    // Programs 12 and 13 are shown as 1.2 and 1.3, and names pair with programs by position.
    f.store.startRange(9, *f.context.sound, {12, 13}, {"Pad 1", "Pad 2"});
    EXPECT_TRUE(f.store.isStoringRange());
    EXPECT_EQ(f.store.rangeJob().get()->total, 2);
    EXPECT_TRUE(f.context.logged("Store R0 1.2–1.3: 2 slots, Pad 1 … Pad 2"));
    EXPECT_EQ(f.context.statuses.back(), "Storing R0 1.2–1.3 · 1 of 2: R0 1.2 Pad 1…");
    ASSERT_EQ(f.editor.sent.size(), 1u);
    // The quiet period of 2.25 s confirms the first slot and sends the second in the same step, so
    // the status already reads 2 of 2.
    f.context.advance(2.25);
    // The first confirmed slot is the store of the edited sound; the next only its bookkeeping.
    EXPECT_EQ(writtenSlots(f), std::vector<std::string>{"9:12 Pad 1"});
    ASSERT_EQ(f.editor.adopted.size(), 1u);
    EXPECT_EQ(f.editor.adopted[0].name, "Pad 1");
    EXPECT_EQ(f.context.statuses.back(), "Storing R0 1.2–1.3 · 2 of 2: R0 1.3 Pad 2…");
    f.context.advance(2.25);
    EXPECT_EQ(writtenSlots(f), (std::vector<std::string>{"9:12 Pad 1", "9:13 Pad 2"}));
    EXPECT_EQ(f.editor.adopted.size(), 1u);
    EXPECT_EQ(f.entry(9, 13)->name, "Pad 2");
    // Program 12 was store number 1 and program 13 number 2, so asking for those after 1 leaves
    // 13.
    EXPECT_EQ(f.store.programsStoredSince(9, 1), std::vector<uint8_t>{13});
    EXPECT_EQ(f.editor.sent.size(), 2u);
    EXPECT_EQ(f.editor.sent[1].second, "Write R0 1.3 · PCM 90-compatible");
    EXPECT_EQ(f.context.statuses.back(), "Stored the current edit to R0 1.2–1.3 (2 slots).");
    EXPECT_TRUE(f.context.logged("Store R0 1.2–1.3: 2 slot(s) written"));
    EXPECT_FALSE(f.store.isStoringRange());
}

TEST(RegisterStore, TheFirstSlotThatFailsStopsTheRange)
{
    Fixture f;
    f.store.startRange(9, VOR91Emulator::makeEffect("Sound"), {12, 13, 14}, {"Pad 1", "Pad 2", "Pad 3"});
    f.context.advance(2.25);
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_FALSE(f.store.isStoringRange());
    EXPECT_EQ(f.context.alert, "Store stopped at R0 1.3: the PCM rejected the write (check Control 3.7 → SysEx "
                               "Receive is On). 1 slot(s) were written before it.");
    EXPECT_TRUE(f.context.logged("Store R0 1.2–1.4 stopped at R0 1.3: the PCM rejected the write (check Control 3.7 → "
                                 "SysEx Receive is On)"));
    f.context.advance(10);
    EXPECT_EQ(writtenSlots(f), std::vector<std::string>{"9:12 Pad 1"});
    // One send for 1.2 plus two for 1.3 makes three.
    EXPECT_EQ(f.editor.sent.size(), 3u); // both forms of 1.3; 1.4 was never sent

    // A sound without a binary form stops the range before anything is sent.
    PCMEffect broken = VOR91Emulator::makeEffect("Broken");
    broken.type1Parameters.clear();
    f.store.startRange(10, broken, {0, 1}, {"B 1", "B 2"});
    EXPECT_FALSE(f.store.isStoringRange());
    ASSERT_TRUE(f.context.alert);
    // `rfind` with position 0 tests the start of the text, as the reason after the colon is not
    // fixed here.
    EXPECT_EQ(f.context.alert->rfind("Store stopped at R1 0.0: ", 0), 0u);
    EXPECT_EQ(f.editor.sent.size(), 3u);
}

TEST(RegisterStore, TheSlotsStoredSinceABankRequestAreKnown)
{
    Fixture f;
    EXPECT_EQ(f.store.storeGeneration(9), 0u);
    f.store.recordStore(9, 12);
    f.store.recordStore(9, 13);
    f.store.recordStore(9, 12);
    f.store.recordStore(10, 0);
    // Bank 9 counts three stores, the repeat of program 12 included, and bank 10 counts its own.
    EXPECT_EQ(f.store.storeGeneration(9), 3u);
    EXPECT_EQ(f.store.storeGeneration(10), 1u);
    EXPECT_EQ(f.store.programsStoredSince(9, 0), (std::vector<uint8_t>{12, 13}));
    // Program 12 was stored as number 1 and again as number 3, and the latest number decides, so
    // it still counts after 2. After 0 it is listed once, not twice.
    EXPECT_EQ(f.store.programsStoredSince(9, 2), std::vector<uint8_t>{12});
    EXPECT_TRUE(f.store.programsStoredSince(9, 3).empty());
    EXPECT_TRUE(f.store.programsStoredSince(11, 0).empty());
}

TEST(RegisterStore, SlotListTexts)
{
    // The programs are sorted first, then consecutive ones are joined: 15, 16, 17 become 1.5–1.7,
    // while 12 and 23 stand alone.
    EXPECT_EQ(RegisterStore::slotListText(9, {23, 12, 15, 16, 17}), "R0 1.2, 1.5–1.7, 2.3");
    EXPECT_EQ(RegisterStore::slotListText(10, {0, 1, 2, 49}), "R1 0.0–0.2, 4.9");
    EXPECT_EQ(RegisterStore::slotListText(10, {7}), "R1 0.7");
}

} // namespace
} // namespace ostrel
