/*
 * Exercises stores, ranges, copies, renames and preset file writes, comparing what went over the
 * wire with the device's memory and the session's own records. Online, a command sends a register
 * write, and the session records the result only once the device has had its quiet period, which
 * is why most tests advance 2.3 s before checking. One register write runs at a time: a range
 * sends its next slot after the previous one is confirmed, renames queue up, and a range started
 * during another write is refused. In offline mode the same commands change the offline bank and
 * send nothing.
 */
#include "LibraryTestSupport.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/RegisterStorageForm.h"
#include "protocol/PCM91PresetDocument.h"

#include <fmt/format.h>

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterRenames.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// Returns null for an unlisted slot. The result is used right away and looked up again after each
// advance, because a confirmed write changes the list.
const PCMLibraryPreset* libraryEntry(EditorSession& s, uint8_t bank, uint8_t program)
{
    for (const auto& preset : s.parts().library.scans().presetList())
        if (preset.bank == bank && preset.program == program)
            return &preset;
    return nullptr;
}

// Works on its own copy, so the caller's effect stays available for comparison. Expectations built
// with it state that a store changed the name and nothing else.
PCMEffect named(PCMEffect effect, const std::string& name)
{
    effect.name = name;
    return effect;
}

TEST(StoreInRegister, AConfirmedStoreMakesTheStoredSoundTheCleanBaseline)
{
    // The second pass has a factory preset loaded. That decides whether a note linking the source
    // preset to its new register is left behind.
    for (const bool presetLoaded : {false, true}) {
        SCOPED_TRACE(presetLoaded);
        ReadingHarness h;
        const PCMEffect sound = effectNamed("Sound", 2);
        h.s().setEffect(sound);
        h.advance(1); // a store goes once the metadata reply lane the new sound opened is quiet
        // Set after the effect, so the later check that the flag is clear can succeed only through
        // the store.
        h.s().setIsDirty(true);
        if (presetLoaded)
            h.s().parts().identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{0, 3, "Factory", "Hall"});
        h.s().parts().library.store().storeInRegister(9, 12, "My Hall");
        // In the 0x08 form the register banks 9 and 10 travel as 5 and 6.
        EXPECT_EQ(sentRegisterWrites(*h.wire), (std::vector<SentRegisterWrite>{{0x08, 5, 12, "My Hall"}}));
        // Nothing is recorded before the device had its quiet period.
        EXPECT_FALSE(h.s().parts().library.bankCache().bankDumpEffects().count("9:12"));
        h.advance(2.3);

        const PCMEffect stored = named(sound, "My Hall");
        // The dump cache holds the effect in its normalized storage form, while the session's
        // effect and baseline are compared with the plain renamed sound.
        EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("9:12"), normalizedForRegisterStorage(stored));
        ASSERT_TRUE(libraryEntry(h.s(), 9, 12));
        EXPECT_EQ(*libraryEntry(h.s(), 9, 12), (PCMLibraryPreset{9, 12, "My Hall", ParameterCatalog::algorithmName(2)}));
        EXPECT_EQ(h.s().effect(), stored);
        EXPECT_EQ(h.s().parts().identity.soundIdentity().loadedEffectBaseline(), stored);
        EXPECT_FALSE(h.s().isDirty());
        EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Stored R0 1.2 My Hall");
        // Each confirmed store to a bank raises that bank's generation by one, here from 0 to 1.
        EXPECT_EQ(h.s().parts().library.store().storeGeneration(9), 1u);
        EXPECT_EQ(h.s().parts().library.bankCache().receivedBanks().at(9).effects[12], stored);
        if (presetLoaded)
            EXPECT_EQ(h.s().parts().library.store().lastStoredNote(),
                      (StoredRegisterNote{"0:3", "Factory", "R0 1.2", "My Hall"}));
        else
            EXPECT_FALSE(h.s().parts().library.store().lastStoredNote());
    }
}

TEST(StoreInRegister, AnEditMadeWhileTheWriteWaitsIsKept)
{
    ReadingHarness h;
    const PCMEffect sound = effectNamed("Sound", 2);
    h.s().setEffect(sound);
    h.advance(1); // a store goes once the metadata reply lane the new sound opened is quiet
    h.s().parts().library.store().storeInRegister(10, 0, "Kept");
    // The write already carries the old sound. This edit differs from it in name and algorithm, so
    // the confirmation must not put the stored sound back into the editor.
    const PCMEffect edited = named(effectNamed("Sound", 3), "Edited");
    h.s().setEffect(edited);
    h.s().setIsDirty(true);
    h.advance(2.3);
    EXPECT_EQ(h.s().effect(), edited);
    // The edit is not what the register holds, so it stays dirty even though the slot itself is
    // recorded as stored.
    EXPECT_TRUE(h.s().isDirty());
    EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("10:0").name, "Kept");
    EXPECT_EQ(libraryEntry(h.s(), 10, 0)->name, "Kept");
}

TEST(StoreInRegister, RefusalsChangeNothingButTheirText)
{
    // One refused command with the exact text it must produce. An empty arrange function means
    // that the case needs no extra state, and the loop tests for that before calling it.
    struct Case {
        const char* what;
        std::function<void(EditorSession&)> command;
        std::function<void(ReadingHarness&)> arrange;
        std::string error;
    };
    // Each case breaks one precondition of a store, range, copy or rename. Bank 8 is the nearest
    // bank below the registers, so it pins the lower edge of the allowed destinations.
    const std::vector<Case> cases{
        {"factory bank",
         [](EditorSession& s) { s.parts().library.store().storeInRegister(8, 0, "Name"); },
         {},
         "Store destination must be R0 or R1."},
        {"blank name",
         [](EditorSession& s) { s.parts().library.store().storeInRegister(9, 0, "   "); },
         {},
         "Preset name cannot be empty."},
        {"range running", [](EditorSession& s) { s.parts().library.store().storeInRegister(9, 0, "Name"); },
         [](ReadingHarness& h) { h.s().parts().library.store().rangeJob() = StoreRangeJob{}; },
         "The PCM is still storing a range of slots. Store again when it has finished."},
        {"range beyond 49",
         [](EditorSession& s) {
             // Both the slot 50 and the blank name are unacceptable here. The expected text shows
             // that the destination is checked before the name.
             s.parts().library.store().storeRange(9, {48, 50}, "   ");
         },
         {},
         "Store destination must be R0 or R1."},
        {"range while a write waits",
         [](EditorSession& s) {
             s.parts().library.store().storeRange(9, {1, 2}, "Pad");
         },
         [](ReadingHarness& h) { holdRegisterWrite(h); },
         "The PCM is still writing a register. Store again when it has finished."},
        {"copy to a factory bank",
         [](EditorSession& s) {
             s.parts().library.copies().copyPresetToRegister({0, 1, "A", "B"}, 3, 0, "X");
         },
         {},
         "Copy destination must be R0 or R1."},
        {"rename a factory slot",
         [](EditorSession& s) {
             s.parts().library.renames().renameRegisterPreset({0, 1, "A", "B"}, "X");
         },
         {},
         "Only R0/R1 presets can be renamed."},
        {"rename an unread slot",
         [](EditorSession& s) {
             // A rename rewrites the whole effect under a new name, so it needs the slot's data in
             // the cache. Nothing was put there for 9:1.
             s.parts().library.renames().renameRegisterPreset({9, 1, "A", "B"}, "X");
         },
         {},
         "Read the complete R0/R1 bank before renaming this slot, so the preset data can be preserved."},
        {"store back without a register",
         [](EditorSession& s) { s.parts().library.store().storeToOpenedRegister(); },
         {},
         "The current preset was not opened from R0 or R1. Use Store… to choose a destination."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh harness per case keeps an error text or a held write from leaking into the next
        // one.
        ReadingHarness h;
        h.s().setEffect(effectNamed("Sound"));
        if (c.arrange)
            c.arrange(h);
        c.command(h.s());
        EXPECT_EQ(h.s().errorText(), c.error);
        // This holds for the case with a waiting write too: the held write has not reached the
        // wire, and the refused range adds nothing.
        EXPECT_TRUE(sentRegisterWrites(*h.wire).empty());
    }
}

TEST(StoreInRegister, StoreBackUsesTheEditedNameOnTheConfirmedSlot)
{
    ReadingHarness h;
    const PCMLibraryPreset slot{10, 4, "Library Name", "Hall"};
    h.s().setEffect(effectNamed("Edited Name", 2));
    // The same slot is set as loaded preset, device preset and confirmed register snapshot. The
    // refused store back above sets none of these and has no register to return to.
    h.s().parts().identity.soundIdentity().setLoadedLibraryPreset(slot);
    h.s().parts().identity.soundIdentity().setDevicePreset(slot);
    h.s().parts().identity.soundIdentity().setConfirmedRegisterSnapshotPreset(slot);
    h.advance(1); // a store goes once the metadata reply lane the new sound opened is quiet
    h.s().parts().library.store().storeToOpenedRegister();
    // The name comes from the edited effect and not from the library entry, which still says
    // Library Name.
    EXPECT_EQ(sentRegisterWrites(*h.wire), (std::vector<SentRegisterWrite>{{0x08, 6, 4, "Edited Name"}}));
}

TEST(StoreRange, SlotsAreWrittenInOrderUnderNumberedNames)
{
    ReadingHarness h;
    const PCMEffect sound = effectNamed("Sound", 2);
    h.s().setEffect(sound);
    h.advance(1); // a store goes once the metadata reply lane the new sound opened is quiet
    h.s().setIsDirty(true);
    // The programs are given out of order and with a duplicate. They are reduced to 12 and 13 in
    // ascending order, so the total is 2 and the numbering follows the slots: 12 becomes Pad 1 and
    // 13 becomes Pad 2.
    h.s().parts().library.store().storeRange(9, {13, 12, 12}, "Pad");
    EXPECT_EQ(h.s().parts().library.store().rangeJob().get()->total, 2);
    EXPECT_TRUE(logContains(h.s(), "Store R0 1.2–1.3: 2 slots, Pad 1 … Pad 2"));
    EXPECT_EQ(h.s().readStatus(), "Storing R0 1.2–1.3 · 1 of 2: R0 1.2 Pad 1…");
    h.advance(2.3);
    // The first confirmed slot is the store of the edited sound; the next only its bookkeeping.
    EXPECT_EQ(h.s().effect()->name, "Pad 1");
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_EQ(h.s().readStatus(), "Storing R0 1.2–1.3 · 2 of 2: R0 1.3 Pad 2…");
    h.advance(2.3);
    EXPECT_EQ(sentRegisterWrites(*h.wire),
              (std::vector<SentRegisterWrite>{{0x08, 5, 12, "Pad 1"}, {0x08, 5, 13, "Pad 2"}}));
    EXPECT_EQ(h.s().readStatus(), "Stored the current edit to R0 1.2–1.3 (2 slots).");
    EXPECT_TRUE(logContains(h.s(), "Store R0 1.2–1.3: 2 slot(s) written"));
    EXPECT_FALSE(h.s().parts().library.store().rangeJob().get());
    // The second slot does not rename the sound in the editor, which keeps the name it took from
    // the first.
    EXPECT_EQ(h.s().effect()->name, "Pad 1");
    EXPECT_EQ(h.device.programs.at({9, 13}).name, "Pad 2");
    EXPECT_EQ(h.s().parts().library.store().storeGeneration(9), 2u);
    // Slot 12 was stored as generation 1 and slot 13 as generation 2, so asking for what came
    // after generation 1 yields 13 alone.
    EXPECT_EQ(h.s().parts().library.store().programsStoredSince(9, 1), std::vector<uint8_t>{13});
}

TEST(StoreRange, ARejectedSlotEndsTheJobAndKeepsWhatWasWritten)
{
    ReadingHarness h;
    h.s().setEffect(effectNamed("Sound", 2));
    h.s().parts().library.store().storeRange(9, {12, 13, 14}, "Pad");
    h.advance(2.2); // the device took the first slot; it refuses from the second on
    // Switching the refusal on between two slots separates the part of the job that must survive
    // from the part that must not be recorded.
    h.device.refusesRegisterWrites = true;
    h.advance(3);
    EXPECT_FALSE(h.s().parts().library.store().rangeJob().get());
    EXPECT_EQ(h.s().errorText(), "Store stopped at R0 1.3: the PCM rejected the write (check Control 3.7 → SysEx "
                                 "Receive is On). 1 slot(s) were written before it.");
    EXPECT_TRUE(logContains(h.s(), "Store R0 1.2–1.4 stopped at R0 1.3: the PCM rejected the write"));
    // The confirmed slot stays in the cache after the job has failed, and the refused one never
    // enters it.
    EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("9:12").name, "Pad 1");
    EXPECT_FALSE(h.s().parts().library.bankCache().bankDumpEffects().count("9:13"));
    h.advance(10);
    // The three are one write for slot 12 and two for slot 13, which was tried in both forms
    // before the job gave up.
    EXPECT_EQ(sentRegisterWrites(*h.wire).size(), 3u); // slot 1.4 was never sent
}

TEST(OfflineStore, StoresGoIntoTheOfflineBankMarkedAsOccupied)
{
    ReadingHarness h;
    h.s().setEffect(effectNamed("Sound", 2));
    h.s().parts().files.offline().restore(true);
    h.s().parts().library.store().storeInRegister(9, 12, "Offline");
    // The first offline store creates both register banks, although only R0 receives a sound.
    ASSERT_EQ(h.s().parts().library.offlineRegisters().banks().get().size(), 2u);
    const PCMEffect& slot = h.s().parts().library.offlineRegisters().banks().get().at(9).effects[12];
    EXPECT_TRUE(slot.isValid());
    EXPECT_EQ(slot.name, "Offline");
    EXPECT_EQ(h.s().effect()->name, "Offline");
    EXPECT_EQ(h.s().readStatus(), "Offline · stored R0 1.2 Offline in the offline bank.");
    // Slots changed offline are remembered by bank and program until they are sent to the device.
    EXPECT_EQ(h.s().parts().library.offlineRegisters().awaitingSend().get(),
              (std::map<uint8_t, std::vector<uint8_t>>{{9, {12}}}));
    EXPECT_TRUE(h.wire->sentSysEx().empty());
    EXPECT_FALSE(h.s().parts().library.bankCache().bankDumpEffects().count("9:12"));
    // Generations count stores confirmed by the device, so an offline store leaves both banks at
    // 0.
    EXPECT_EQ(h.s().parts().library.store().storeGeneration(9) + h.s().parts().library.store().storeGeneration(10), 0u);

    // A range names each slot within 12 characters; the base gives way to longer numbers.
    std::vector<uint8_t> programs;
    // Twelve consecutive programs, 30 to 41, take the numbering from one digit to two and the
    // labels from 3.0 to 4.1.
    for (uint8_t p = 0; p < 12; ++p)
        programs.push_back(uint8_t(30 + p));
    h.s().parts().library.store().storeRange(10, programs, "ABCDEFGHIJKL");
    const auto& bank = h.s().parts().library.offlineRegisters().banks().get().at(10).effects;
    // Ten letters, a space and one digit fill the 12 characters. From number 10 on, in slot 39,
    // the base shrinks to nine letters to make room for the second digit.
    EXPECT_EQ(bank[30].name, "ABCDEFGHIJ 1");
    EXPECT_EQ(bank[38].name, "ABCDEFGHIJ 9");
    EXPECT_EQ(bank[39].name, "ABCDEFGHI 10");
    EXPECT_EQ(bank[41].name, "ABCDEFGHI 12");
    EXPECT_EQ(h.s().readStatus(), "Offline · stored R1 3.0–4.1 (ABCDEFGHIJ 1 … ABCDEFGHI 12) in the offline bank.");
    EXPECT_EQ(newestLog(h.s()), "Offline: stored R1 3.0–4.1, 12 slots");

    // A program the offline bank does not hold changes nothing.
    h.s().setReadStatus(std::nullopt);
    // Taken by value, so the comparison after the call is against the earlier contents and not
    // against the live banks.
    const auto before = h.s().parts().library.offlineRegisters().banks().get();
    h.s().parts().library.store().storeInOfflineBank(effectNamed("Far"), 9, 60, "Far");
    EXPECT_EQ(h.s().parts().library.offlineRegisters().banks().get(), before);
    // The status was cleared beforehand, so finding it still unset shows that the call reported
    // nothing.
    EXPECT_FALSE(h.s().readStatus());
}

TEST(OfflineStore, OfflineCopyAndRename)
{
    ReadingHarness h;
    h.s().parts().files.offline().restore(true);
    h.s().parts().library.store().storeInOfflineBank(effectNamed("Source", 2), 10, 1, "Source");
    h.s().parts().library.copies().copyPresetToRegister({10, 1, "Source", "Hall"}, 9, 5, "The Copy");
    EXPECT_EQ(h.s().parts().library.offlineRegisters().effect(9, 5)->name, "The Copy");
    // Slot 10:2 was never filled. The copy ends with a status message, raises no error and leaves
    // the destination empty.
    h.s().parts().library.copies().copyPresetToRegister({10, 2, "Nothing", "Hall"}, 9, 6, "X");
    EXPECT_EQ(h.s().readStatus(), "R1 0.2 is empty; there is nothing to copy.");
    EXPECT_FALSE(h.s().errorText());
    EXPECT_FALSE(h.s().parts().library.offlineRegisters().effect(9, 6));
    EXPECT_TRUE(h.wire->sentSysEx().empty());

    // The trailing spaces are trimmed before the name is stored and reported.
    h.s().parts().library.renames().renameOfflineRegisterSlot(9, 5, "Hall", "Renamed   ");
    EXPECT_EQ(h.s().parts().library.offlineRegisters().effect(9, 5)->name, "Renamed");
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Offline · renamed R0 0.5 to Renamed");
    EXPECT_EQ(h.s().readStatus(),
              "Offline · renamed R0 0.5 to Renamed in the offline bank. Send R0/R1 puts it into the PCM.");
    // The same name again writes nothing.
    h.s().setReadStatus(std::nullopt);
    // In offline mode the general rename command works on the offline bank too. An unchanged name
    // makes it return before it writes or reports anything.
    h.s().parts().library.renames().renameRegisterPreset({9, 5, "Renamed", "Hall"}, "Renamed");
    EXPECT_FALSE(h.s().readStatus());
    h.s().parts().library.renames().renameRegisterPreset({9, 7, "Empty", "Hall"}, "X");
    EXPECT_EQ(h.s().readStatus(), "Offline · R0 0.7 is empty in the offline bank.");
    // Only the offline bank holds the slot.
    EXPECT_TRUE(h.s().registerSlotHasDumpedEffect(9, 5));
    // The session's query on the line above also counts offline contents, while the cache answers
    // only for effects dumped from or written to the device.
    EXPECT_FALSE(h.s().parts().library.bankCache().hasDumpedRegisterEffect(9, 5));
}

TEST(CopyToRegister, AKnownRegisterIsWrittenWithoutSelectingIt)
{
    ReadingHarness h;
    // Normalized up front, so that the copy recorded later can be compared with it directly, apart
    // from the name.
    const PCMEffect dumped = normalizedForRegisterStorage(effectNamed("Dumped", 4));
    h.s().parts().library.bankCache().putDumpedEffect("9:3", dumped);
    // The requested name is cut to its first 12 characters, which leaves A Copy Named.
    h.s().parts().library.copies().copyPresetToRegister({9, 3, "Dumped", "Plate"}, 10, 5, "A Copy Named Too Long");
    EXPECT_EQ(sentRegisterWrites(*h.wire), (std::vector<SentRegisterWrite>{{0x08, 6, 5, "A Copy Named"}}));
    // The effect comes from the cache, so the device does not have to change programs to supply
    // it.
    EXPECT_TRUE(h.wire->sentProgramSelections().empty());
    h.advance(2.3);
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Copied R0 0.3 to R1 0.5 A Copy Named");
    EXPECT_EQ(h.s().readStatus(), "Stored R1 0.5 A Copy Named in PCM.");
    EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("10:5"), named(dumped, "A Copy Named"));
    // The algorithm name is carried over from the source entry passed to the copy, which said
    // Plate.
    EXPECT_EQ(libraryEntry(h.s(), 10, 5)->algorithmName, "Plate");
    // Unlike a store of the edited sound, a copy does not raise the generation of either bank.
    EXPECT_EQ(h.s().parts().library.store().storeGeneration(9) + h.s().parts().library.store().storeGeneration(10), 0u);
}

TEST(CopyToRegister, AFactoryPresetIsSelectedReadAndWritten)
{
    ReadingHarness h;
    h.device.currentEditBuffer = effectNamed("Factory Four", 3); // what the Program Change will select
    h.s().parts().library.copies().copyPresetToRegister({0, 4, "Factory Four", "Hall"}, 9, 0, "From P0");
    // Factory data is not in the cache, so the copy selects the preset first, reads the resulting
    // edit buffer and only then writes the register.
    ASSERT_EQ(h.wire->sentProgramSelections().size(), 1u);
    h.advance(0.5);
    EXPECT_EQ(h.s().readStatus(), "Loaded P0 0.4 by MIDI · reading its complete effect before writing the register…");
    // The destination has to be remembered across the selection and the read. The pending copy is
    // gone once the write has been made.
    EXPECT_TRUE(h.s().parts().library.store().pendingCopy());
    h.advance(10);
    EXPECT_FALSE(h.s().parts().library.store().pendingCopy());
    ASSERT_TRUE(h.device.programs.count({9, 0}));
    EXPECT_EQ(h.device.programs.at({9, 0}).name, "From P0");
    // Algorithm 3 belongs to the edit buffer set above, which shows that the effect written is the
    // one that was read.
    EXPECT_EQ(h.device.programs.at({9, 0}).algorithmID, 3);
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Copied P0 0.4 to R0 0.0 From P0");
    // The read's metadata refresh waited: a declined metadata request would have failed the write.
    EXPECT_FALSE(h.s().errorText());
    EXPECT_TRUE(logContains(h.s(), "Suppressed metadata discovery while a register write waits for the PCM's answer"));
}

TEST(RenameRegister, RenamesWaitBehindAWriteAndRunOneAfterAnother)
{
    ReadingHarness h;
    // Renaming needs each slot's full effect, so the slots renamed below are placed in the cache
    // first.
    for (int p : {1, 4, 6})
        h.s().parts().library.bankCache().putDumpedEffect(fmt::format("9:{}", p),
                                                          effectNamed(fmt::format("Old {}", p), 2));
    // This write occupies the register lane, so the renames that follow have to queue.
    h.s().parts().library.writes().write(effectNamed("Busy"), 9, 2, "Busy", {});
    h.s().parts().library.renames().renameRegisterPreset({9, 1, "Old 1", "Hall"}, "First");
    h.s().parts().library.renames().renameRegisterPreset({9, 4, "Old 4", "Hall"}, "Other");
    h.s().parts().library.renames().renameRegisterPreset({9, 1, "Old 1", "Hall"}, "Second");
    // A reference to the live queue, so the later size checks follow its progress. The second
    // rename of 9:1 replaced the first and took its place at the end, behind the one for 9:4.
    const auto& queue = h.s().parts().library.writes().queuedRenames();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].name, "Other");
    EXPECT_EQ(queue[1].preset.id(), "9:1");
    EXPECT_EQ(queue[1].name, "Second");
    EXPECT_TRUE(logContains(h.s(), "Rename of R0 0.1 to Second waits for the register write in progress"));
    // The write in progress ends, whatever it was: the first queued rename goes, the rest wait.
    h.advance(2.3);
    // Busy has finished and Other is now being written, which leaves Second as the only one
    // waiting.
    EXPECT_EQ(queue.size(), 1u);
    // With 9:6 as the loaded preset, its rename must also update the name the session shows as
    // loaded.
    h.s().parts().identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{9, 6, "Old 6", "Hall"});
    h.s().parts().library.renames().renameRegisterPreset({9, 6, "Old 6", "Hall"}, "Sixth");
    EXPECT_EQ(queue.size(), 2u);
    h.advance(10);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Renamed R0 0.6 to Sixth");
    EXPECT_EQ(h.s().readStatus(), "Renamed R0 0.6 to Sixth in PCM.");
    EXPECT_EQ(h.s().parts().identity.soundIdentity().loadedLibraryPreset()->name, "Sixth");
    EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("9:6").name, "Sixth");
    // One after another, in the order they were asked for.
    std::vector<std::string> written;
    for (const auto& write : sentRegisterWrites(*h.wire))
        written.push_back(write.name);
    // First is missing because its queued request was replaced before it could be sent.
    EXPECT_EQ(written, (std::vector<std::string>{"Busy", "Other", "Second", "Sixth"}));
    EXPECT_EQ(h.device.programs.at({9, 4}).name, "Other");
    EXPECT_EQ(h.device.programs.at({9, 1}).name, "Second");
    // The rewrite keeps everything but the name.
    EXPECT_EQ(h.device.programs.at({9, 1}), named(effectNamed("Old 1", 2), "Second"));
}

TEST(RenameRegister, AFailedRenameDropsTheQueue)
{
    ReadingHarness h;
    for (int p : {1, 4})
        h.s().parts().library.bankCache().putDumpedEffect(fmt::format("9:{}", p),
                                                          effectNamed(fmt::format("Old {}", p), 2));
    h.device.refusesRegisterWrites = true;
    // Nothing is being written yet, so this rename starts at once and only the next one enters the
    // queue.
    h.s().parts().library.renames().renameRegisterPreset({9, 1, "Old 1", "Hall"}, "First");
    h.s().parts().library.renames().renameRegisterPreset({9, 4, "Old 4", "Hall"}, "Other");
    EXPECT_EQ(h.s().parts().library.writes().queuedRenames().size(), 1u);
    h.advance(5);
    // The rename of 9:4 is discarded with the failure and is not tried on its own.
    EXPECT_TRUE(h.s().parts().library.writes().queuedRenames().empty());
    EXPECT_EQ(sentRegisterWrites(*h.wire).size(), 2u); // both forms of the first rename only
    // The cache takes a new name only after a confirmed write, so it still matches what the device
    // holds.
    EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("9:1").name, "Old 1");
}

TEST(PresetFileWrite, WritesTheDocumentsEffectAndRecordsTheSlot)
{
    ReadingHarness h;
    PCM91PresetDocument document;
    // The name and the algorithm both come from the document. The name Slot in the target entry
    // below serves only to show that it is not used.
    document.effect = effectNamed("From File", 5);
    h.s().parts().library.copies().writePresetFileToRegister(document, {10, 9, "Slot", "Hall"});
    h.advance(2.3);
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Loaded preset file into R1 0.9 · From File");
    EXPECT_EQ(h.s().readStatus(), "Stored R1 0.9 From File in PCM.");
    EXPECT_EQ(newestLog(h.s()), "Stored R1 0.9 From File in PCM");
    EXPECT_EQ(h.s().parts().library.bankCache().bankDumpEffects().at("10:9").algorithmID, 5);

    // Without a destination the write is refused before anything is sent, and the error carries
    // the reason given by the view adapter.
    h.wire->selectDestination(std::nullopt);
    h.s().parts().library.copies().writePresetFileToRegister(document, {10, 9, "Slot", "Hall"});
    ASSERT_TRUE(h.s().errorText());
    EXPECT_EQ(*h.s().errorText(), "The preset file was not written because " +
                                      EditorSessionViewAdapter(h.session).routeUnavailableReason(false, true) + ".");
    // The destination is still missing here, yet the text is about the bank, so the bank is
    // checked before the route.
    h.s().parts().library.copies().writePresetFileToRegister(document, {2, 9, "Slot", "Hall"});
    EXPECT_EQ(h.s().errorText(), "Preset files can only be written to R0 or R1.");
}

} // namespace
} // namespace ostrel
