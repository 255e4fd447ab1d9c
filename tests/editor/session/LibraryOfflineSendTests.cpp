/*
 * Exercises sending register slots stored offline to a simulated device, from the list of slots
 * awaiting send to the writes on the wire. storeOffline() fills the slots, sendBank() starts the
 * send, with its second argument asking for a backup first, and h.advance() lets time pass so that
 * the writes finish one after another. Results are read from the send state, the status and error
 * texts, the log and the recorded writes.
 */
#include "LibraryTestSupport.h"

#include "editor/documents/SnapshotFileDocument.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <filesystem>

namespace ostrel {
namespace {
using namespace sessiontest;

// Offline stores of the given programs, then back online.
void storeOffline(ReadingHarness& h, uint8_t bank, const std::vector<uint8_t>& programs)
{
    // Stores must happen between the two restore() calls: offline mode keeps them from the device
    // and leaves them awaiting send, and sendBank() refuses while offline is still on.
    h.s().parts().files.offline().restore(true);
    for (uint8_t p : programs)
        h.s().parts().library.store().storeInOfflineBank(effectNamed(fmt::format("Slot {}", p), 2), bank, p,
                                                         fmt::format("Slot {}", p));
    h.s().parts().files.offline().restore(false);
}

TEST(SendOfflineRegisters, WritesTheSlotsAwaitingSendOneAtATime)
{
    ReadingHarness h;
    storeOffline(h, 9, {12, 20});
    // Bank 9 appears as R0 in the texts and bank 10 as R1. Program 12 is shown as 1.2, its tens
    // and units split by a dot.
    EXPECT_EQ(h.s().parts().library.offlineRegisters().awaitingSend().get(),
              (std::map<uint8_t, std::vector<uint8_t>>{{9, {12, 20}}}));
    EXPECT_TRUE(h.s().parts().library.offlineRegisters().canSend());
    h.s().parts().library.offlineRegisters().sendBank(9, false);
    EXPECT_TRUE(logContains(h.s(), "Send R0: writing 2 offline slot(s)"));
    EXPECT_EQ(h.s().readStatus(), "Sending R0 · 1 of 2: R0 1.2 Slot 12…");
    // A send in progress blocks another one, even though slots are still waiting.
    EXPECT_FALSE(h.s().parts().library.offlineRegisters().canSend());
    // One step is enough for one slot: after the first, only 12 is listed as sent and the send is
    // still open. The second step finishes slot 20 and clears the send state.
    h.advance(2.3);
    EXPECT_EQ(h.s().parts().library.offlineRegisters().send().get()->sent, std::vector<uint8_t>{12});
    h.advance(2.3);
    EXPECT_FALSE(h.s().parts().library.offlineRegisters().send().get());
    EXPECT_EQ(h.s().readStatus(), "Sent 2 offline slot(s) to R0.");
    EXPECT_TRUE(logContains(h.s(), "Send R0: 2 slot(s) written"));
    EXPECT_TRUE(h.s().parts().library.offlineRegisters().awaitingSend().get().empty());
    EXPECT_EQ(h.device.programs.at({9, 20}).name, "Slot 20");

    // Nothing left to send.
    h.s().parts().library.offlineRegisters().sendBank(9, false);
    // An empty list is reported as a status, not as an error, and no send is opened.
    EXPECT_EQ(h.s().readStatus(), "R0: the PCM already holds every offline slot.");
    EXPECT_FALSE(h.s().parts().library.offlineRegisters().send().get());
}

TEST(SendOfflineRegisters, ARejectedSlotStopsTheSendAndKeepsTheWrittenOnes)
{
    ReadingHarness h;
    storeOffline(h, 9, {1, 2, 7, 8, 9});
    h.s().parts().library.offlineRegisters().sendBank(9, false);
    // Five slots are queued and programs 1 and 2 are through by now, so the refusal set next meets
    // program 7, shown as 0.7.
    h.advance(4.4); // the device took two slots
    h.device.refusesRegisterWrites = true;
    h.advance(5);
    EXPECT_FALSE(h.s().parts().library.offlineRegisters().send().get());
    EXPECT_EQ(h.s().errorText(), "Send R0 stopped at R0 0.7: the PCM rejected the write (check Control 3.7 → SysEx "
                                 "Receive is On). 2 slot(s) were written before it.");
    // The refused slot stays in the list along with 8 and 9, which were not tried, so a later send
    // can pick up from there.
    EXPECT_EQ(h.s().parts().library.offlineRegisters().awaitingSend().get(),
              (std::map<uint8_t, std::vector<uint8_t>>{{9, {7, 8, 9}}}));
}

TEST(SendOfflineRegisters, ASlotEmptiedDuringTheSendIsSkipped)
{
    ReadingHarness h;
    storeOffline(h, 10, {0, 1});
    h.s().parts().library.offlineRegisters().sendBank(10, false);
    // Works on a copy and hands it back with setBanks() while the send is under way. Slot 1 was
    // queued when the send began, so it has to be checked again when its turn comes.
    auto banks = h.s().parts().library.offlineRegisters().banks().get();
    banks.at(10).effects[1] = PCMEffect::emptyRegister();
    h.s().parts().library.offlineRegisters().setBanks(banks);
    h.advance(5);
    // The final count covers slots written, not slots queued: two were queued and one was emptied,
    // which gives 1.
    EXPECT_EQ(h.s().readStatus(), "Sent 1 offline slot(s) to R1.");
    EXPECT_EQ(sentRegisterWrites(*h.wire).size(), 1u);
}

TEST(SendOfflineRegisters, RefusalsSendNothing)
{
    struct Case {
        const char* what;
        std::function<void(ReadingHarness&)> arrange;
        std::optional<std::string> status;
        std::optional<std::string> error;
    };
    // Each case expects a status, an error or neither. The pending write expects neither text,
    // only that the send does not start.
    const std::vector<Case> cases{
        {"offline", [](ReadingHarness& h) { h.s().parts().files.offline().restore(true); },
         "Switch Offline off to send R1 to the PCM.", std::nullopt},
        {"no output", [](ReadingHarness& h) { h.wire->selectDestination(std::nullopt); }, std::nullopt,
         "Send R1 needs the MIDI output to the PCM (Device)."},
        {"reading", [](ReadingHarness& h) { h.s().setIsReadingCurrentBuffer(true); },
         "Send R1 waits: the PCM is being read. Try again when it finishes.", std::nullopt},
        {"cancelled dump",
         [](ReadingHarness& h) { h.s().parts().library.bankReads().stillSending() = std::string("R0"); },
         "Send R1 waits: the PCM is still sending R0 from a cancelled read (up to 2 minutes over Bluetooth).",
         std::nullopt},
        {"write pending", [](ReadingHarness& h) { holdRegisterWrite(h); }, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingHarness h;
        storeOffline(h, 10, {4});
        // Arranging comes after the store, since storeOffline() ends by switching offline mode off
        // and would undo the offline case.
        c.arrange(h);
        EXPECT_FALSE(h.s().parts().library.offlineRegisters().canSend());
        // Clears any text left by the store or the arrangement, so the status compared below comes
        // from sendBank().
        h.s().setReadStatus(std::nullopt);
        h.s().parts().library.offlineRegisters().sendBank(10, false);
        EXPECT_EQ(h.s().readStatus(), c.status);
        EXPECT_EQ(h.s().errorText(), c.error);
        EXPECT_FALSE(h.s().parts().library.offlineRegisters().send().get());
        EXPECT_TRUE(sentRegisterWrites(*h.wire).empty());
    }
}

TEST(SendOfflineRegisters, TheDevicesBankIsSavedBeforeAnythingIsOverwritten)
{
    ReadingHarness h;
    const auto folder = h.root.path() / "Backups";
    std::filesystem::create_directories(folder);
    h.s().parts().library.offlineRegisters().sendBackupsTo(folder);
    storeOffline(h, 10, {3, 4});
    // Keeps the simulated device from answering the backup read, so the test can hold the send at
    // that stage and deliver the bank itself.
    h.device.dropNextReplies(10);
    h.s().parts().library.offlineRegisters().sendBank(10, true);
    EXPECT_TRUE(h.s().parts().library.offlineRegisters().send().get()->readingBackup);
    h.advance(0.1);
    // One request for bank 10 has gone out and no write with it: the send waits for the device's
    // bank before it overwrites anything.
    EXPECT_EQ(sentRequests(*h.wire, 0x01), (std::vector<std::pair<int, int>>{{10, 0}}));
    EXPECT_TRUE(sentRegisterWrites(*h.wire).empty());
    // The device already holds slot 3 as stored offline, and something else in slot 4.
    auto effects = registerBankEffects({{4, "Device Four"}});
    // Makes the device's slot 3 equal to the offline one, so it needs no write, while slot 4
    // differs and does.
    effects[3] = h.s().parts().library.offlineRegisters().effect(10, 3).value();
    // Delivers the bank as the reply to the backup read, with the token that read holds. The
    // backup is saved and the first write goes out within this call, with no time passing.
    h.s().parts().library.bankCache().acceptEffectBankDump(bankDump(10, "R1", effects), true,
                                                           h.s().parts().library.bankReads().tokenAtArrival());

    const std::string name = "VOR 91 Backup before Send R1 2026-08-31 14-05.pcm91backup";
    ASSERT_TRUE(std::filesystem::exists(folder / name));
    // Reads the file back to show that it holds the device's own slot 4, not the offline sound
    // about to replace it.
    const auto backup = SnapshotFileDocument::read(folder / name).snapshot;
    ASSERT_EQ(backup.registerBanks.size(), 1u);
    EXPECT_EQ(backup.registerBanks[0].effects[4].name, "Device Four");
    EXPECT_TRUE(logContains(h.s(), "Send R1: backup saved as " + name));
    // Only the slot the device does not hold yet is written.
    EXPECT_EQ(sentRegisterWrites(*h.wire), (std::vector<SentRegisterWrite>{{0x08, 6, 4, "Slot 4"}}));
    h.advance(2.3);
    EXPECT_EQ(h.s().readStatus(), "Sent 1 offline slot(s) to R1.");
}

TEST(SendOfflineRegisters, ABackupThatCannotBeReadWritesNothing)
{
    ReadingHarness h;
    storeOffline(h, 9, {5});
    // With no input selected the device's bank cannot come back, so the backup is impossible
    // although the output still works.
    h.wire->selectSource(std::nullopt);
    h.s().parts().library.offlineRegisters().sendBank(9, true);
    EXPECT_EQ(h.s().errorText(),
              "Send R0 did not start: the PCM's R0 could not be read for the backup. Nothing was written.");
    EXPECT_FALSE(h.s().parts().library.offlineRegisters().send().get());
    // The failed start leaves nothing open and slot 5 still awaiting send, so the user can try
    // again.
    EXPECT_TRUE(h.s().parts().library.offlineRegisters().canSend());
    EXPECT_TRUE(sentRegisterWrites(*h.wire).empty());
}

} // namespace
} // namespace ostrel
