#include "LibraryTestSupport.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include "editor/documents/PersistedRegisterBankCache.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "platform/FileIO.h"

#include "editor/session/library/Library.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// The start of an Effect Bank Dump on the wire: the device has begun sending.
std::vector<uint8_t> bankDumpBytes(size_t count)
{
    std::vector<uint8_t> bytes{0xF0, 0x06, 0x11, 0x00, 0x01};
    bytes.resize(count, 0x00);
    return bytes;
}

struct BankRead {
    std::vector<bool> completions;
};

// The device either refuses the request or stays silent; the tests play its part of the transfer.
std::shared_ptr<BankRead> requestBank(ReadingHarness& h, uint8_t bank, std::vector<uint8_t> chain = {},
                                      bool answersFailure = false)
{
    h.device.refusesBankDumps = answersFailure;
    if (!answersFailure)
        h.device.dropNextReplies(10);
    auto read = std::make_shared<BankRead>();
    partsOf(h.s()).library.bankReads().read(bank, std::move(chain),
                                            [read](bool ok) { read->completions.push_back(ok); });
    return read;
}

TEST(RegisterBankDump, AMatchedDumpCompletesTheReadAndStartsTheChain)
{
    ReadingHarness h;
    const auto cache = h.root.path() / "Register Banks.json";
    partsOf(h.s()).library.bankCache().setSavedCopyFile(cache);
    const auto read = requestBank(h, 9, {10});
    h.advance(0.1);
    // Verbose mode off for the VOR 91 route, then the request for logical bank 9.
    EXPECT_EQ(h.verboseCommands(), (std::vector<std::pair<int, int>>{{0, 0x11}}));
    EXPECT_EQ(sentRequests(*h.wire, 0x01), (std::vector<std::pair<int, int>>{{9, 0}}));
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "Requested complete R0 bank · waiting for VOR 91…");
    const auto token = partsOf(h.s()).library.bankReads().tokenAtArrival();
    ASSERT_TRUE(token);

    partsOf(h.s()).library.bankCache().acceptEffectBankDump(
        bankDump(9, "Bank R0", registerBankEffects({{0, "Zero"}, {12, "Twelve"}})), true, token);
    EXPECT_EQ(read->completions, std::vector<bool>{true});
    EXPECT_FALSE(partsOf(h.s()).library.bankReads().isRequesting());
    EXPECT_EQ(partsOf(h.s()).library.bankCache().receivedBanks().at(9).effects[12].name, "Twelve");
    EXPECT_EQ(partsOf(h.s()).library.bankCache().bankDumpEffects().at("9:0").name, "Zero");
    EXPECT_FALSE(partsOf(h.s()).library.bankCache().bankDumpEffects().count("9:1"));
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "Loaded R0 · 2 presets from VOR 91 bank dump");
    EXPECT_EQ(newestLog(h.s()), "Received Bank R0 bank 9, product 11, with 50 effects");
    EXPECT_EQ(partsOf(h.s()).library.bankCache().dumpDates().get().at(9), at(2026, 8, 31, 14, 5, 9));
    EXPECT_EQ(h.s().sourceProduct(), PCMProductID::pcm91);
    std::error_code error;
    const auto bytes = readFileBytes(cache, error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PersistedRegisterBankCache::decodeDumps(*bytes).banks.size(), 1u);
    // The verbose mode comes back once the read has ended.
    h.advance(0.1);
    EXPECT_EQ(h.verboseCommands().back(), (std::pair<int, int>{1, 0x11}));

    // R1 follows half a second later, without a completion of its own.
    h.advance(0.45);
    EXPECT_EQ(sentRequests(*h.wire, 0x01), (std::vector<std::pair<int, int>>{{9, 0}, {10, 0}}));
    EXPECT_TRUE(partsOf(h.s()).library.bankReads().isRequesting());
    EXPECT_TRUE(partsOf(h.s()).library.bankReads().chain().empty());
}

TEST(RegisterBankDump, UnrequestedDumpsAreTakenWithoutCompletingAnything)
{
    ReadingHarness h;
    const auto read = requestBank(h, 9, {10});
    h.advance(0.1);
    // Another bank than the one asked for: taken, but the request keeps waiting.
    partsOf(h.s()).library.bankCache().acceptEffectBankDump(bankDump(10, "R1", registerBankEffects({{3, "Three"}})),
                                                            true, partsOf(h.s()).library.bankReads().tokenAtArrival());
    EXPECT_TRUE(read->completions.empty());
    EXPECT_TRUE(partsOf(h.s()).library.bankReads().isRequesting());
    EXPECT_EQ(partsOf(h.s()).library.bankCache().receivedBanks().at(10).effects[3].name, "Three");

    // An imported file renames the Library but neither dates nor caches the bank.
    ReadingHarness imported;
    partsOf(imported.s()).library.bankCache().setSavedCopyFile(imported.root.path() / "Register Banks.json");
    partsOf(imported.s())
        .library.bankCache()
        .acceptEffectBankDump(bankDump(9, "R0", registerBankEffects({{1, "Imported"}})), false, std::nullopt);
    EXPECT_EQ(partsOf(imported.s()).library.bankCache().bankDumpEffects().at("9:1").name, "Imported");
    EXPECT_TRUE(partsOf(imported.s()).library.bankCache().dumpDates().get().empty());
    EXPECT_FALSE(std::filesystem::exists(imported.root.path() / "Register Banks.json"));
}

TEST(RegisterBankDump, TheLogicalBankComesFromTheLabelThenTheWireBank)
{
    struct Case {
        uint8_t wireBank;
        std::string label;
        PCMProductID product;
        uint8_t logical;
    };
    for (const Case& c : {Case{5, "User A", PCMProductID::pcm90, 9}, Case{5, "Bank r1", PCMProductID::pcm90, 10},
                          Case{9, "", PCMProductID::pcm91, 9}, Case{3, "R0 + R1", PCMProductID::pcm91, 9}}) {
        ReadingHarness h;
        partsOf(h.s()).library.bankCache().acceptEffectBankDump(
            bankDump(c.wireBank, c.label, registerBankEffects({{0, "Slot"}}), c.product, 5), true, std::nullopt);
        EXPECT_TRUE(partsOf(h.s()).library.bankCache().receivedBanks().count(c.logical)) << c.label;
        EXPECT_EQ(h.s().sourceProduct(), c.product);
        EXPECT_EQ(viewOf(h.s()).deviceID(), 5);
    }
}

TEST(RegisterBankDump, SlotsStoredAfterTheRequestWinOverTheDump)
{
    ReadingHarness h;
    partsOf(h.s()).library.bankCache().acceptEffectBankDump(bankDump(9, "R0", registerBankEffects({{2, "Before"}})),
                                                            true, std::nullopt);
    h.s().setEffect(effectNamed("Sound", 2));
    h.advance(1); // the bank request and the store go once the metadata reply lane is quiet
    requestBank(h, 9);
    h.advance(0.1);
    const auto token = partsOf(h.s()).library.bankReads().tokenAtArrival();
    // Stored while the bank is on its way: the dump left the device before the store.
    partsOf(h.s()).library.store().storeInRegister(9, 2, "Stored Later");
    h.advance(2.3);
    ASSERT_EQ(partsOf(h.s()).library.bankReads().tokenAtArrival(), token);
    partsOf(h.s()).library.bankCache().acceptEffectBankDump(bankDump(9, "R0", registerBankEffects({{2, "Older Dump"}})),
                                                            true, token);
    EXPECT_EQ(partsOf(h.s()).library.bankCache().receivedBanks().at(9).effects[2].name, "Stored Later");
    EXPECT_TRUE(logContains(h.s(), "Preserved 1 confirmed post-request Store slot(s) while accepting a late bank dump: "
                                   "R0 0.2"));
    // An unrequested dump has no generation to compare: it is taken as it is.
    partsOf(h.s()).library.bankCache().acceptEffectBankDump(
        bankDump(9, "R0", registerBankEffects({{2, "Front Panel"}})), true, std::nullopt);
    EXPECT_EQ(partsOf(h.s()).library.bankCache().receivedBanks().at(9).effects[2].name, "Front Panel");
}

TEST(RegisterBankDump, ASilentDeviceGetsTheFrontPanelAdvice)
{
    ReadingHarness h;
    const auto read = requestBank(h, 10, {9});
    h.advance(14.9);
    EXPECT_TRUE(read->completions.empty());
    h.advance(0.2);
    EXPECT_EQ(read->completions, std::vector<bool>{false});
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "PCM did not answer the automatic R1 request");
    EXPECT_EQ(h.s().errorText(), "Send the registers from the PCM front panel: Control 3.8 → MIDI Dump → Bank R0-R1, "
                                 "then press Store. Keep the app open; over Bluetooth MIDI each bank takes about 2 "
                                 "minutes.");
    EXPECT_TRUE(partsOf(h.s()).library.bankReads().chain().empty());
    EXPECT_FALSE(partsOf(h.s()).library.bankReads().bankStillSending());
    h.advance(20);
    EXPECT_EQ(sentRequests(*h.wire, 0x01).size(), 1u);
}

TEST(RegisterBankDump, AnUnfinishedTransferEndsAndWritesWaitForTheRestOfIt)
{
    ReadingHarness h;
    const auto read = requestBank(h, 9);
    h.advance(1);
    h.fromDevice(bankDumpBytes(30000));
    h.advance(14.1);
    EXPECT_TRUE(logContains(h.s(), "PCM started sending the R0 bank"));
    EXPECT_EQ(partsOf(h.s()).library.bankReads().receivedPercent(), 25);
    h.advance(2);
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "Receiving R0 bank from VOR 91 · 25 %");
    // The dump never completes: its first part stays in the input, and the transfer ends once no
    // byte has come for 15 s (the watch looks every 2 s from the transfer's start at 15.1 s).
    h.advance(13.6);
    EXPECT_TRUE(read->completions.empty());
    h.advance(0.5);
    EXPECT_EQ(read->completions, std::vector<bool>{false});
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "The R0 bank transfer did not finish");
    EXPECT_EQ(h.s().errorText(), "PCM started the R0 bank dump, but no complete compatible Effect Bank Dump arrived "
                                 "before the transfer deadline.");
    EXPECT_FALSE(partsOf(h.s()).library.bankReads().receivedPercent());
    // The device was sending when the read ended: Send waits until it has been quiet for 2 s.
    EXPECT_EQ(partsOf(h.s()).library.bankReads().bankStillSending(), "R0");
    EXPECT_FALSE(partsOf(h.s()).library.offlineRegisters().canSend());
    h.fromDevice(std::vector<uint8_t>(1000, 0x01));
    h.advance(1.5);
    EXPECT_EQ(partsOf(h.s()).library.bankReads().bankStillSending(), "R0");
    h.advance(2.1);
    EXPECT_FALSE(partsOf(h.s()).library.bankReads().bankStillSending());
    EXPECT_TRUE(logContains(h.s(), "The PCM finished sending the cancelled R0 bank"));
}

// The whole transfer from the device, byte by byte at MIDI speed: R0, then the chained R1.
TEST(RegisterBankDump, BothRegisterBanksArriveFromTheDeviceAtCableSpeed)
{
    ReadingHarness h;
    h.device.wireSecondsPerByte = VOR91Emulator::midiWireSecondsPerByte;
    h.device.programs[{9, 12}] = effectNamed("Twelve", 2);
    h.device.programs[{10, 49}] = effectNamed("Last One", 4);
    std::vector<bool> completions;
    partsOf(h.s()).library.bankReads().read(9, {10}, [&](bool ok) { completions.push_back(ok); });
    h.advance(30.0); // 116,919 bytes take 37.4 s on the cable
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(partsOf(h.s()).library.bankCache().receivedBanks().count(9));
    // The transfer watch last looked at 29 s: 29 of the dump's 37.4 s had arrived.
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "Receiving R0 bank from VOR 91 · 77 %");
    h.advance(10.0);
    EXPECT_EQ(completions, std::vector<bool>{true});
    ASSERT_TRUE(partsOf(h.s()).library.bankCache().receivedBanks().count(9));
    EXPECT_EQ(partsOf(h.s()).library.bankCache().receivedBanks().at(9).effects[12].name, "Twelve");
    h.advance(40.0);
    ASSERT_TRUE(partsOf(h.s()).library.bankCache().receivedBanks().count(10));
    EXPECT_EQ(partsOf(h.s()).library.bankCache().receivedBanks().at(10).effects[49].name, "Last One");
    EXPECT_EQ(sentRequests(*h.wire, 0x01), (std::vector<std::pair<int, int>>{{9, 0}, {10, 0}}));
}

TEST(RegisterBankDump, AFailureReplyAbandonsTheChain)
{
    ReadingHarness h;
    const auto read = requestBank(h, 9, {10}, true);
    h.advance(0.1);
    h.advance(0.1);
    EXPECT_EQ(read->completions, std::vector<bool>{false});
    EXPECT_TRUE(partsOf(h.s()).library.bankReads().chain().empty());
    EXPECT_EQ(partsOf(h.s()).library.scans().statusLine(), "PCM rejected the complete R0/R1 bank request");
    EXPECT_EQ(h.s().errorText(), "VOR 91 returned Failure for the Effect Bank request.");
    h.advance(20);
    EXPECT_EQ(sentRequests(*h.wire, 0x01).size(), 1u);
}

TEST(RegisterBankDump, AReadThatCannotStartSaysSoToItsCaller)
{
    ReadingHarness h;
    h.wire->selectSource(std::nullopt);
    const auto read = requestBank(h, 9);
    EXPECT_EQ(read->completions, std::vector<bool>{false});
    ASSERT_TRUE(h.s().errorText());
    EXPECT_EQ(*h.s().errorText(), "The R0/R1 read was not started because " +
                                      EditorSessionViewAdapter(h.session).routeUnavailableReason(true, true) + ".");
    EXPECT_TRUE(sentRequests(*h.wire, 0x01).empty());
}

// A session around a given transport (the plug-in, the tools) keeps no files of its own
// (EditorSessionConstruction): no copy of the register banks either.
TEST(EditorSessionConstruction, TheInjectedTransportSessionKeepsNoRegisterBankCopy)
{
    SessionHarness h;
    auto session = h.injected();
    EXPECT_FALSE(partsOf(*session).library.bankCache().savedCopyFile());
}

} // namespace
} // namespace ostrel
