/*
 * Drives an editor session against an emulated device and checks how incoming MIDI is matched to
 * the requests in progress. A message is tied to the tokens and routes that are current when it
 * arrives, then decoded, and the outcome is judged by that captured correlation rather than by
 * later state. Program Changes, Bank Select and ADJUST are covered next, followed by messages that
 * fail to decode and must end, retry or leave alone the request they belong to. The tests read
 * results from shared session state: the event log, the status texts, the tokens and the edited
 * effect. Simulated time moves when a test advances it, so the place of each advance decides which
 * requests are already out.
 */
#include "ReadingTestSupport.h"
#include "identity/wired/SoundIdentityOf.h"
#include "metadata/wired/MetadataOf.h"

#include <gtest/gtest.h>

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/link/ArrivalCorrelation.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <functional>

namespace ostrel {
namespace {
using namespace sessiontest;

// In the arrival test, messages built with product byte 0x08 match the pcm90 route and those built
// with 0x11 match the pcm91 route.
constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

// Builds the expected route from the source and destination selected at the moment of the call, so
// a comparison made after switching the output yields a different key.
VerboseSuppressionRoute selectedRoute(EditorSession& s, PCMProductID product, uint8_t deviceID)
{
    return {product, deviceID, s.transport().selectedSourceID(), s.transport().selectedDestinationID()};
}

// ---- Arrival

TEST(SysExArrival, TheCorrelationIsTheRequestStateAtArrival)
{
    ReadingHarness h;
    auto& s = h.s();
    const UUID read = s.makeToken();
    auto& reads = partsOf(s).reading.reads();
    reads.setToken(read);
    // Two routes are put out under one token, so the token alone cannot tell them apart and the
    // message header has to pick one. They differ both in product and in device ID, 0 against 127.
    reads.requestEnqueued(read, selectedRoute(s, pcm90, 0));
    reads.requestEnqueued(read, selectedRoute(s, pcm91, 127));

    // Three bytes are still credited to the active read, because the token depends on request
    // state and not on the content of the message.
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at({0xF0, 0x06, 0xF7}).activeReadTokenAtArrival, read);
    EXPECT_FALSE(
        partsOf(s).link.arrivalCorrelation().at({0xF0, 0x06, 0xF7}).activeReadRouteAtArrival); // too short for a route
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage(0x08)).activeReadRouteAtArrival,
              selectedRoute(s, pcm90, 0));
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage(0x11)).activeReadRouteAtArrival,
              selectedRoute(s, pcm91, 127));
    // Product byte 0x22 matches neither route's product, and the result is then the pcm90 route
    // with device ID 0, the first one enqueued.
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage(0x22)).activeReadRouteAtArrival,
              selectedRoute(s, pcm90, 0));
    // Device ID 5 agrees only with the route that addresses all devices.
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage(0x08, 5)).activeReadRouteAtArrival,
              selectedRoute(s, pcm91, 127));
    EXPECT_TRUE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).productProofHeaderAtArrival);
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage()).productProofRouteAtArrival,
              partsOf(s).link.productProof().selectedRouteKey());

    // Setting a token is not enough to own arrivals. Ownership begins with requestEnqueued for
    // that token, so a late reply to the previous read is not credited to the new one.
    reads.setToken(s.makeToken()); // a new read: its request has not gone out yet
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).activeReadTokenAtArrival);

    h.device.dropNextReplies(10); // the bank stays on its way
    partsOf(s).library.bankReads().read(9, {}, {});
    // Lets the bank request go out; its token is then read back as the value that arrivals should
    // carry.
    h.advance(0.1);
    const auto bank = partsOf(s).library.bankReads().tokenAtArrival();
    ASSERT_TRUE(bank);
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage()).registerBankRequestTokenAtArrival, bank);
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).libraryLoadTokenAtArrival);
    // Keeps the original output so it can be restored. While another output is selected, the bank
    // request no longer owns arrivals even though it is still running, because its route differs
    // from the selected one.
    const auto output = h.wire->selectedDestinationID();
    h.wire->selectDestination(std::string("another-output"));
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).registerBankRequestTokenAtArrival);
    h.wire->selectDestination(output);
    // A Library preset load takes the device from the bank read; it owns what arrives once its
    // request is out.
    partsOf(s).library.presetLoads().load({0, 3, "Factory", "Hall"}, {});
    const auto load = partsOf(s).library.presetLoads().token();
    ASSERT_TRUE(load);
    // Steps in small slices and stops as soon as the load's request is out, so the checks below
    // see the load waiting for its answer. The limit of 300 steps of 0.01 makes 3 simulated
    // seconds and keeps a load that never sends from hanging the test.
    for (int step = 0; step < 300 && partsOf(s).library.presetLoads().sentToken() != load; ++step)
        h.advance(0.01);
    ASSERT_EQ(partsOf(s).library.presetLoads().route(), selectedRoute(s, pcm91, 0));
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage()).libraryLoadTokenAtArrival, load);
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).registerBankRequestTokenAtArrival);
    // This output is not switched back, so the Library read that follows starts with
    // another-output selected.
    h.wire->selectDestination(std::string("another-output"));
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).libraryLoadTokenAtArrival);

    // A Library read owns what arrives on the route it captured once its request is out.
    partsOf(s).library.scans().read(false);
    h.advance(0.1);
    ASSERT_TRUE(partsOf(s).library.scans().token());
    EXPECT_EQ(partsOf(s).link.arrivalCorrelation().at(failureMessage()).libraryTokenAtArrival,
              partsOf(s).library.scans().token());
    // Losing the connection removes both the Library token and the product proof route from the
    // correlation, so nothing that arrives afterwards is credited to either.
    h.wire->setConnected(false);
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).libraryTokenAtArrival);
    EXPECT_FALSE(partsOf(s).link.arrivalCorrelation().at(failureMessage()).productProofRouteAtArrival);
}

TEST(SysExArrival, AProgramChangeOvertakesMessagesStillDecoding)
{
    // With this harness a decoded message stays pending until the queue is advanced, which lets
    // the test look at the state between arrival and outcome.
    ReadingHarness h(true);
    auto& s = h.s();
    viewOf(s).setFollowHardwareChanges(false);
    h.fromDevice(bufferDump(effectNamed("Queued")));
    EXPECT_EQ(partsOf(s).link.ingress().pendingDecodes(), 1);
    // The count stays at 1 because the Program Change is handled on arrival and never joins the
    // queue. The preset is already 1:3 while the earlier dump has not yet been reported.
    h.fromDevice(programChange(1, 3));
    EXPECT_EQ(partsOf(s).link.ingress().pendingDecodes(), 1);
    EXPECT_EQ(SoundIdentityOf(s).devicePreset()->id(), "1:3");
    EXPECT_FALSE(logContains(s, "Current Edit Buffer"));

    // Eight bytes that are no Program Change wait their turn on the queue like any message.
    h.fromDevice(frame(0x23, {4, 9}));
    h.fromDevice(programChange(1, 4, 0x22)); // an unknown product: decoding fails, on the queue
    // The three pending entries are the buffer dump, the 0x23 message and the Program Change with
    // the unknown product.
    EXPECT_EQ(partsOf(s).link.ingress().pendingDecodes(), 3);
    h.advance(0);
    EXPECT_EQ(partsOf(s).link.ingress().pendingDecodes(), 0);
    // The preset is still 1:3 and not 1:4, so the message with product byte 0x22 had no effect on
    // the selection.
    EXPECT_EQ(SoundIdentityOf(s).devicePreset()->id(), "1:3");
    EXPECT_TRUE(logContains(s, "Ignored a Current Edit Buffer which arrived before the correlated Follow read for "
                               "P1 0.3"));
    EXPECT_TRUE(logContains(s, "Rejected SysEx ingress · bytes=8, first=F0 06 22 00 15 01 04 F7"));

    // An empty message takes the same path: it is logged with no edge bytes and no route, then
    // ignored as unowned.
    partsOf(s).link.ingress().arrived({});
    h.advance(0);
    EXPECT_TRUE(logContains(s, "Rejected SysEx ingress · bytes=0, first=none, last=none; route=unspecified"));
    EXPECT_TRUE(logContains(s, "Ignored unowned malformed SysEx: "));
}

TEST(SysExArrival, DecodingOutlivesAReleasedSessionHarmlessly)
{
    // The queue is declared first because the device and the environment refer to it. Locals are
    // destroyed in reverse order, so it outlives both.
    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    VOR91Emulator device(queue);
    EditorSessionEnvironment env;
    env.mainQueue = &queue;
    env.paths = AppPaths::underRoot(root.path());
    auto session = EditorSession::create(env, device.transport()); // its own decode thread
    std::weak_ptr<EditorSession> weak = session;
    for (int i = 0; i < 5; ++i)
        device.transport()->receiveFragment(bufferDump(effectNamed("Late")));
    session.reset(); // waits for the decode thread; the outcomes are on their way to the main queue
    // The weak pointer shows that outcomes still waiting on the main queue do not keep the session
    // alive. They must therefore cope with a session that is gone when they run.
    EXPECT_TRUE(weak.expired());
    queue.advance(1);
    EXPECT_EQ(queue.pendingCount(), 0u);
}

// ---- Channel messages

TEST(ChannelMessages, BankSelectProgramChangeAndADJUST)
{
    struct Case {
        const char* name;
        std::function<void(EditorSession&)> setup;
        std::vector<std::vector<uint8_t>> messages;
        std::string log; // empty: no line at all
        // No value here means the status is not checked, not that it must be empty.
        std::optional<std::string> status;
        std::function<void(EditorSession&)> check;
    };
    // The low four bits of a status byte hold the channel counted from 0, so C3 is channel 4 and
    // C0 is channel 1. Controller 32 is the Bank Select low byte: B0 20 02 followed by C0 07
    // selects bank 2, program 7, which the log shows as P2 0.7.
    const Case cases[] = {
        {"another channel",
         {},
         {{0xC3, 7}},
         "Ignored channel MIDI on channel 4; editor listens on 1",
         std::nullopt,
         {}},
        {"bank select then program change",
         {},
         {{0xB0, 32, 2}, {0xC0, 7}},
         "Received PCM selection P2 0.7 · Program Change C0 07, bank 2 from Bank Select",
         std::nullopt,
         [](EditorSession& s) {
             EXPECT_EQ(SoundIdentityOf(s).devicePreset()->id(), "2:7");
             EXPECT_FALSE(partsOf(s).link.programSelection().ambiguousSelection());
         }},
        {"bank 5 is ambiguous",
         {},
         {{0xB0, 32, 5}, {0xC0, 7}},
         "Received PCM selection wire bank 5, program 7 (awaiting PCM product) · Program Change C0 07, bank 5 from "
         "Bank Select",
         std::nullopt,
         [](EditorSession& s) {
             // Wire bank 5 does not name a preset until the product is known. The pair 5 and 7 is
             // held as pending, and no device preset is set that might be wrong.
             EXPECT_EQ(partsOf(s).link.programSelection().ambiguousSelection(),
                       (PendingAmbiguousProgramSelection{5, 7}));
             EXPECT_FALSE(SoundIdentityOf(s).devicePreset());
         }},
        {"no bank at all",
         [](EditorSession& s) { viewOf(s).setFollowHardwareChanges(false); },
         {{0xC0, 7}},
         "Received Program Change 7 without a known bank",
         "PCM sent Program Change 7, but no Bank Select was received.",
         [](EditorSession& s) { EXPECT_TRUE(partsOf(s).link.programSelection().isAwaitingReadback()); }},
        {"the current preset's bank",
         [](EditorSession& s) {
             SoundIdentityOf(s).setDevicePreset(PCMLibraryPreset{3, 1, "", ""});
         },
         {{0xC0, 7}},
         "Received PCM selection P3 0.7 · Program Change C0 07, bank 3 from the current preset",
         std::nullopt,
         {}},
        {"bank select is kept with Follow PCM off",
         [](EditorSession& s) { viewOf(s).setFollowHardwareChanges(false); },
         {{0xB0, 32, 6}},
         "",
         std::nullopt,
         [](EditorSession& s) { EXPECT_EQ(partsOf(s).link.ingress().incomingBankSelect(), 6); }},
        {"ADJUST without an effect",
         {},
         {{0xB0, 1, 64}},
         "Follow PCM · ADJUST CC1 = 64",
         "Follow PCM · ADJUST received as CC1 = 64.",
         {}},
        {"ADJUST moves the edited effect",
         [](EditorSession& s) {
             auto knob = effectNamed("Knob");
             knob.type2Parameters[14] = 127; // ADJUST ranges over 0-127, so 64 is a change the device keeps
             s.setEffect(knob);
             // The baseline is taken before the message arrives, so the dirty flag checked later
             // comes from the ADJUST change alone.
             SoundIdentityOf(s).setLoadedEffectBaseline(s.effect());
         },
         {{0xB0, 1, 64}},
         "Follow PCM · ADJUST CC1 = 64",
         std::nullopt,
         [](EditorSession& s) {
             EXPECT_EQ(s.effect()->adjust.lastValue, 64);
             EXPECT_TRUE(s.isDirty());
         }},
        {"ADJUST just after a read",
         [](EditorSession& s) {
             s.setEffect(effectNamed("Knob"));
             // The window ends one second from now and the test does not advance time, so the
             // controller message falls inside it. It leaves neither a log line nor a changed
             // value.
             partsOf(s).link.ingress().ignoreHardwareFeedbackUntil(s.mainQueue().now() + 1);
         },
         {{0xB0, 1, 64}},
         "",
         std::nullopt,
         [](EditorSession& s) { EXPECT_EQ(s.effect()->adjust.lastValue, 0); }},
        {"another controller", {}, {{0xB0, 7, 64}}, "", std::nullopt, {}},
        {"offline",
         [](EditorSession& s) { partsOf(s).files.offline().restore(true); },
         {{0xC3, 7}, {0xB0, 32, 2}},
         "",
         std::nullopt,
         [](EditorSession& s) { EXPECT_FALSE(partsOf(s).link.ingress().incomingBankSelect()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps a Bank Select or a preset from one case out of the
        // next, where it would supply a bank that should be missing.
        ReadingHarness h;
        auto& s = h.s();
        if (c.setup)
            c.setup(s);
        // Setup may write log lines and a status of its own. Clearing both afterwards means the
        // checks see only what the messages caused, which matters for cases that expect an empty
        // log.
        s.eventLog().replace({});
        s.setReadStatus(std::nullopt);
        for (const auto& m : c.messages)
            h.wire->receiveChannelMessage(m);
        if (c.log.empty()) {
            EXPECT_TRUE(s.eventLog().lines().empty()) << newestLog(s);
        } else {
            EXPECT_TRUE(logContains(s, c.log)) << newestLog(s);
        }
        if (c.status) {
            EXPECT_EQ(s.readStatus(), c.status);
        }
        if (c.check)
            c.check(s);
    }
}

TEST(ChannelMessages, HexText)
{
    EXPECT_EQ(SysExIngress::hexText({}), "none");
    EXPECT_EQ(SysExIngress::hexText(std::vector<uint8_t>{0xF0, 0x06, 0x11}), "F0 06 11");
    std::vector<uint8_t> long_(40);
    for (size_t i = 0; i < long_.size(); ++i)
        long_[i] = uint8_t(i);
    // Sixteen bytes are shown from each end. With 40 bytes valued 00 to 27 in hex, the first part
    // ends at 0F, the last part starts at 18, and the eight bytes 10 to 17 are left out. For a
    // message shorter than 16 bytes both parts show the whole message.
    EXPECT_EQ(SysExIngress::edgesText(long_),
              "first=00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F, last=18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 "
              "26 27");
}

// ---- Messages that fail to decode

// A Single Effect Dump that cannot be decoded: short, or complete with a wrong checksum.
std::vector<uint8_t> brokenDump(int dataBytes, uint8_t bank = 127, uint8_t program = 127)
{
    // At least two data bytes are needed for the bank and the program, and three to keep the final
    // byte apart from them. The frame adds six bytes, so 2000 data bytes make a message of 2006.
    std::vector<uint8_t> payload(size_t(dataBytes), 0);
    payload[0] = bank;
    payload[1] = program;
    payload.back() = 5;
    return frame(0x02, payload);
}

// A Parameter Display whose text holds a control character.
std::vector<uint8_t> brokenDisplay(uint8_t type, uint8_t offset)
{
    return frame(0x17, {type, offset, 0x01});
}

TEST(RejectedSysEx, ABrokenAnswerFailsOnlyTheRequestThatOwnsIt)
{
    ReadingHarness h;
    auto& s = h.s();
    // Corrupts a single reply. A complete dump with a wrong checksum ends the read, unlike a short
    // dump, which leaves the read running to try again.
    h.device.corruptNextChecksums(1);
    partsOf(s).reading.reads().arm(std::nullopt, std::nullopt, false);
    h.advance(0.1);
    EXPECT_FALSE(partsOf(s).reading.reads().token());
    EXPECT_FALSE(s.effect());
    EXPECT_EQ(s.readStatus(), "A complete SysEx arrived, but the PCM parser rejected it.");
    ASSERT_TRUE(s.errorText());
    // Leaving out the first letter makes the search match the word with or without a capital.
    EXPECT_NE(s.errorText()->find("hecksum"), std::string::npos) << *s.errorText();
    EXPECT_TRUE(logContains(s, "Rejected SysEx: " + *s.errorText()));
    EXPECT_TRUE(logContains(s, "Rejected SysEx ingress · bytes=2345, first=F0 06 11 00 02 7F 7F"));
}

// Each case hands a decoded message straight to delivery with a correlation prepared by its setup.
// Ownership can thus be set exactly, including combinations that are hard to reach through timing.
TEST(RejectedSysEx, CasesInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<ReceivedSysExCorrelation(EditorSession&)> setup;
        std::vector<uint8_t> bytes;
        std::vector<std::string> logs;
        std::function<void(EditorSession&)> check;
    };
    // Starts a read and captures what the header of a buffer dump would be tied to if it arrived
    // at that moment.
    const auto read = [](EditorSession& s) {
        partsOf(s).reading.reads().arm(std::nullopt, std::nullopt, false);
        return partsOf(s).link.arrivalCorrelation().at({0xF0, 0x06, 0x11, 0x00, 0x02});
    };
    // The case table is built before any harness exists, so the bank helper captures this pointer
    // by reference. The loop must set it before calling setup, because the helper advances time
    // through it.
    ReadingHarness* harness = nullptr; // the running case's
    const auto bankRequest = [&harness](EditorSession& s, uint8_t logicalBank) {
        partsOf(s).library.bankReads().read(logicalBank, {}, {});
        harness->advance(0.1); // the request is out
        return partsOf(s).link.arrivalCorrelation().at(failureMessage());
    };
    const Case cases[] = {
        {"a short dump during a read",
         read,
         brokenDump(2000),
         {"Rejected SysEx ingress · bytes=2006", "Ignored incomplete Single Effect Dump: 2000/2339 data bytes"},
         [](EditorSession& s) {
             EXPECT_EQ(s.readStatus(), "Incomplete Single Effect Dump (2000/2339 data bytes) · retrying safely…");
             EXPECT_TRUE(partsOf(s).reading.reads().token()); // the read keeps its own attempts
         }},
        {"a short dump for another Library load",
         [](EditorSession& s) {
             // The broken dump names bank 0, program 3, exactly the preset being loaded. The empty
             // correlation still makes it foreign to the load, so matching content does not give
             // ownership and the status stays untouched.
             partsOf(s).library.presetLoads().load({0, 3, "Factory", "Hall"}, {});
             EXPECT_TRUE(partsOf(s).library.presetLoads().token());
             s.setReadStatus("untouched");
             return ReceivedSysExCorrelation{};
         },
         brokenDump(2000, 0, 3),
         {"Ignored a malformed Single Effect Dump outside the active Library request"},
         [](EditorSession& s) { EXPECT_EQ(s.readStatus(), "untouched"); }},
        {"a broken buffer of an older read",
         [&](EditorSession& s) {
             auto c = read(s);
             // Swaps in a token that is not the active read's, as if the message had arrived
             // during an earlier read. The dump has all 2339 data bytes, so it is judged as a
             // rejected buffer and not as a short one.
             c.activeReadTokenAtArrival = s.makeToken();
             return c;
         },
         brokenDump(2339),
         {"Ignored a rejected SysEx message which arrived outside the active Current Edit Buffer request"},
         [](EditorSession& s) { EXPECT_TRUE(partsOf(s).reading.reads().token()); }},
        {"a bank dump too short to name its bank",
         [&](EditorSession& s) { return bankRequest(s, 9); },
         {0xF0, 0x06, 0x11, 0x00, 0x01},
         {"Ignored malformed Effect Bank Dump without a correlatable bank byte"},
         [](EditorSession& s) { EXPECT_TRUE(partsOf(s).library.bankReads().isRequesting()); }},
        {"a broken dump of the requested bank",
         [&](EditorSession& s) { return bankRequest(s, 9); },
         frame(0x01, {9, 0, 0}),
         {"Rejected Effect Bank Dump: "},
         [](EditorSession& s) {
             // The first data byte, 9, equals the requested bank, so the failure belongs to this
             // request and ends it. In the next case bank 10 is requested and the same bytes are
             // ignored.
             EXPECT_FALSE(partsOf(s).library.bankReads().isRequesting());
             EXPECT_EQ(partsOf(s).library.scans().statusLine(), "PCM returned an invalid Effect Bank Dump");
             EXPECT_TRUE(s.errorText());
         }},
        {"a bank dump of another bank",
         [&](EditorSession& s) { return bankRequest(s, 10); },
         frame(0x01, {9, 0, 0}),
         {"Ignored malformed Effect Bank Dump for another bank"},
         {}},
        {"three bytes with nothing running",
         [](EditorSession&) { return ReceivedSysExCorrelation{}; },
         {0xF0, 0x06, 0xF7},
         {"Rejected SysEx ingress · bytes=3, first=F0 06 F7, last=F0 06 F7; route=unspecified",
          "Ignored unowned malformed SysEx: "},
         {}},
        {"an unowned specification reply",
         [](EditorSession&) { return ReceivedSysExCorrelation{}; },
         frame(0x16, {1, 5}),
         {"Ignored unsupported Parameter Specification response: "},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        // Keeps the emulated device from answering the requests made in setup, so the
        // hand-delivered message is the one that decides the outcome.
        h.device.dropNextReplies(10);
        harness = &h;
        auto& s = h.s();
        // The correlation has to be captured before delivery, while the requests started by setup
        // are still in the state the case describes.
        const auto correlation = c.setup(s);
        s.eventLog().replace({});
        partsOf(s).link.ingress().deliver(SysExIngress::decode(c.bytes), c.bytes, correlation);
        for (const auto& line : c.logs)
            EXPECT_TRUE(logContains(s, line)) << line << " / newest: " << newestLog(s);
        if (c.check)
            c.check(s);
    }
}

TEST(RejectedSysEx, AnExpiredLaneDiscardsItsBrokenTailSilently)
{
    ReadingHarness h;
    auto& s = h.s();
    partsOf(s).link.ingress().quarantineExpiredRead();
    s.eventLog().replace({});
    h.fromDevice(brokenDump(100));
    h.advance(0);
    // One completed message lifts the quarantine even though it was malformed; otherwise the lane
    // would stay blocked.
    EXPECT_FALSE(partsOf(s).link.ingress().quarantinesExpiredRead());
    // A single line means the usual rejection entry is not written as well.
    EXPECT_EQ(s.eventLog().lines().size(), 1u);
    EXPECT_TRUE(logContains(s, "Discarded the malformed completion of an expired pre-read ingress lane: "));
}

TEST(RejectedSysEx, ABrokenParameterDisplayIsRetriedOnceAndPublishedOnce)
{
    ReadingHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Display", 1));
    h.advance(1); // the reply quarantine that follows a new algorithm is over
    partsOf(s).metadata.context().setLive(
        partsOf(s).metadata.context().forReply(partsOf(s).link.productProof().wireProduct(), 0));
    DisplayTextsOf(s).setValuesAreTheDevicesOwn(true); // the retry is sent only for the device's own values
    const PCMParameterKey five{1, 5}, six{1, 6};
    for (const auto& key : {five, six}) {
        // Gives the edited effect the same value, 5, that the expected label is registered with
        // just below, so that the reply for each key can be correlated.
        s.setEffect([&] {
            auto e = *s.effect();
            e.type1Parameters[size_t(key.offset)] = PCMParameterValue{false, 5, 0};
            return e;
        }());
        ASSERT_TRUE(DisplayTextsOf(s).memory().expectLabel({1, key, false, 5, 0}));
    }
    // Taken after all setup edits, so the later checks count publications from here: one for the
    // two broken replies, one for the unanswered retries and one for the final broken reply.
    const auto revision = s.parameterDisplayPresentation().revision.get();

    h.fromDevice(brokenDisplay(1, 5));
    h.fromDevice(brokenDisplay(1, 6));
    h.advance(0);
    EXPECT_TRUE(logContains(s, "Rejected correlated Parameter Display 0x17 for 1:5: "));
    // Both keys fail, but the status has room for one text and shows the later one, offset 6. The
    // failure for offset 5 is looked up in the log instead.
    EXPECT_NE(s.metadataStatus().find("PCM returned invalid Parameter Display 0x17 for Type 1, offset 6 ("),
              std::string::npos);
    EXPECT_NE(s.metadataStatus().find(") · retrying once; Display remains read-only until a valid reply arrives"),
              std::string::npos);
    h.advance(0.1);
    // Two failures raise the revision by one, so the display is published for the pair and not
    // once per key.
    EXPECT_EQ(s.parameterDisplayPresentation().revision.get(), revision + 1);
    const auto displayRequests = [&] {
        // Counts over everything sent since the harness was created, so the total of 2 is one
        // retry for each key. Reading the sixth byte relies on sent messages being at least six
        // bytes long.
        return std::count_if(h.wire->sentSysEx().begin(), h.wire->sentSysEx().end(),
                             [](const auto& m) { return m[4] == 0x7F && m[5] == 0x17; });
    };
    h.advance(1);
    EXPECT_EQ(displayRequests(), 2);
    EXPECT_EQ(partsOf(s).metadata.displays().retriedKeys().size(), 2u);
    // Unanswered after the retry: reported, and published once for both keys.
    EXPECT_TRUE(logContains(s, "Parameter Display 0x17 did not answer for 1:5 within "));
    EXPECT_EQ(s.parameterDisplayPresentation().revision.get(), revision + 2);

    // A key already retried gets no second retry.
    s.publishMetadataDiscoveryStatus("unchanged");
    h.fromDevice(brokenDisplay(1, 5));
    h.advance(1);
    EXPECT_EQ(s.metadataStatus().find("retrying once"), std::string::npos) << s.metadataStatus();
    // The repeated failure is still published, raising the revision to three above the start,
    // while the request count stays at 2.
    EXPECT_EQ(s.parameterDisplayPresentation().revision.get(), revision + 3);
    EXPECT_EQ(displayRequests(), 2);
}

} // namespace
} // namespace ostrel
