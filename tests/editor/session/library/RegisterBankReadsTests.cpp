/*
 * Drives reads of a register bank against a fake editor and a clock the tests advance, and checks
 * how a read ends. A read sends its request, or holds it until pending replies are quiet, then
 * waits for the answering dump, a Failure, a malformed dump, silence or a cancel. Its completion
 * hears true or false, and after a success the banks chained behind it can follow. Arriving
 * messages are matched by a token and by such things as product, Device ID, route and bank, so
 * that a stray one leaves the read running.
 */
#include "editor/session/library/RegisterBankReads.h"

#include "../FakeSessionContext.h"
#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterStore.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

const PCMSysExHeader vor91{PCMProductID::pcm91, 0, PCM91SysEx::effectBankMessageID};

struct Fixture {
    // Starts a read of `bank` whose completion is kept in `heard`.
    void start(uint8_t bank = 9, std::vector<uint8_t> chain = {})
    {
        reads.read(bank, std::move(chain), [this](bool received) { heard.push_back(received); });
    }
    FakeSessionContext context;
    FakeLibraryHost editor;
    ManualMainQueue queue{100};
    LibraryRig rig{context, editor, queue};
    RegisterBankReads& reads = rig.bankReads();
    LibraryScans& scans = rig.scans(); // the status line the reads show their progress on
    std::vector<bool> heard;
};

TEST(RegisterBankReads, TheAnsweringDumpEndsTheReadAndTheChainGoesOn)
{
    Fixture f;
    // Raises the store count to 3, which the read notes at its request and returns with the
    // answer, so that later stores can be told from earlier ones.
    for (uint8_t program : {1, 2, 3}) // three confirmed stores into R0
        f.rig.store().recordStore(9, program);
    f.start(9, {10});
    EXPECT_EQ(f.editor.handOvers, 1);
    EXPECT_EQ(f.editor.quietings, 1);
    ASSERT_EQ(f.editor.sent.size(), 1u);
    EXPECT_EQ(f.editor.sent[0].first, PCM91SysEx::requestEffectBank(0, PCMProductID::pcm91, 9));
    EXPECT_EQ(f.editor.sent[0].second, "Request R0 Effect Bank");
    EXPECT_EQ(f.scans.statusLine(), "Requested complete R0 bank · waiting for VOR 91…");
    const auto token = f.reads.tokenAtArrival();
    ASSERT_TRUE(token);

    // Three mismatches come before the real answer: another bank, another Device ID and no token.
    // Each returns nothing and leaves the read open, as the fourth call shows by succeeding with
    // the same token.
    EXPECT_FALSE(f.reads.takeDump(vor91, 10, 10, token));
    EXPECT_FALSE(f.reads.takeDump({PCMProductID::pcm91, 5, 0x01}, 9, 9, token));
    EXPECT_FALSE(f.reads.takeDump(vor91, 9, 9, std::nullopt));
    auto answer = f.reads.takeDump(vor91, 9, 9, token);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->storeGenerationAtRequest, 3u);
    EXPECT_FALSE(f.reads.isRequesting());
    EXPECT_TRUE(f.heard.empty()); // the completion goes with the answer
    answer->completion(true);
    EXPECT_EQ(f.heard, std::vector<bool>{true});
    EXPECT_EQ(f.editor.released.size(), 1u);

    // The chain gives up its next bank at once, while the request follows after about half a
    // second: still one sent at 0.49 s, two at 0.51 s.
    f.reads.continueChain();
    EXPECT_TRUE(f.reads.chain().empty());
    f.context.advance(0.49);
    EXPECT_EQ(f.editor.sent.size(), 1u);
    f.context.advance(0.02);
    ASSERT_EQ(f.editor.sent.size(), 2u);
    EXPECT_EQ(f.editor.sent[1].second, "Request R1 Effect Bank");
}

// Each case brings a read of R0, with R1 chained behind it, to a different failure. In all of them
// the completion hears false, the chain is dropped so that R1 is not requested either, and the
// receive percentage is cleared.
TEST(RegisterBankReads, ADeviceThatDoesNotSendOrStopsSendingEndsTheRead)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> device;
        std::string status;
        std::string error;
    };
    const Case cases[] = {
        {"nothing arrives", [](Fixture& f) { f.context.advance(15); }, "PCM did not answer the automatic R0 request",
         "Send the registers from the PCM front panel: Control 3.8 → MIDI Dump → Bank R0-R1, then press Store. Keep "
         "the app open; over Bluetooth MIDI each bank takes about 2 minutes."},
        {"the transfer falls silent",
         [](Fixture& f) {
             // Data shows up one second before the 15-second limit for a first byte; the check at
             // 15 s then finds a transfer instead of silence.
             f.context.advance(14);
             f.editor.bytes = 29230;
             f.context.advance(1);
             EXPECT_TRUE(f.context.logged("PCM started sending the R0 bank"));
             // 29230 bytes count as 25 percent, which puts a full bank at about 116920 bytes.
             EXPECT_EQ(f.reads.receivePercent().get(), 25);
             // Without new bytes the read survives 14 s more and is over after 16. The limit thus
             // restarts when data is seen and does not run from the request: at 29 s the read is
             // still open, at 31 s it has ended.
             f.context.advance(14);
             EXPECT_TRUE(f.reads.isRequesting());
             f.context.advance(2);
         },
         "The R0 bank transfer did not finish",
         "PCM started the R0 bank dump, but no complete compatible Effect Bank Dump arrived before the transfer "
         "deadline."},
        {"the send fails",
         [](Fixture& f) {
             // The first read has already gone out, so it is ended and a second one started to
             // meet the failure. That gives two completions, which is why the last one is checked
             // below.
             f.editor.sendFailure = "The output is gone.";
             f.reads.end();
             f.start();
         },
         "The R0 bank request could not be sent", "The output is gone."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.start(9, {10});
        c.device(f);
        EXPECT_FALSE(f.reads.isRequesting());
        EXPECT_EQ(f.scans.statusLine(), c.status);
        EXPECT_EQ(f.context.alert, c.error);
        EXPECT_EQ(f.heard.back(), false);
        EXPECT_TRUE(f.reads.chain().empty());
        EXPECT_FALSE(f.reads.receivePercent().get());
    }
}

// Ending the read does not stop the device, so the bank stays marked as still sending until its
// bytes cease. The count rises to 2000 one second after the cancel; 1.5 s later the mark is still
// there, and 3 s later it is gone.
TEST(RegisterBankReads, AReadEndedWhileTheDeviceSendsHoldsWritesUntilTheDeviceFallsQuiet)
{
    Fixture f;
    f.start();
    f.context.advance(14);
    f.editor.bytes = 1000;
    f.context.advance(1);
    f.reads.end();
    EXPECT_EQ(f.heard, std::vector<bool>{false});
    EXPECT_EQ(f.editor.unkeyedRequestsEnded, 1); // what stopped for the read resumes
    EXPECT_EQ(f.reads.stillSending().get(), "R0");
    EXPECT_TRUE(f.context.logged("Read of R0 cancelled while the PCM was sending it; writes wait until it finishes"));
    f.context.advance(1);
    f.editor.bytes = 2000;
    f.context.advance(1.5);
    EXPECT_EQ(f.reads.stillSending().get(), "R0");
    f.context.advance(1.5);
    EXPECT_FALSE(f.reads.stillSending().get());
    EXPECT_TRUE(f.context.logged("The PCM finished sending the cancelled R0 bank"));
}

TEST(RegisterBankReads, TheRequestWaitsForQuietMetadataRepliesUnlessTheReadEndsFirst)
{
    for (const bool endsFirst : {false, true}) {
        SCOPED_TRACE(endsFirst);
        Fixture f;
        f.editor.repliesPending = true;
        f.start();
        EXPECT_TRUE(f.editor.sent.empty());
        EXPECT_FALSE(f.reads.tokenAtArrival()); // a Failure now is not the read's
        EXPECT_TRUE(f.reads.isHeldBack());
        if (endsFirst)
            f.reads.end();
        // The fake keeps the held call even when the read has ended. Running it late must send
        // nothing, or the device would start a dump that no read waits for.
        ASSERT_EQ(f.editor.held.size(), 1u);
        f.editor.held[0]();
        EXPECT_EQ(f.editor.sent.size(), endsFirst ? 0u : 1u);
        EXPECT_EQ(f.reads.tokenAtArrival().has_value(), !endsFirst);
    }
}

TEST(RegisterBankReads, OnlyAFailureOnTheReadsRouteEndsIt)
{
    struct Case {
        const char* name;
        PCMSysExHeader header;
        bool arrivedDuringTheRead;
        RegisterBankReads::Failure outcome;
        std::string logged;
        bool routeChanged = false; // another output is selected once the request went
    };
    const Case cases[] = {
        {"before the request",
         {PCMProductID::pcm91, 0, 0x7C},
         false,
         RegisterBankReads::Failure::ignored,
         "Ignored a stale Failure which arrived outside the active Effect Bank request"},
        {"from a PCM 90",
         {PCMProductID::pcm90, 0, 0x7C},
         true,
         RegisterBankReads::Failure::ignored,
         "Ignored Effect Bank Failure from another product/Device ID"},
        {"from another Device ID",
         {PCMProductID::pcm91, 5, 0x7C},
         true,
         RegisterBankReads::Failure::ignored,
         "Ignored Effect Bank Failure from another product/Device ID"},
        {"after another output was selected",
         {PCMProductID::pcm91, 0, 0x7C},
         true,
         RegisterBankReads::Failure::ignored,
         "Ignored Effect Bank Failure outside the active MIDI route",
         true},
        {"the read's", {PCMProductID::pcm91, 127, 0x7C}, true, RegisterBankReads::Failure::taken, ""},
    };
    // Device ID 127 in the last case passes although the request went to ID 0, whereas 5 is
    // refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // With no read running the Failure is handed back as not ours, which differs from one
        // ignored during a read.
        EXPECT_EQ(f.reads.failureArrived(c.header, std::nullopt), RegisterBankReads::Failure::notOurs);
        f.start(9, {10});
        const auto token = c.arrivedDuringTheRead ? f.reads.tokenAtArrival() : std::nullopt;
        // Changed after the token was taken, so the token still names the read and the route is
        // what fails to match.
        if (c.routeChanged)
            f.editor.destination = "elsewhere";
        EXPECT_EQ(f.reads.failureArrived(c.header, token), c.outcome);
        const bool taken = c.outcome == RegisterBankReads::Failure::taken;
        EXPECT_EQ(f.reads.isRequesting(), !taken);
        if (taken) {
            EXPECT_EQ(f.heard, std::vector<bool>{false});
            EXPECT_TRUE(f.reads.chain().empty());
            EXPECT_EQ(f.scans.statusLine(), "PCM rejected the complete R0/R1 bank request");
            EXPECT_EQ(f.context.alert, "VOR 91 returned Failure for the Effect Bank request.");
        } else {
            EXPECT_TRUE(f.context.logged(c.logged));
        }
    }
}

// The bytes differ where the cases do: the third gives the product, 0x11 against 0x08, and the
// sixth the bank, 0x09 for R0 and 0x0A for R1. A dump that cannot be tied to the request by these
// is logged and the read goes on, since the real answer may still come.
TEST(RegisterBankReads, AMalformedDumpEndsTheReadOnlyWhenItNamesTheRequestedBank)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool arrivedDuringTheRead;
        std::string logged;
    };
    const Case cases[] = {
        {"before the request",
         {0xF0, 0x06, 0x11, 0x00, 0x01, 0x09},
         false,
         "Ignored a malformed Effect Bank Dump which arrived outside the active request"},
        {"from a PCM 90",
         {0xF0, 0x06, 0x08, 0x00, 0x01, 0x09},
         true,
         "Ignored malformed Effect Bank Dump from another product/Device ID"},
        {"too short to name its bank",
         {0xF0, 0x06, 0x11, 0x00, 0x01},
         true,
         "Ignored malformed Effect Bank Dump without a correlatable bank byte"},
        {"of another bank",
         {0xF0, 0x06, 0x11, 0x00, 0x01, 0x0A},
         true,
         "Ignored malformed Effect Bank Dump for another bank"},
        {"of the requested bank", {0xF0, 0x06, 0x11, 0x00, 0x01, 0x09}, true, "Rejected Effect Bank Dump: Truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.start();
        f.reads.malformedDumpArrived(c.bytes, "Truncated",
                                     c.arrivedDuringTheRead ? f.reads.tokenAtArrival() : std::nullopt);
        EXPECT_TRUE(f.context.logged(c.logged));
        const bool rejected = c.logged.starts_with("Rejected");
        EXPECT_EQ(f.reads.isRequesting(), !rejected);
        EXPECT_EQ(f.context.alert.has_value(), rejected);
    }
}

// The refusal comes before the device is handed over or anything is sent, but the completion still
// hears false, so a caller waiting on it is not left hanging. Just the missing input raises an
// alert; the other cases expect none.
TEST(RegisterBankReads, AReadThatCannotStartSaysSoToItsCompletionAndSendsNothing)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        uint8_t bank;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"offline", [](Fixture& f) { f.editor.offline = true; }, 9, {}},
        {"another operation holds the device", [](Fixture& f) { f.context.operationsAllowed = false; }, 9, {}},
        {"not a register bank", [](Fixture&) {}, 3, {}},
        {"no input", [](Fixture& f) { f.editor.source.reset(); }, 10,
         "The R0/R1 read was not started because no MIDI route is selected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(f);
        f.start(c.bank);
        EXPECT_EQ(f.heard, std::vector<bool>{false});
        EXPECT_FALSE(f.reads.isRequesting());
        EXPECT_EQ(f.editor.handOvers, 0);
        EXPECT_TRUE(f.editor.sent.empty());
        EXPECT_EQ(f.context.alert, c.error);
    }
}

TEST(RegisterBankReads, AReadStartedByTheEndedReadsCompletionIsKept)
{
    Fixture f;
    f.reads.read(9, {}, [&](bool received) {
        f.heard.push_back(received);
        // Runs inside end(). If the old read's state were cleared after this call, the new read's
        // would be wiped with it. The new read has an empty completion, so heard stays at one
        // entry.
        f.reads.read(10, {}, {});
    });
    f.reads.end();
    EXPECT_EQ(f.heard, std::vector<bool>{false});
    EXPECT_TRUE(f.reads.isRequesting());
    ASSERT_EQ(f.editor.sent.size(), 2u);
    EXPECT_EQ(f.editor.sent[1].second, "Request R1 Effect Bank");
    // The new read takes its dump: its request, route and bank were not forgotten with the old one.
    const auto token = f.reads.tokenAtArrival();
    ASSERT_TRUE(token);
    EXPECT_TRUE(f.reads.takeDump(vor91, 10, 10, token));
}

} // namespace
} // namespace ostrel
