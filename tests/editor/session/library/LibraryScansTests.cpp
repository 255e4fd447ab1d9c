/*
 * Drives a library read against a fake host on a virtual clock and checks its whole course: the
 * verbose mode is suppressed, a System Configuration request goes out, the banks it reports are
 * walked slot by slot for names, and the R0/R1 bank read follows if wanted. Replies are fed in by
 * hand with a token from arrival(), which ties them to the running read. Time moves only when a
 * test advances the queue, so the order of the steps within a test matters.
 */
#include "editor/session/library/LibraryScans.h"

#include "LibraryRigs.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

// A read takes the System Configuration under the PCM 90 product ID but Effect Information under
// the PCM 91 one; either message with the other's ID is ignored.
const PCMSysExHeader configurationHeader{PCMProductID::pcm90, 0, 0x00};
const PCMSysExHeader informationHeader{PCMProductID::pcm91, 0, 0x1A};

// Members are built in the order declared, so the queue, context and host exist before the rig,
// and the references at the end are taken from a finished rig.
struct Fixture {
    // The verbose-mode command answers on a later turn.
    Fixture() { editor.verboseAnswers = FakeLibraryHost::VerboseAnswers::nextTurn; }
    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const { return listedEntry(scans, bank, program); }
    // Starts a read and lets its System Configuration request go out.
    void start(bool readsRegisterBanks = true)
    {
        scans.read(readsRegisterBanks);
        queue.runUntilIdle();
    }
    // Gives the token a reply would carry if it came now over the host's current route; none until
    // the read's request has gone out.
    std::optional<UUID> arrival() const { return scans.tokenAtArrival(editor.source, editor.destination); }
    // The R0/R1 read a finished scan asks for: R0 requested, R1 chained behind it.
    bool readsRegisterBanks() const
    {
        return bankReads.isRequesting() && bankReads.chain() == std::vector<uint8_t>{10};
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLibraryHost editor{queue};
    LibraryRig rig{context, editor, queue};
    LibraryScans& scans = rig.scans();
    RegisterBankReads& bankReads = rig.bankReads();
};

TEST(LibraryScans, WalksTheReportedBanksRegistersFirstThenReadsTheRegisterBanks)
{
    Fixture f;
    f.start();
    EXPECT_EQ(f.editor.handOvers, 1);
    ASSERT_EQ(f.editor.suppressed.size(), 1u);
    EXPECT_EQ(f.editor.suppressed[0], (VerboseSuppressionRoute{PCMProductID::pcm90, 0, "in", "out"}));
    EXPECT_TRUE(f.scans.isScanning());
    EXPECT_EQ(f.scans.presets().get().size(), 101u); // the factory slots and the 100 registers
    EXPECT_EQ(f.scans.status().get(), "550 slots shown · checking names stored in this VOR 91…");

    // Two banks of two slots make four requests, so the first one sent puts the progress at 1/4 =
    // 0.25, before any name has come back.
    f.scans.systemConfigurationArrived({{0, 2, true}, {9, 2, false}}, configurationHeader, f.arrival());
    EXPECT_EQ(f.scans.banks().get(), (std::vector<PCMLibraryBank>{{0, 2, true}, {9, 2, false}}));
    EXPECT_EQ(f.scans.status().get(), "550 slots shown · reading 4 names from VOR 91…");
    f.queue.runUntilIdle();
    ASSERT_EQ(f.editor.requestedSlots(), (std::vector<std::pair<int, int>>{{9, 0}}));
    EXPECT_EQ(f.scans.progress().get(), 0.25);
    f.scans.effectInformationArrived({9, 0, "Mine", "Hall"}, informationHeader, f.arrival());
    EXPECT_EQ(f.scans.status().get(), "550 slots shown · 1 confirmed from VOR 91");
    f.queue.advance(0.05);
    // Claiming the failure counts 9:1 as empty. 0:0 and 0:1 then get no answer at all, yet the
    // walk goes on by the clock and ends.
    EXPECT_TRUE(f.scans.takeEmptySlotFailure(PCMProductID::pcm91)); // 9:1 holds nothing
    f.queue.advance(0.2);
    EXPECT_EQ(f.editor.requestedSlots(), (std::vector<std::pair<int, int>>{{9, 0}, {9, 1}, {0, 0}, {0, 1}}));
    EXPECT_FALSE(f.scans.isScanning());
    EXPECT_FALSE(f.scans.isReading());
    EXPECT_EQ(f.scans.progress().get(), 1.0);
    EXPECT_EQ(f.scans.status().get(), "550 slots · 1 confirmed from VOR 91 · requesting R0/R1 banks…");
    // The two slots left unanswered count neither as replies nor as empty slots.
    EXPECT_TRUE(f.context.logged("Library scan finished: 1 PCM replies, 1 empty slots"));
    EXPECT_EQ(f.entry(9, 0)->name, "Mine");
    EXPECT_EQ(f.editor.released.size(), 1u);
    // The register bank read does not start in the same moment as the scan ends; half a second
    // later it is under way.
    EXPECT_FALSE(f.readsRegisterBanks());
    f.queue.advance(0.5);
    EXPECT_TRUE(f.readsRegisterBanks());

    // Once the read is over a name is taken as it comes.
    f.scans.effectInformationArrived({0, 1, "Renamed", "Hall"}, informationHeader, std::nullopt);
    EXPECT_EQ(f.entry(0, 1)->name, "Renamed");
    // The name taken after the read does not raise the confirmed count, which stays at 1.
    EXPECT_EQ(f.scans.status().get(), "550 slots · 1 confirmed from VOR 91");
    EXPECT_FALSE(f.scans.takeEmptySlotFailure(PCMProductID::pcm91));
}

TEST(LibraryScans, WithoutABankListOrAnyAnswerTheReadStopsAfter24Requests)
{
    Fixture f;
    // A dumped effect in the cache names its slot in the list without any answer from the device.
    f.rig.bankCache().putDumpedEffect("9:1", PCMEffect::emptyRegister());
    f.start(false);
    EXPECT_EQ(f.entry(9, 1)->name, "Empty register");
    // The wait for the bank list runs out between 1.49 and 1.51 seconds; PCMLibraryBank::all() is
    // then walked instead, beginning with register bank 9.
    f.queue.advance(1.49);
    EXPECT_TRUE(f.editor.requestedSlots().empty());
    f.queue.advance(0.02);
    EXPECT_EQ(f.scans.banks().get(), PCMLibraryBank::all());
    f.queue.advance(5);
    // The walk gives up after programs 0 to 23 of bank 9. The status and the log tell of it, but
    // no alert is raised.
    EXPECT_EQ(f.editor.requestedSlots().size(), 24u);
    EXPECT_EQ(f.editor.requestedSlots().back(), (std::pair<int, int>{9, 23}));
    EXPECT_FALSE(f.scans.isScanning());
    EXPECT_EQ(f.scans.progress().get(), 0.0);
    EXPECT_EQ(f.scans.status().get(), "PCM answered none of the first 24 requests");
    EXPECT_TRUE(f.context.logged("Stopped library scan: PCM did not answer Effect Information requests"));
    EXPECT_FALSE(f.context.alert);
    // Longer than the half second after which the first test finds the register banks requested,
    // so their absence here means something.
    f.queue.advance(1);
    EXPECT_FALSE(f.readsRegisterBanks()); // not asked for
}

TEST(LibraryScans, AFailedReadStopsWithItsReasonAndSendsNothingMore)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> fault; // while the read waits for its bank list
        std::string error;
    };
    const Case cases[] = {
        {"the verbose-mode command fails",
         [](Fixture& f) {
             // Set before read(), so the command that opens the read is the one that fails.
             f.editor.verboseModeFailure = "The output refused the message.";
             f.scans.read(true);
         },
         "The output refused the message."},
        {"the route changes before the request",
         [](Fixture& f) {
             // The queue does not run between read() and the change of route, so the request is
             // still waiting to go out.
             f.scans.read(true);
             f.editor.destination = "another-output";
         },
         "The MIDI destination changed before the Library request was sent."},
        {"the route changes during the walk",
         [](Fixture& f) {
             f.start();
             // Past the wait of about 1.5 seconds for a bank list, so the walk is already under
             // way when the route changes.
             f.queue.advance(1.6);
             f.editor.destination = "another-output";
         },
         "The MIDI destination changed during the Library read."},
        {"an Effect Information request is never confirmed",
         [](Fixture& f) {
             f.start();
             // Turned off only after the System Configuration request is out, so the first send
             // left unconfirmed is Effect Information request 1.
             f.editor.confirmsSends = false;
             f.queue.advance(1.5);
         },
         "MIDI did not confirm Effect Information request 1; the Library scan was stopped safely."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.fault(f);
        // Long enough for each fault to be noticed. The number of requests taken next must then
        // hold for ten more seconds, which shows that no delayed request was left behind.
        f.queue.advance(4);
        const size_t sent = f.editor.requestsSent.size();
        EXPECT_FALSE(f.scans.isReading());
        EXPECT_FALSE(f.scans.isScanning());
        EXPECT_EQ(f.scans.status().get(), "Library scan failed");
        EXPECT_EQ(f.context.alert, c.error);
        // The verbose-mode suppression is given back once on each path, also when the command
        // itself failed.
        EXPECT_EQ(f.editor.released.size(), 1u);
        f.queue.advance(10);
        EXPECT_EQ(f.editor.requestsSent.size(), sent);
        EXPECT_FALSE(f.readsRegisterBanks());
    }
}

TEST(LibraryScans, RepliesTheReadDidNotAskForAreLoggedAndIgnored)
{
    Fixture f;
    f.scans.systemConfigurationArrived({{9, 1, false}}, configurationHeader, std::nullopt);
    EXPECT_TRUE(f.context.logged("Received system configuration"));
    f.scans.read(true);
    // arrival() is still empty here because the queue has not run since read(), so the message
    // counts as one from before the read.
    f.scans.systemConfigurationArrived({{9, 1, false}}, configurationHeader, f.arrival());
    EXPECT_TRUE(f.context.logged("Ignored a System Configuration which arrived before the active Library read"));
    f.queue.runUntilIdle();
    f.scans.systemConfigurationArrived({{9, 1, false}}, {PCMProductID::pcm91, 0, 0x00}, f.arrival());
    EXPECT_TRUE(f.context.logged("Ignored System Configuration from another product/Device ID"));
    EXPECT_EQ(f.scans.banks().get(), PCMLibraryBank::all());

    // Device ID 127 addresses every device.
    f.scans.systemConfigurationArrived({{9, 1, false}}, {PCMProductID::pcm90, 127, 0x00}, f.arrival());
    f.queue.runUntilIdle();
    ASSERT_EQ(f.editor.requestedSlots(), (std::vector<std::pair<int, int>>{{9, 0}}));
    struct Case {
        const char* name;
        PCMLibraryPreset preset;
        PCMSysExHeader header;
        bool arrivedDuringTheRead;
    };
    // The accepted list has one bank with one slot, so 9:0 is the whole set of requests. Each case
    // departs from its right answer in one respect: slot, product, Device ID or token.
    const Case cases[] = {
        {"a slot not asked for", {9, 1, "Other", ""}, informationHeader, true},
        {"a PCM 90 answer", {9, 0, "Other", ""}, {PCMProductID::pcm90, 0, 0x1A}, true},
        {"another Device ID", {9, 0, "Other", ""}, {PCMProductID::pcm91, 5, 0x1A}, true},
        {"an answer that arrived before the read", {9, 0, "Other", ""}, informationHeader, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the line logged by an earlier one would satisfy the check
        // below.
        f.context.logLines.clear();
        f.scans.effectInformationArrived(c.preset, c.header,
                                         c.arrivedDuringTheRead ? f.arrival() : std::optional<UUID>());
        EXPECT_TRUE(f.context.logged("Ignored Effect Information outside the active Library request set"));
        EXPECT_NE(f.entry(c.preset.bank, c.preset.program)->name, "Other");
        EXPECT_TRUE(f.scans.confirmedIDs().empty());
    }
    // The rejected replies left the request for 9:0 open, so a right answer is still taken, here
    // under Device ID 127.
    f.scans.effectInformationArrived({9, 0, "Mine", ""}, {PCMProductID::pcm91, 127, 0x1A}, f.arrival());
    EXPECT_EQ(f.scans.confirmedIDs(), std::set<std::string>{"9:0"});
}

TEST(LibraryScans, ARepliesRouteIsTheOneTheReadCapturedOnceItsRequestIsOut)
{
    Fixture f;
    f.scans.read(true);
    EXPECT_FALSE(f.arrival()); // the request has not gone out
    f.queue.runUntilIdle();
    EXPECT_EQ(f.arrival(), f.scans.token());
    // One changed end of the route is enough to get no token, and so is a route with neither end
    // known.
    EXPECT_FALSE(f.scans.tokenAtArrival(std::string("in"), std::string("another-output")));
    EXPECT_FALSE(f.scans.tokenAtArrival(std::nullopt, std::nullopt));
}

TEST(LibraryScans, ACancelledReadEndsQuietlyAndKeepsItsList)
{
    Fixture f;
    f.start();
    // By now the bank list has been given up and 9:0, the first slot of the walk, requested, so
    // the name below is accepted before the cancel.
    f.queue.advance(1.6);
    f.scans.effectInformationArrived({9, 0, "Mine", ""}, informationHeader, f.arrival());
    f.scans.cancel();
    const size_t sent = f.editor.requestsSent.size();
    EXPECT_FALSE(f.scans.isReading());
    EXPECT_FALSE(f.scans.isScanning());
    EXPECT_FALSE(f.scans.walkStartedToken());
    EXPECT_EQ(f.scans.progress().get(), 0.0);
    EXPECT_EQ(f.editor.released.size(), 1u);
    EXPECT_EQ(f.entry(9, 0)->name, "Mine");
    f.queue.advance(10);
    EXPECT_EQ(f.editor.requestsSent.size(), sent);
    EXPECT_FALSE(f.context.alert);
    // start() asked for the register banks by default; the cancel drops that follow-up along with
    // the walk.
    EXPECT_FALSE(f.readsRegisterBanks());
}

TEST(LibraryScans, AReadThatCannotStartTouchesNothing)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        std::string status;
        std::optional<std::string> error;
    };
    // An empty error stands for no alert. Offline mode is told in the status, a device held by
    // another operation gives neither text, and a missing output raises an alert.
    const Case cases[] = {
        {"offline", [](Fixture& f) { f.editor.offline = true; }, "Offline mode: reading the PCM is off.", {}},
        {"another operation holds the device", [](Fixture& f) { f.context.operationsAllowed = false; }, "", {}},
        {"no output", [](Fixture& f) { f.editor.destination.reset(); }, "",
         "The Library read was not started because no MIDI route is selected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(f);
        f.scans.read(true);
        f.queue.advance(5);
        EXPECT_FALSE(f.scans.isReading());
        // The refusal comes before the device is handed over, so the read leaves no state to give
        // back.
        EXPECT_EQ(f.editor.handOvers, 0);
        EXPECT_TRUE(f.editor.requestsSent.empty());
        EXPECT_EQ(f.scans.status().get(), c.status);
        EXPECT_EQ(f.context.alert, c.error);
    }
}

} // namespace
} // namespace ostrel
