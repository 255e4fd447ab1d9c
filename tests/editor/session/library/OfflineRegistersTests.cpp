/*
 * Checks how offline copies of the register banks are compared with what the device sent, and how
 * the differing slots are written to it. setBanks() supplies the offline side and receive() the
 * device's; sendBank() then writes the filled slots that differ one at a time, after a backup when
 * one is asked for. The writes and bank reads run in a LibraryRig over its own fake host, while
 * the registers under test consult a second one, so a test can set the state of each side apart.
 */
#include "editor/session/library/OfflineRegisters.h"

#include "../FakeSessionContext.h"
#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterWrites.h"
#include "emulator/VOR91Emulator.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

// Makes a register bank of 50 slots. Programs missing from `names` keep a default effect, which
// the comparison treats as empty. A program must be below 50, since the slots are indexed without
// a check.
PCM91SnapshotBank bank(uint8_t number, std::map<uint8_t, std::string> names)
{
    PCM91SnapshotBank b;
    b.logicalBank = number;
    b.effects.resize(50);
    for (const auto& [program, name] : names)
        b.effects[program] = VOR91Emulator::makeEffect(name);
    return b;
}

// `lanes` has OfflineRegisters of its own, but the tests use `registers`, which shares the writes,
// bank reads, store and cache of `lanes`. It is declared last because it is built from the members
// before it.
struct Fixture {
    // The offline registers write and read banks through the register lanes, which switch the
    // verbose mode off themselves.
    Fixture() { editor.verboseAnswers = FakeLibraryHost::VerboseAnswers::unexpected; }

    // `bank` as the device sent it, received by the bank cache.
    void receive(const PCM91SnapshotBank& bank) { lanes.bankCache().putReceivedBank(bank.logicalBank, bank); }
    // The register writes sent so far (the backup's bank request is none).
    size_t writesSent() const
    {
        return size_t(std::count_if(writesEditor.sent.begin(), writesEditor.sent.end(),
                                    [](const auto& send) { return send.second.starts_with("Write "); }));
    }
    // The slots Send R0/R1 recorded as stored, in order.
    std::vector<std::pair<uint8_t, uint8_t>> storedSlots() const
    {
        std::vector<std::pair<uint8_t, uint8_t>> slots;
        // No scan runs in these tests, so the list holds just the slots that finished writes
        // added.
        for (const auto& entry : lanes.scans().presetList())
            slots.emplace_back(entry.bank, entry.program);
        return slots;
    }

    FakeSessionContext context;
    FakeLibraryHost writesEditor;
    ManualMainQueue queue{100};
    LibraryRig lanes{context, writesEditor, queue};
    FakeLibraryHost editor;
    ObservableObject owner;
    OfflineRegisters registers{context,           editor, editor, lanes.writes(), lanes.bankReads(), lanes.store(),
                               lanes.bankCache(), owner};
};

TEST(OfflineRegisters, AnOfflineSlotDiffersWhenTheDeviceHoldsAnotherSoundOrNone)
{
    Fixture f;
    EXPECT_FALSE(f.registers.differsFromPCM(9, 1)); // no offline copy at all
    auto pcm = bank(9, {{1, "Same"}, {3, "Other Name"}, {4, "Only PCM"}, {5, "Changed"}});
    // One bit of one parameter is flipped under an unchanged name, so slot 5 must differ by its
    // sound alone.
    pcm.effects[5].type2Parameters[0] ^= 1;
    f.receive(pcm);
    f.registers.setBanks({{9, bank(9, {{1, "Same"}, {2, "Mine"}, {3, "Named"}, {5, "Changed"}})}});
    struct Case {
        uint8_t bank;
        uint8_t program;
        bool differs;
    };
    // Slot 6 is empty on both sides, and banks 10 and 3 have no offline copy, so none of these
    // differ. Slot 4 differs although its offline side is empty, because the device holds a sound
    // there.
    const Case cases[] = {{9, 1, false}, {9, 2, true},  {9, 3, true},   {9, 4, true},
                          {9, 5, true},  {9, 6, false}, {10, 1, false}, {3, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(f.registers.differsFromPCM(c.bank, c.program), c.differs) << int(c.bank) << ":" << int(c.program);
    // Only filled offline slots wait for a send.
    EXPECT_EQ(f.registers.slotsAwaitingSend({1, 2, 3, 4, 5, 6}, 9), (std::vector<uint8_t>{2, 3, 5}));
    // New banks are counted at once; the received ones when told.
    EXPECT_EQ(f.registers.awaitingSend().get(), (std::map<uint8_t, std::vector<uint8_t>>{{9, {2, 3, 5}}}));
    // Slot 2 of the device now equals the offline one. Receiving the bank does not recount, so
    // three slots still wait until refreshAwaitingSend() drops 2 and leaves 3 and 5.
    pcm.effects[2] = f.registers.banks().get().at(9).effects[2];
    f.receive(pcm);
    EXPECT_EQ(f.registers.awaitingSend().get().at(9).size(), 3u);
    f.registers.refreshAwaitingSend();
    EXPECT_EQ(f.registers.awaitingSend().get(), (std::map<uint8_t, std::vector<uint8_t>>{{9, {3, 5}}}));
}

TEST(OfflineRegisters, ASendWritesTheAwaitedSlotsOneAfterAnother)
{
    Fixture f;
    f.registers.setBanks({{10, bank(10, {{3, "First"}, {7, "Second"}})}});
    EXPECT_TRUE(f.registers.canSend());
    // Without a backup the first write goes out before sendBank() returns, so the checks up to the
    // next advance need no time to pass.
    f.registers.sendBank(10, false);
    EXPECT_FALSE(f.registers.canSend());
    ASSERT_TRUE(f.registers.send().get());
    EXPECT_EQ(f.registers.send().get()->total, 2);
    EXPECT_EQ(f.context.statuses.back(), "Sending R1 · 1 of 2: R1 0.3 First…");
    ASSERT_EQ(f.writesEditor.sent.size(), 1u);
    // One write finishes within 2.25 seconds. The next slot starts only then, so the status reads
    // 2 of 2 once 10:3 is recorded.
    f.context.advance(2.25);
    EXPECT_EQ(f.storedSlots(), (std::vector<std::pair<uint8_t, uint8_t>>{{10, 3}}));
    EXPECT_EQ(f.context.statuses.back(), "Sending R1 · 2 of 2: R1 0.7 Second…");
    f.context.advance(2.25);
    EXPECT_EQ(f.storedSlots(), (std::vector<std::pair<uint8_t, uint8_t>>{{10, 3}, {10, 7}}));
    // An empty send() marks the end of the run, and canSend() is true again with it.
    EXPECT_FALSE(f.registers.send().get());
    EXPECT_EQ(f.context.statuses.back(), "Sent 2 offline slot(s) to R1.");
    EXPECT_TRUE(f.context.logged("Send R1: 2 slot(s) written"));
    EXPECT_TRUE(f.registers.canSend());
}

TEST(OfflineRegisters, ASendThatCannotStartSaysWhyAndWritesNothing)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        std::string status;
        std::optional<std::string> error;
    };
    // The missing output is told in an alert, the other reasons in the status line.
    const Case cases[] = {
        {"offline", [](Fixture& f) { f.editor.offline = true; }, "Switch Offline off to send R0 to the PCM.", {}},
        {"no output", [](Fixture& f) { f.editor.destination.reset(); }, "",
         "Send R0 needs the MIDI output to the PCM (Device)."},
        {"a read runs",
         [](Fixture& f) { f.editor.reading = true; },
         "Send R0 waits: the PCM is being read. Try again when it finishes.",
         {}},
        {"a bank still arrives",
         [](Fixture& f) { f.lanes.bankReads().stillSending() = std::string("R1"); },
         "Send R0 waits: the PCM is still sending R1 from a cancelled read (up to 2 minutes over Bluetooth).",
         {}},
        {"nothing to send",
         [](Fixture& f) { f.receive(f.registers.banks().get().at(9)); },
         "R0: the PCM already holds every offline slot.",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.registers.setBanks({{9, bank(9, {{1, "Mine"}})}});
        // Runs after setBanks() because the last case returns the offline bank as the device's
        // own. Receiving it does not recount the waiting slots, so sendBank() has to compare them
        // afresh to find that nothing is left to send.
        c.setup(f);
        f.registers.sendBank(9, false);
        EXPECT_EQ(f.context.statuses.empty() ? "" : f.context.statuses.back(), c.status);
        EXPECT_EQ(f.context.alert, c.error);
        EXPECT_TRUE(f.writesEditor.sent.empty());
        EXPECT_FALSE(f.registers.send().get());
    }
}

TEST(OfflineRegisters, ABackupComesFirstAndWithoutItNothingIsWritten)
{
    const std::string stem = "VOR 91 Backup before Send R0 ";
    struct Case {
        const char* name;
        bool received;
        std::error_code writeError;
        std::string opening; // of the status or the error shown
        std::string ending;
    };
    // Just the opening and the ending of each message are compared; the part of the backup's file
    // name between them is left open.
    const Case cases[] = {
        {"saved", true, {}, "Backup saved as " + stem, ".pcm91backup."},
        {"not read",
         false,
         {},
         "Send R0 did not start: the PCM's R0 could not be read for the backup.",
         " Nothing was written."},
        {"not saved", true, std::make_error_code(std::errc::read_only_file_system),
         "Send R0 did not start: the backup could not be saved (could not write " + stem,
         ".pcm91backup: Read-only file system). Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.registers.setBanks({{9, bank(9, {{1, "Mine"}})}});
        // Makes the file write fail in the last case; in the others it is an empty error code,
        // which means success.
        f.context.writeError = c.writeError;
        // Asking for a backup puts a read of the bank first: a request is out, but no register
        // write has been sent yet.
        f.registers.sendBank(9, true);
        ASSERT_TRUE(f.registers.send().get());
        EXPECT_TRUE(f.registers.send().get()->readingBackup);
        auto& reads = f.lanes.bankReads();
        ASSERT_TRUE(reads.isRequesting());
        EXPECT_EQ(f.writesSent(), 0u);
        // Both outcomes are played by hand: a dump of 50 slots under the running read's token, or
        // an end of the read with no bank. The empty dump still leaves slot 1 to send, since the
        // offline side holds “Mine” there.
        if (c.received) // the device sends its R0, all empty
            f.lanes.bankCache().acceptEffectBankDump({{PCMProductID::pcm91, 0, PCM91SysEx::effectBankMessageID},
                                                      9,
                                                      "R0",
                                                      {"0", "1", "2", "3", "4"},
                                                      std::vector<PCMEffect>(50, PCMEffect::emptyRegister())},
                                                     true, reads.tokenAtArrival());
        else
            reads.end();
        const bool saved = c.received && !c.writeError;
        const auto& statuses = f.context.statuses;
        // Searched for rather than taken from the end, since the status of the first write follows
        // it.
        const auto backupStatus = std::find_if(statuses.begin(), statuses.end(),
                                               [](const std::string& s) { return s.starts_with("Backup saved as "); });
        // A missing status or alert becomes an empty text, which fails the check of the opening
        // below.
        const std::string told =
            saved ? (backupStatus == statuses.end() ? "" : *backupStatus) : f.context.alert.value_or("");
        EXPECT_TRUE(told.starts_with(c.opening) && told.ends_with(c.ending)) << told;
        EXPECT_EQ(f.context.filesWritten.size(), saved ? 1u : 0u);
        if (saved) {
            EXPECT_EQ(f.context.filesWritten[0].parent_path(), "/backups");
        }
        // After a saved backup the one waiting slot is being written and the send is still open.
        // In the other cases the send has ended without a write.
        EXPECT_EQ(f.writesSent(), saved ? 1u : 0u);
        EXPECT_EQ(f.registers.send().get().has_value(), saved);
    }
}

} // namespace
} // namespace ostrel
