/*
 * Runs the library scan against an emulated device and checks the slot list, status line, log and
 * outgoing requests as harness time advances. A scan shows the built-in catalogue at once, waits
 * for a bank list, then asks for slot names one by one, the register banks 9 and 10 ahead of the
 * factory banks 0 to 8. Replies rename entries in the list, while a lost route, an unconfirmed
 * send or a run of empty slots at the start ends the walk. Reading with true goes on to the R0 and
 * R1 bank reads, and reading with false ends after the names.
 */
#include "LibraryTestSupport.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include <gtest/gtest.h>

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <fmt/format.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// Passed to sentRequests to pick the scan's name requests out of the sent traffic. Bank reads are
// looked up separately under 0x01.
constexpr uint8_t effectInformationID = 0x1A;

// Linear search of the scan's current list, giving null when the slot is not listed. Callers
// dereference the result at once and look the slot up again after each advance, so no pointer
// outlives a change to the list.
const PCMLibraryPreset* libraryEntry(EditorSession& s, uint8_t bank, uint8_t program)
{
    for (const auto& preset : s.parts().library.scans().presetList())
        if (preset.bank == bank && preset.program == program)
            return &preset;
    return nullptr;
}

// The emulator is a VOR 91 and does not hear the PCM 90 form of System Configuration, so every
// scan here walks the built-in catalogue 1.5 s after the request left.
TEST(LibraryScan, ASilentConfigurationFallsBackAndStopsWhenTheFirst24SlotsAreEmpty)
{
    ReadingHarness h;
    h.s().parts().library.scans().read(true);
    EXPECT_TRUE(h.s().parts().library.scans().isScanning());
    // The list is complete before any reply: 11 banks of 50 slots make 550.
    EXPECT_EQ(h.s().parts().library.scans().presetList().size(), 550u);
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "550 slots shown · checking names stored in this VOR 91…");
    // 1.4 s stays short of the 1.5 s fallback and the next 0.2 s crosses it, so the two checks pin
    // the delay from both sides.
    h.advance(1.4);
    EXPECT_TRUE(sentRequests(*h.wire, effectInformationID).empty());
    h.advance(0.2);
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "550 slots shown · reading 550 names from VOR 91…");
    EXPECT_EQ(h.s().parts().library.scans().bankList(), PCMLibraryBank::all());
    // Registers first; every register slot of this device is empty and answers Failure.
    h.advance(1.2);
    const auto requests = sentRequests(*h.wire, effectInformationID);
    ASSERT_EQ(requests.size(), 24u);
    EXPECT_EQ(requests.front(), (std::pair<int, int>{9, 0}));
    EXPECT_EQ(requests.back(), (std::pair<int, int>{9, 23}));
    EXPECT_FALSE(h.s().parts().library.scans().isScanning());
    EXPECT_EQ(h.s().parts().library.scans().progressFraction(), 0.0);
    // A Failure counts as an empty slot. With 24 of them and not one name the walk gives up, and
    // progress goes back to 0 instead of staying at 24 of 550.
    EXPECT_EQ(h.s().parts().library.scans().emptySlotReplies(), 24);
    EXPECT_EQ(h.s().parts().library.scans().statusLine(),
              "PCM answered none of the first 24 requests · requesting R0/R1 banks…");
    EXPECT_TRUE(logContains(h.s(), "Stopped library scan: PCM did not answer Effect Information requests"));
    EXPECT_FALSE(h.s().errorText());
    // Then R0, with R1 chained behind it.
    h.device.dropNextReplies(10);
    // The dropped replies keep the R0 read unanswered, so R1 is still found waiting in the chain.
    h.advance(0.6);
    EXPECT_EQ(sentRequests(*h.wire, 0x01), (std::vector<std::pair<int, int>>{{9, 0}}));
    EXPECT_EQ(h.s().parts().library.bankReads().chain(), std::vector<uint8_t>{10});
}

TEST(LibraryScan, AFullWalkRenamesEverySlotThatAnswers)
{
    ReadingHarness h;
    // One stored name in the very first slot is enough to carry the walk past the early stop,
    // although the other 99 register slots are empty.
    h.device.programs[{9, 0}] = effectNamed("First User", 2);
    h.s().parts().library.scans().read(false);
    h.advance(40);
    const auto requests = sentRequests(*h.wire, effectInformationID);
    ASSERT_EQ(requests.size(), 550u);
    // The walk order puts R0 at indexes 0 to 49, R1 at 50 to 99 and factory bank b at 100 + 50 *
    // b, so the last index is 100 + 400 + 49 = 549.
    EXPECT_EQ(requests[49], (std::pair<int, int>{9, 49}));
    EXPECT_EQ(requests[50], (std::pair<int, int>{10, 0}));
    EXPECT_EQ(requests[100], (std::pair<int, int>{0, 0}));
    EXPECT_EQ(requests[549], (std::pair<int, int>{8, 49}));
    EXPECT_FALSE(h.s().parts().library.scans().isScanning());
    EXPECT_EQ(h.s().parts().library.scans().progressFraction(), 1.0);
    // Nine factory banks of 50 plus the one filled register give 451 confirmed names, leaving 99
    // empty slots.
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "550 slots · 451 confirmed from VOR 91");
    EXPECT_TRUE(logContains(h.s(), "Library scan finished: 451 PCM replies, 99 empty slots"));
    EXPECT_EQ(libraryEntry(h.s(), 9, 0)->name, "First User");
    EXPECT_EQ(libraryEntry(h.s(), 3, 7)->name, "Preset 3.07");
    EXPECT_EQ(libraryEntry(h.s(), 9, 1)->name, "Register slot"); // a Failure changes no entry
    // No bank read was asked for.
    h.advance(2);
    EXPECT_TRUE(sentRequests(*h.wire, 0x01).empty());
    // The verbose mode came back when the scan ended.
    EXPECT_EQ(h.verboseCommands().back().first, 1);
}

TEST(LibraryScan, LateAndForeignRepliesDoNotSteerTheWalk)
{
    ReadingHarness h;
    h.device.programs[{9, 0}] = effectNamed("First User", 2);
    h.s().parts().library.scans().read(false);
    h.advance(1.6);
    // Copied while the scan is active. Passing the scan's own token below shows that the bank list
    // is turned away for its timing and not for belonging to another scan.
    const UUID token = *h.s().parts().library.scans().token();
    // A bank list arriving after the walk began is ignored.
    const PCMSysExHeader configuration{PCMProductID::pcm90, 0, PCM91SysEx::systemConfigurationMessageID};
    h.s().parts().library.scans().systemConfigurationArrived({PCMLibraryBank{9, 50, false}}, configuration, token);
    EXPECT_EQ(h.s().parts().library.scans().bankList(), PCMLibraryBank::all());
    // A name for a slot this scan did not ask for is not taken.
    h.fromDevice(effectInformation(2, 30, "Unasked"));
    h.advance(0.01);
    EXPECT_TRUE(logContains(h.s(), "Ignored Effect Information outside the active Library request set"));
    // Slot 2:30 has index 100 + 2 * 50 + 30 = 230 in the walk, far beyond what has been requested
    // at this point.
    EXPECT_NE(libraryEntry(h.s(), 2, 30)->name, "Unasked");
    // The route changes under the walk: the scan stops, keeping what it confirmed.
    h.wire->selectDestination(std::string("another-output"));
    h.advance(0.1);
    EXPECT_FALSE(h.s().parts().library.scans().isScanning());
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Library scan failed");
    EXPECT_EQ(h.s().errorText(), "The MIDI destination changed during the Library read.");
    // A failed scan does not roll back: the slot confirmed before the route changed keeps both its
    // mark and its new name.
    EXPECT_EQ(h.s().parts().library.scans().confirmedIDs(), std::set<std::string>{"9:0"});
    EXPECT_EQ(libraryEntry(h.s(), 9, 0)->name, "First User");
}

TEST(LibraryScan, AnUnconfirmedSendStopsTheScanSafely)
{
    ReadingHarness h;
    h.s().parts().library.scans().read(false);
    h.advance(1.6);
    // Set after the walk has begun, so the first requests were confirmed normally and a later one
    // is left hanging.
    h.wire->sendCompletionDelay = 10;
    h.advance(3.1);
    // The count is read from the wire because the error names the request that was not confirmed,
    // which is the last one sent.
    const size_t sent = sentRequests(*h.wire, effectInformationID).size();
    EXPECT_FALSE(h.s().parts().library.scans().isScanning());
    EXPECT_EQ(h.s().errorText(), fmt::format("MIDI did not confirm Effect Information request {}; the Library scan "
                                             "was stopped safely.",
                                             sent));
    // Its completion arriving later changes nothing.
    h.advance(10);
    EXPECT_EQ(sentRequests(*h.wire, effectInformationID).size(), sent);
}

TEST(LibraryScan, ScansThatCannotStart)
{
    ReadingHarness h;
    h.s().parts().files.offline().restore(true);
    h.s().parts().library.scans().read(true);
    // Offline mode is refused through the status line, whereas the missing MIDI source below is
    // reported as an error.
    EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Offline mode: reading the PCM is off.");
    h.s().parts().files.offline().restore(false);
    h.wire->selectSource(std::nullopt);
    h.s().parts().library.scans().read(true);
    ASSERT_TRUE(h.s().errorText());
    EXPECT_EQ(*h.s().errorText(), "The Library read was not started because " +
                                      EditorSessionViewAdapter(h.session).routeUnavailableReason(true, true) + ".");
    EXPECT_FALSE(h.s().parts().library.scans().isReading());
    EXPECT_TRUE(h.wire->sentSysEx().empty());
}

TEST(LibraryScan, DumpedRegistersKeepTheirNamesWhenTheScanStarts)
{
    ReadingHarness h;
    PCMEffect user = effectNamed("Kept Name", 2);
    // The cache has to be filled before the read starts, since the scan takes over dumped names
    // while it builds its list.
    h.s().parts().library.bankCache().putDumpedEffect("9:4", user);
    h.s().parts().library.bankCache().putDumpedEffect("10:0", PCMEffect::emptyRegister());
    // A silent device leaves the cache and the built-in catalogue as the sources of the names
    // below.
    h.device.dropNextReplies(1000);
    h.s().parts().library.scans().read(false);
    EXPECT_EQ(libraryEntry(h.s(), 9, 4)->name, "Kept Name");
    // A dumped empty register is labelled differently from a slot that was never dumped, such as
    // 10:1.
    EXPECT_EQ(libraryEntry(h.s(), 10, 0)->name, "Empty register");
    EXPECT_EQ(libraryEntry(h.s(), 10, 1)->name, "Register slot");
}

} // namespace
} // namespace ostrel
