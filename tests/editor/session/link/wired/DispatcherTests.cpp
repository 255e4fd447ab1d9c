/*
 * Feeds replies into a wired editor session and checks which lane takes, ignores or discards each
 * one. Some enter as raw bytes through fromDevice and pass the whole ingress; others go straight
 * to dispatch as decoded messages, with a correlation that tells what was open when they arrived.
 * Most tests first start a read, write, scan or metadata pass, keep the emulated device silent,
 * and then supply the answer themselves. Outcomes are read from the event log, the status texts
 * and the state of the lane concerned, so the exact log wording is part of what is tested.
 */
#include "identity/wired/SoundIdentityOf.h"
#include "library/wired/LibraryTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/ArrivalCorrelation.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/MessageDispatch.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <functional>

namespace ostrel {
namespace {
using namespace sessiontest;

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

PCMSysExHeader header(PCMProductID product, uint8_t deviceID, uint8_t messageID)
{
    return {product, deviceID, messageID};
}

// Metadata replies are matched against product, device ID and both endpoints, so a pass started by
// hand needs the endpoints that are selected at that moment.
VerboseSuppressionRoute selectedRoute(EditorSession& s, PCMProductID product, uint8_t deviceID)
{
    return {product, deviceID, s.transport().selectedSourceID(), s.transport().selectedDestinationID()};
}

// A read whose first request went out and whose device stays silent.
UUID silentRead(ReadingHarness& h, std::optional<PCMProductID> product = std::nullopt,
                std::optional<uint8_t> deviceID = std::nullopt)
{
    // The replies are dropped before the read is armed, otherwise the device would answer the
    // request and end the read that the test wants to keep open.
    h.device.dropNextReplies(10);
    const UUID token = partsOf(h.s()).reading.reads().arm(product, deviceID, false);
    // The discovery after the harness's own read has stopped for this one, whose request goes once
    // the metadata replies have fallen quiet.
    for (int step = 0; step < 300 && partsOf(h.s()).reading.reads().sentToken() != token; ++step)
        h.advance(0.01);
    // The loop above gives up after 300 steps of 0.01 s, so a token can be returned whose request
    // has not gone out; the helper itself does not report that.
    return token;
}

// ---- Single Effect Dumps and Current Edit Buffers

TEST(Dispatcher, OfflineIgnoresEverythingTheDeviceSends)
{
    ReadingHarness h;
    auto& s = h.s();
    partsOf(s).files.offline().restore(true);
    // Emptying the log after going offline lets the last check demand that the two messages left
    // no line at all, not even one saying they were ignored.
    s.eventLog().replace({});
    h.fromDevice(programChange(1, 2));
    h.fromDevice(bufferDump(effectNamed("Offline")));
    h.advance(1);
    EXPECT_FALSE(s.effect());
    EXPECT_FALSE(SoundIdentityOf(s).devicePreset());
    EXPECT_TRUE(s.eventLog().lines().empty());
}

TEST(Dispatcher, AnExpiredLanesCompletedTailIsDiscarded)
{
    ReadingHarness h;
    auto& s = h.s();
    // Marks the lane as holding the rest of a read that has expired. The next complete Current
    // Edit Buffer is then taken for that rest and dropped, however valid its content is.
    partsOf(s).link.ingress().quarantineExpiredRead();
    h.fromDevice(bufferDump(effectNamed("Tail")));
    h.advance(0);
    EXPECT_TRUE(
        logContains(s, "Discarded the completed Current Edit Buffer tail from an expired pre-read ingress lane"));
    EXPECT_FALSE(s.effect());
    EXPECT_FALSE(partsOf(s).reading.quiescence().pending()); // no read was current when it arrived

    // Inside a read's window the discarded tail makes the read start over once the lane is quiet.
    silentRead(h);
    partsOf(s).link.ingress().quarantineExpiredRead();
    h.fromDevice(bufferDump(effectNamed("Tail")));
    h.advance(0);
    ASSERT_TRUE(partsOf(s).reading.quiescence().pending());
    EXPECT_EQ(partsOf(s).reading.quiescence().pending()->owner, PresetReadQuiescenceOwner::manualRead);

    // A complete message of another kind also ends the quarantine, but it is not swallowed: it
    // goes on to normal dispatch, which here reports the unsupported ID 0x40.
    partsOf(s).link.ingress().quarantineExpiredRead();
    h.fromDevice(frame(0x40, {}));
    h.advance(0);
    EXPECT_FALSE(partsOf(s).link.ingress().quarantinesExpiredRead());
    EXPECT_TRUE(logContains(s, "A complete non-CEB SysEx cleared the expired pre-read ingress quarantine"));
    EXPECT_EQ(newestLog(s), "Received unsupported message 40");
}

TEST(Dispatcher, ABufferFromBeforeTheReadsRequestIsStaleEvenWhenItLooksRight)
{
    ReadingHarness h;
    auto& s = h.s();
    silentRead(h);
    // The dump holds exactly the device's current buffer, and its product and device ID fit the
    // read. Only the empty correlation marks it as having arrived outside the request's window,
    // and that alone must be enough to refuse it.
    partsOf(s).link.messageDispatch().dispatch(
        PCMSingleEffectDump{header(pcm91, 0, 2), 127, 127, h.device.currentEditBuffer}, 2345, {});
    EXPECT_TRUE(logContains(s, "Ignored a Current Edit Buffer from outside the active read's arrival window"));
    EXPECT_FALSE(s.effect());
    EXPECT_FALSE(partsOf(s).reading.reads().token()); // the read starts over after a quiet lane
    ASSERT_TRUE(partsOf(s).reading.quiescence().pending());
}

TEST(Dispatcher, ReadRoutesAndDeviceIDsThatAgree)
{
    // deviceIDAfter is the editor's own setting once the reply has been handled. It starts at 5 in
    // each case, and only a reply from a definite device to a request sent to 127 changes it.
    struct Case {
        std::optional<uint8_t> readDeviceID;
        uint8_t replyDeviceID;
        PCMProductID replyProduct;
        bool accepted;
        int deviceIDAfter;
    };
    const Case cases[] = {
        {5, 127, pcm91, true, 5}, // All Devices answers for any device and leaves the setting alone
        {127, 9, pcm91, true, 9}, // a request to All Devices takes any one device's answer
        {5, 6, pcm91, false, 5},
        {5, 5, pcm90, false, 5},
    };
    for (const auto& c : cases) {
        ReadingHarness h;
        auto& s = h.s();
        // The setting is made before the read is armed, and the read gets its own device ID from
        // the case. With a read to 127 and a reply from 9, the setting therefore moves from 5 to
        // 9.
        viewOf(s).setDeviceID(5);
        silentRead(h, pcm91, c.readDeviceID);
        h.fromDevice(bufferDump(effectNamed("Agreeing"), c.replyDeviceID, c.replyProduct));
        h.advance(0);
        EXPECT_EQ(s.effect().has_value(), c.accepted) << int(c.replyDeviceID);
        EXPECT_EQ(viewOf(s).deviceID(), c.deviceIDAfter);
        if (c.accepted) {
            EXPECT_TRUE(logContains(s, fmt::format("Accepted Current Edit Buffer correlation: request product 0x11, "
                                                   "response product 0x11, Device ID {}",
                                                   c.replyDeviceID)));
        } else {
            EXPECT_TRUE(logContains(s, "Ignored a Current Edit Buffer from another product/Device ID on the active "
                                       "read window"));
        }
    }
}

TEST(Dispatcher, StoredProgramDumpsAndTheStaleWindow)
{
    ReadingHarness h;
    auto& s = h.s();
    silentRead(h);
    // Bank 0, program 3 marks this as a stored program. It cannot answer a request for the edit
    // buffer, so it is ignored while the read goes on waiting.
    h.fromDevice(bufferDump(effectNamed("Stored"), 0, pcm91, 0, 3));
    h.advance(0);
    EXPECT_TRUE(logContains(s, "Ignored a bank/program Single Effect Dump while waiting for the Current Edit Buffer"));
    EXPECT_FALSE(s.effect());

    s.supersedePresetOperations({}); // ends the read and opens the stale window
    // The end of the window is kept so that the next dump, one second later, can be shown not to
    // move it. While the retired read may still answer, a stale dump leaves the window as it is.
    const auto window = partsOf(s).link.ingress().unsolicitedEffectsIgnoredUntil();
    h.advance(1);
    h.fromDevice(bufferDump(effectNamed("Stored"), 0, pcm91, 0, 3));
    h.advance(0);
    EXPECT_TRUE(logContains(s, "Ignored a stale/echoed Single Effect Dump after its CEB lane ended"));
    EXPECT_EQ(partsOf(s).link.ingress().unsolicitedEffectsIgnoredUntil(), window);
    // With no answer due from the retired read, a dump inside the window counts as an echo and
    // pushes the end to 3.5 s from now. The four seconds waited further down are chosen to lie
    // beyond that.
    partsOf(s).reading.quiescence().setRetiredReadMayAnswer(false);
    h.fromDevice(bufferDump(effectNamed("Echo")));
    h.advance(0);
    EXPECT_DOUBLE_EQ(partsOf(s).link.ingress().unsolicitedEffectsIgnoredUntil(), h.queue.now() + 3.5);
    EXPECT_FALSE(s.effect());

    h.advance(4); // once the window has passed, an unowned dump is taken
    h.fromDevice(bufferDump(effectNamed("Stored"), 0, pcm91, 0, 3));
    h.advance(0);
    ASSERT_TRUE(s.effect());
    // rfind with position 0 can match only at the start of the line, so this checks the prefix and
    // leaves the rest of the log line open.
    EXPECT_EQ(newestLog(s).rfind("Received bank 0, program 3", 0), 0u) << newestLog(s);
}

// ---- Program Change and value echoes

TEST(Dispatcher, ProgramChangesFromTheDevice)
{
    struct Case {
        int configured;
        std::vector<uint8_t> message;
        std::optional<std::string> selected; // slot id; none: ignored
        int qualifiedDeviceID;
    };
    // The device ID has to fit the configured one: 5 is ignored when 1 is followed, 127 is
    // accepted and recorded as 1, and an editor set to 127 records the sender's 9. Bank 6 is read
    // by product: it stays 6 on a pcm91 but becomes library bank 10 on a pcm90.
    const Case cases[] = {
        {1, programChange(2, 4, 0x11, 5), std::nullopt, 0}, {1, programChange(2, 4, 0x11, 127), "2:4", 1},
        {127, programChange(2, 4, 0x11, 9), "2:4", 9},      {0, programChange(6, 1, 0x08), "10:1", 0}, // R1 on a PCM 90
        {0, programChange(6, 1, 0x11), "6:1", 0},                                                      // P6 on a VOR 91
    };
    for (const auto& c : cases) {
        ReadingHarness h;
        auto& s = h.s();
        viewOf(s).setDeviceID(c.configured);
        // Following is switched off, yet the selection is still expected: the editor records which
        // preset the device is on even when it does not follow the change.
        viewOf(s).setFollowHardwareChanges(false);
        h.fromDevice(c.message);
        if (!c.selected) {
            EXPECT_TRUE(logContains(s, "Ignored Program Change 0x15 from Device ID 5; editor follows 1"));
            EXPECT_FALSE(SoundIdentityOf(s).devicePreset());
            continue;
        }
        ASSERT_TRUE(SoundIdentityOf(s).devicePreset());
        EXPECT_EQ(SoundIdentityOf(s).devicePreset()->id(), *c.selected);
        // The incoming Bank Select keeps the bank as the device numbered it. For the pcm90 case it
        // is 6 while the preset's id says 10, so the two must not be mixed up.
        EXPECT_EQ(partsOf(s).link.ingress().incomingBankSelect(), c.message[5]);
        ASSERT_TRUE(partsOf(s).link.programSelection().qualifiedSelection());
        EXPECT_EQ(partsOf(s).link.programSelection().qualifiedSelection()->deviceID, c.qualifiedDeviceID);
        EXPECT_TRUE(logContains(s, fmt::format("0x15 bank {} program {}, product {:02X}, Device ID {}", c.message[5],
                                               c.message[6], c.message[2], c.message[3])));
    }
}

TEST(Dispatcher, ValueEchoesFollowTheDeviceOnceTheLoadHasSettled)
{
    ReadingHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Echoes"));
    SoundIdentityOf(s).setLoadedEffectBaseline(s.effect());
    // Opens the same window that a preset load uses, ending one second from now. Values arriving
    // inside it may belong to the sound that was there before, so both kinds of echo are refused.
    partsOf(s).link.ingress().ignoreHardwareFeedbackUntil(h.queue.now() + 1);
    const PCMParameterValueMessage value{header(pcm91, 0, 0x0B), PCMParameterType::patchable, 3,
                                         PCMParameterValue::fromAbsoluteValue(77)};
    partsOf(s).link.messageDispatch().dispatch(value, 14, {});
    EXPECT_EQ(newestLog(s), "Ignored stale Follow PCM parameter during preset load");
    partsOf(s).link.messageDispatch().dispatch(PCMCustomControlValue{header(pcm91, 0, 0x23), 4, 9}, 8, {});
    EXPECT_EQ(newestLog(s), "Ignored stale Follow PCM control during preset load");
    // Offset 3 of the test effect holds 3, so an unchanged 3 shows that the refused 77 was not
    // written.
    EXPECT_EQ(s.effect()->type1Parameters[3].absoluteValue(), 3);

    // Moves the clock exactly to the end of the window. The end itself no longer counts as inside,
    // so the same message is now accepted.
    h.advance(1);
    partsOf(s).link.messageDispatch().dispatch(value, 14, {});
    EXPECT_EQ(newestLog(s), "Follow PCM · parameter 1:3 = 77");
    EXPECT_EQ(s.effect()->type1Parameters[3].absoluteValue(), 77);
    EXPECT_TRUE(s.isDirty());
    // Control 4 is logged as ADJUST, whereas control 0 is logged as Custom 1: the numbers on the
    // wire start at zero and those in the log at one.
    partsOf(s).link.messageDispatch().dispatch(PCMCustomControlValue{header(pcm91, 0, 0x23), 4, 9}, 8, {});
    EXPECT_EQ(newestLog(s), "Follow PCM · ADJUST = 9");
    partsOf(s).link.messageDispatch().dispatch(PCMCustomControlValue{header(pcm91, 0, 0x23), 0, 9}, 8, {});
    EXPECT_EQ(newestLog(s), "Follow PCM · Custom 1 = 9");
    EXPECT_EQ(s.effect()->customControls[0].lastValue, 9);

    // Patch index 1 is logged as Patch 2. The list holds three points but the field before it says
    // 2, so 9:9 must not show up in the log line.
    PCMPatchAssignment patch{header(pcm91, 0, 0x13), 1, 0, 7, 2, {{0, 1, 0, 0}, {4, 100, 0, 0}, {9, 9, 0, 0}}};
    partsOf(s).link.messageDispatch().dispatch(patch, 60, {});
    EXPECT_EQ(newestLog(s), "PCM confirmed Patch 2 destination offset 7 · points 0:1 4:100");

    viewOf(s).setFollowHardwareChanges(false);
    s.eventLog().replace({});
    partsOf(s).link.messageDispatch().dispatch(value, 14, {});
    partsOf(s).link.messageDispatch().dispatch(PCMDataRequest{header(pcm91, 0, 0x7F), 2, {127, 127, 0, 0, 0}}, 13, {});
    // Two messages were dispatched and one line is expected, the one for the 13-byte data request.
    // The value echo must add neither a change nor a log entry.
    EXPECT_EQ(s.eventLog().lines().size(), 1u); // value echoes are dropped silently with Follow PCM off
    EXPECT_EQ(newestLog(s), "Received 13-byte PCM message");
}

// ---- Failure replies

struct FailureCase {
    const char* name;
    std::function<ReceivedSysExCorrelation(ReadingHarness&)> setup;
    PCMSysExHeader failure;
    std::vector<std::string> logs; // in the order written
    std::function<void(ReadingHarness&)> check;
};

void runFailureCase(const FailureCase& c)
{
    SCOPED_TRACE(c.name);
    ReadingHarness h;
    auto& s = h.s();
    const auto correlation = c.setup(h);
    // The log is cleared after setup, so that what is compared below comes from the Failure alone
    // and not from the preparation.
    s.eventLog().replace({});
    partsOf(s).link.messageDispatch().dispatch(PCMFailure{c.failure}, 6, correlation);
    std::vector<std::string> logged;
    // The log keeps its newest line first. Walking it backwards gives the order of writing, and
    // cutting each line after its first double space removes the prefix in front of the text.
    for (auto it = s.eventLog().lines().rbegin(); it != s.eventLog().lines().rend(); ++it)
        logged.push_back(it->substr(it->find("  ") + 2));
    // Lines that merely repeat an error shown to the user are taken out, so the cases list only
    // what the dispatch logged about its decision.
    std::erase_if(logged, [](const std::string& line) { return line.rfind("Error shown: ", 0) == 0; });
    EXPECT_EQ(logged, c.logs);
    if (c.check)
        c.check(h);
}

TEST(FailureReplies, EachFailureGoesToTheOneLaneThatOwnsIt)
{
    const auto none = [](ReadingHarness&) { return ReceivedSysExCorrelation{}; };
    const auto scan = [](ReadingHarness& h) {
        partsOf(h.s()).library.scans().read(false);
        return ReceivedSysExCorrelation{};
    };
    // The compatible form of a write to R0 1.2 is out; the native one follows a Failure.
    const auto registerWrite = [](ReadingHarness& h) {
        partsOf(h.s()).library.writes().write(effectNamed("Source"), 9, 12, "Source", {});
        return ReceivedSysExCorrelation{};
    };
    // Here the write is prepared but its message has not been sent, in contrast to registerWrite.
    // A Failure arriving now cannot be an answer to it.
    const auto heldRegisterWrite = [](ReadingHarness& h) {
        holdRegisterWrite(h);
        return ReceivedSysExCorrelation{};
    };
    // Built with pcm91 addressing, bank 9 and program 12, this is the message the fallback has to
    // send. Its size goes into the expected log line and its bytes are compared with the last
    // SysEx sent.
    const std::vector<uint8_t> nativeWrite =
        PCM91SysEx::singleEffectDump(effectNamed("Source"), 0, PCMProductID::pcm91, 9, 12);
    const std::string nativeWriteSent = fmt::format("Sent Write R0 1.2 · VOR 91-native ({} bytes)", nativeWrite.size());
    const auto bankRequest = [](ReadingHarness& h) {
        h.device.dropNextReplies(10); // the bank stays on its way
        partsOf(h.s()).library.bankReads().read(9, {}, {});
        h.advance(0.1);
        return ReceivedSysExCorrelation{};
    };
    // Sets a token without sending anything, so a read is current but has no request that a
    // Failure could answer.
    const auto unsentRead = [](ReadingHarness& h) {
        partsOf(h.s()).reading.reads().setToken(h.s().makeToken());
        return ReceivedSysExCorrelation{};
    };
    // Some branches end with this general line and others return before it. Its presence or
    // absence in a case's list is therefore part of the expectation.
    const std::string closing = "PCM Failure response";
    const FailureCase cases[] = {
        {"an empty slot during a scan",
         scan,
         header(pcm91, 0, 0x7C),
         {},
         [](ReadingHarness& h) { EXPECT_EQ(partsOf(h.s()).library.scans().emptySlotReplies(), 1); }},
        {"a PCM 90 Failure during a scan is not an empty slot",
         scan,
         header(pcm90, 0, 0x7C),
         {"Unmatched PCM Failure response; no active read or register write", closing},
         [](ReadingHarness& h) { EXPECT_EQ(partsOf(h.s()).library.scans().emptySlotReplies(), 0); }},
        {"nothing running",
         none,
         header(pcm91, 0, 0x7C),
         {"Unmatched PCM Failure response; no active read or register write", closing},
         [](ReadingHarness& h) {
             // A Failure that nobody owns is treated as a refused optional request: the status
             // says so and the session carries on, rather than showing a failed read.
             EXPECT_EQ(h.s().readStatus(), "PCM declined an optional SysEx request · continuing with local metadata.");
         }},
        {"the compatible register write",
         registerWrite,
         header(pcm91, 0, 0x7C),
         {"Register write compatibility attempt failed; trying VOR 91 native format", nativeWriteSent, closing},
         [nativeWrite](ReadingHarness& h) {
             // The attempt count moves from 0 to 1 and the fallback is used up, so a second
             // Failure has no further format to try.
             EXPECT_EQ(partsOf(h.s()).library.writes().attempt(), 1);
             EXPECT_FALSE(partsOf(h.s()).library.writes().hasNativeFallback());
             EXPECT_EQ(h.wire->sentSysEx().back(), nativeWrite);
             EXPECT_EQ(h.s().readStatus(),
                       "PCM rejected the PCM 90-compatible write · retrying with native VOR 91 addressing…");
         }},
        {"a write not yet sent",
         heldRegisterWrite,
         header(pcm91, 0, 0x7C),
         {"Ignored a Failure which arrived before the register write to R0 1.2 went out; no request it could answer "
          "is open",
          closing},
         [](ReadingHarness& h) {
             // The write must come through untouched: still on attempt 0 and still with its
             // fallback. Spending the fallback on a foreign Failure would leave the write without
             // its native form later.
             EXPECT_EQ(partsOf(h.s()).library.writes().attempt(), 0);
             EXPECT_TRUE(partsOf(h.s()).library.writes().hasNativeFallback());
             EXPECT_NE(h.s().readStatus(), "PCM declined an optional SysEx request · continuing with local metadata.");
         }},
        {"a write has priority over a running read",
         [&](ReadingHarness& h) {
             // Both lanes are open here and either could claim the Failure. The write takes it,
             // and the read must still have its token afterwards.
             silentRead(h);
             return registerWrite(h);
         },
         header(pcm91, 0, 0x7C),
         {"Register write compatibility attempt failed; trying VOR 91 native format", nativeWriteSent, closing},
         [](ReadingHarness& h) { EXPECT_TRUE(partsOf(h.s()).reading.reads().token()); }},
        {"a bank request's Failure from before the request",
         bankRequest,
         header(pcm91, 0, 0x7C),
         {"Ignored a stale Failure which arrived outside the active Effect Bank request"},
         [](ReadingHarness& h) { EXPECT_TRUE(partsOf(h.s()).library.bankReads().isRequesting()); }},
        {"a read whose request has not gone out",
         unsentRead,
         header(pcm91, 0, 0x7C),
         {"Ignored a stale Failure outside the active Current Edit Buffer request route"},
         {}},
        {"a Snapshot recall still selecting its base",
         [](ReadingHarness& h) {
             // A recall that is pending but has sent nothing claims the Failure as stale, which
             // keeps it from being reported as unmatched.
             partsOf(h.s()).snapshots.snapshotRecall().own(PendingComparisonSnapshotRecall{});
             return ReceivedSysExCorrelation{};
         },
         header(pcm91, 0, 0x7C),
         {"Ignored stale PCM Failure while preparing Snapshot recall", closing},
         {}},
        {"the exact Follow read from another Device ID",
         [](ReadingHarness& h) {
             // The device's 0x15 from Device ID 2 names the program Follow reads.
             partsOf(h.s()).link.programSelection().frontPanelChanged(1, 2, 1, false, pcm91, 2, "");
             // A scan is started as well, because a Failure from device 3 could otherwise be
             // counted as an empty slot. The exact read from device 2 is checked first, so the
             // scan's counter stays at 0.
             partsOf(h.s()).library.scans().read(false);
             return ReceivedSysExCorrelation{};
         },
         header(pcm91, 3, 0x7C),
         {"Ignored Failure from another product/Device ID during the exact 0x15 Follow read"},
         [](ReadingHarness& h) { EXPECT_EQ(partsOf(h.s()).library.scans().emptySlotReplies(), 0); }},
        {"a declined Soft Row assignment",
         [](ReadingHarness& h) {
             auto& s = h.s();
             // Loading an algorithm resets its assignment pass, so the pass starts after it.
             s.setEffect(effectNamed("Rows"));
             h.advance(1);
             // The pass is set up by hand: token first, then the route, then the start with that
             // same token. A reply is matched against this route, which here is device 0 on the
             // selected endpoints.
             DiscoveryOf(s).setToken(s.makeToken());
             DiscoveryOf(s).setRoute(selectedRoute(s, pcm91, 0));
             partsOf(s).metadata.softRowAssignments().begin(*DiscoveryOf(s).token(), {});
             return ReceivedSysExCorrelation{};
         },
         header(pcm91, 0, 0x7C),
         {"PCM declined Soft Row Assignment 0x12 slot 1; the unconfirmed row is hidden in Simple", closing},
         [](ReadingHarness& h) {
             // Slots are counted from zero in the set and from one in the log, so slot 1 of the
             // message is the 0 expected here.
             EXPECT_EQ(partsOf(h.s()).metadata.softRowAssignments().unconfirmedSlots(), std::set<int>{0});
         }},
    };
    for (const auto& c : cases)
        runFailureCase(c);
}

// Goes through the whole fallback chain over the wire. The first Failure only switches to the
// native form and must not reach the callback; the second ends the write and calls it exactly
// once, with a reason that differs from the error text shown in the session.
TEST(FailureReplies, ASecondWriteFailureFailsTheWriteOnce)
{
    ReadingHarness h;
    auto& s = h.s();
    int failures = 0;
    std::string reason;
    partsOf(s).library.writes().write(effectNamed("Source"), 9, 12, "Source", {}, [&](const std::string& text) {
        ++failures;
        reason = text;
    });
    h.fromDevice(failureMessage());
    h.advance(0);
    EXPECT_EQ(failures, 0);
    h.fromDevice(failureMessage());
    h.advance(0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(reason, "the PCM rejected the write (check Control 3.7 → SysEx Receive is On)");
    EXPECT_FALSE(partsOf(s).library.writes().isWriting());
    EXPECT_EQ(s.readStatus(), "VOR 91 rejected the register write.");
    EXPECT_EQ(s.errorText(), "PCM rejected both compatible and native writes to the selected R0/R1 slot. Verify "
                             "Control 3.7 → SysEx Receive is On and that the displayed destination really is an "
                             "internal register.");
    EXPECT_TRUE(logContains(s, "PCM Failure response for register write"));
}

TEST(FailureReplies, TheDevicesFailureEndsTheReadAndTheLoadsItServes)
{
    ReadingHarness h;
    auto& s = h.s();
    silentRead(h);
    bool completed = false;
    // Registers a load that waits for the buffer of the running read. When the read fails, this
    // wait has to be dropped without its completion being called, otherwise the load would look
    // successful.
    partsOf(s).library.presetLoads().awaitBuffer({0, 3, "", ""}, [&] { completed = true; });
    h.fromDevice(failureMessage());
    h.advance(0);
    EXPECT_FALSE(partsOf(s).reading.reads().token());
    EXPECT_FALSE(s.isReadingCurrentBuffer());
    EXPECT_FALSE(partsOf(s).library.presetLoads().awaitsBuffer());
    EXPECT_FALSE(completed);
    EXPECT_EQ(s.readStatus(), "VOR 91 returned Failure for the Current Edit Buffer request.");
    EXPECT_EQ(s.errorText(), "VOR 91 returned a Failure response. Check SysEx enable, Device ID, and algorithm "
                             "availability.");
    EXPECT_EQ(newestLog(s), "PCM Failure response");

    // A Library preset load's own request.
    h.device.dropNextReplies(10);
    partsOf(s).library.presetLoads().load({0, 3, "Factory", "Hall"}, {});
    const auto load = partsOf(s).library.presetLoads().token();
    ASSERT_TRUE(load);
    // Waits until the load's own request is out, for at most 3 s. A Failure before that point
    // would find no request of this load to answer.
    for (int step = 0; step < 300 && partsOf(s).library.presetLoads().sentToken() != load; ++step)
        h.advance(0.01);
    ASSERT_TRUE(partsOf(s).library.presetLoads().awaitsBuffer());
    h.fromDevice(failureMessage());
    h.advance(0);
    // The token and the wait for the buffer must both be gone, since either one left behind would
    // keep the load alive. The error names the preset and not the Current Edit Buffer, because the
    // request belonged to a load.
    EXPECT_FALSE(partsOf(s).library.presetLoads().token());
    EXPECT_FALSE(partsOf(s).library.presetLoads().awaitsBuffer());
    EXPECT_EQ(s.errorText(), "VOR 91 could not load that preset. It may require an unavailable algorithm card.");
}

// ---- Metadata replies

PCMParameterSpecification specification(uint8_t type, uint8_t offset)
{
    // Fills in just enough for a valid reply: the header of device 0, the key made of type and
    // offset, and an upper limit of 99. The other fields keep their defaults.
    PCMParameterSpecification spec;
    spec.header = header(pcm91, 0, 0x16);
    spec.type = PCMParameterType(type);
    spec.offset = offset;
    spec.maximumValue = 99;
    return spec;
}

// An effect on the selected route with a metadata pass over type 1, offsets 5 and 6, waiting for
// the first; the test answers for the device.
void startSpecificationPass(ReadingHarness& h)
{
    auto& s = h.s();
    // The count is so high that the device stays silent for the rest of the test. Its own answers
    // would otherwise resolve the keys before the test does.
    h.device.dropNextReplies(1 << 30);
    s.setEffect(effectNamed("Metadata", 1));
    h.advance(1); // the reply quarantine that follows a new algorithm is over
    // Token, expected algorithm and route together form the context a reply is checked against.
    // They must be in place before begin, which gets the same token and asks for its keys one
    // after the other.
    DiscoveryOf(s).setToken(s.makeToken());
    DiscoveryOf(s).setExpectedAlgorithm(1);
    DiscoveryOf(s).setRoute(selectedRoute(s, pcm91, 0));
    partsOf(s).metadata.specifications().begin(*DiscoveryOf(s).token(), {{1, 5}, {1, 6}});
}

TEST(MetadataReplies, ParameterSpecificationsOfThePassOrLate)
{
    ReadingHarness h;
    auto& s = h.s();
    startSpecificationPass(h);

    // 1:6 belongs to the pass but its turn has not come, since 1:5 is being asked for. Being on
    // the list is not enough for a reply to be taken.
    partsOf(s).link.messageDispatch().dispatch(specification(1, 6), 40, {});
    EXPECT_EQ(newestLog(s), "Ignored Parameter Specification 0x16 outside its algorithm/device/route request context");

    // This time the key is the awaited one, and it is the quarantine that refuses it. The refused
    // reply must not resolve the key either, as the same message is accepted once the quarantine
    // has been lifted.
    partsOf(s).metadata.quarantine().ignoreRepliesUntil(h.queue.now() + 1);
    partsOf(s).link.messageDispatch().dispatch(specification(1, 5), 40, {});
    EXPECT_EQ(newestLog(s), "Ignored stale parameter specification after context Undo/Redo");
    EXPECT_FALSE(partsOf(s).metadata.catalog().specifications().count({1, 5}));

    partsOf(s).metadata.quarantine().ignoreRepliesUntil(distantPast);
    partsOf(s).link.messageDispatch().dispatch(specification(1, 5), 40, {});
    const auto& reads = partsOf(s).metadata.specifications();
    EXPECT_TRUE(partsOf(s).metadata.catalog().specifications().count({1, 5}));
    EXPECT_TRUE(reads.resolvedKeys().count({1, 5}));
    EXPECT_FALSE(reads.awaits({1, 5}, 0));

    // After its time-out a key may still be answered while its late context holds.
    h.advance(0.05);
    ASSERT_TRUE(reads.awaits({1, 6}, 0));
    // Long enough for the request for 1:6 to time out and be listed as failed. The reply that
    // follows is no longer awaited but still fits the algorithm, device and route.
    h.advance(0.4);
    ASSERT_TRUE(reads.failures().count({1, 6}));
    partsOf(s).link.messageDispatch().dispatch(specification(1, 6), 40, {});
    EXPECT_EQ(newestLog(s), "Accepted late Parameter Specification 0x16 for 1:6");
    EXPECT_EQ(s.metadataStatus(), "Accepted a late Parameter Specification 0x16 · live range updated");
    EXPECT_TRUE(partsOf(s).metadata.catalog().specifications().count({1, 6}));
    // The late acceptance works once. The same message again is outside the request context,
    // because the first copy has settled the key.
    partsOf(s).link.messageDispatch().dispatch(specification(1, 6), 40, {});
    EXPECT_EQ(newestLog(s), "Ignored Parameter Specification 0x16 outside its algorithm/device/route request context");
}

TEST(MetadataReplies, ParameterDisplaysAreTakenOnlyForTheValueAskedFor)
{
    ReadingHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Displays", 1)); // Type 1 offset n holds the value n
    h.advance(1);                            // the reply quarantine that follows a new algorithm is over
    const auto display = [&](uint8_t offset, const std::string& text) {
        partsOf(s).link.messageDispatch().dispatch(
            PCMParameterDisplay{header(pcm91, 0, 0x17), PCMParameterType::patchable, offset, text}, 30, {});
    };
    display(3, "3 dB");
    EXPECT_EQ(newestLog(s), "Ignored unsolicited Parameter Display 0x17 without a value-correlated request");

    // A display text does not say which value it describes, so the expected value is registered
    // beforehand: here raw value 3 for key 1:3 of algorithm 1. Without such an entry the same text
    // was refused above.
    ASSERT_TRUE(DisplayTextsOf(s).memory().expectLabel({1, {1, 3}, false, 3, 0}));
    display(3, "3 dB");
    EXPECT_EQ(newestLog(s), "Parameter Display 0x17 key=1:3 raw=3 stored=true text=\"3 dB\"");
    EXPECT_EQ(DisplayTextsOf(s).shown().at({1, 3}), "3 dB");
    EXPECT_TRUE(partsOf(s).metadata.displays().isDraining({1, 3}));

    // A label for a value the parameter no longer holds is remembered but not shown.
    ASSERT_TRUE(DisplayTextsOf(s).memory().expectLabel({1, {1, 4}, false, 9, 0}));
    display(4, "9 ms");
    EXPECT_EQ(newestLog(s), "Parameter Display 0x17 key=1:4 raw=9 stored=true text=\"9 ms\"");
    EXPECT_FALSE(DisplayTextsOf(s).shown().count({1, 4}));
}

TEST(MetadataReplies, SoftRowCataloguesAndAssignments)
{
    ReadingHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Rows", 2));
    h.advance(1); // past the late-assignment window that a new algorithm opens
    const auto catalogue = [&](uint8_t algorithm, std::vector<PCMSoftRowDescriptor> descriptors) {
        partsOf(s).link.messageDispatch().dispatch(
            PCMSoftRowDisplay{header(pcm91, 0, 0x24), algorithm, std::move(descriptors), {}}, 100, {});
    };
    // The edited algorithm is 2, so a catalogue naming 3 is refused outright. 127 stands for the
    // current algorithm and says nothing about which one that was, so it needs an open request to
    // vouch for it.
    catalogue(3, {{0, 1, "Size"}});
    EXPECT_EQ(newestLog(s), "Ignored Soft Row catalog for algorithm 3");
    catalogue(127, {{0, 1, "Size"}});
    EXPECT_EQ(newestLog(s), "Ignored delayed current-algorithm Soft Row catalog outside its algorithm/device/route "
                            "request context");
    // Named after the edited algorithm, it needs no request to be taken; a later cell name wins.
    catalogue(2, {{0, 1, "Size"}, {0, 1, "Room"}, {1, 0, "Decay"}});
    EXPECT_EQ(newestLog(s), "Loaded 3 Soft Row matrix descriptors");
    // The key is the first number times 16 plus the second: {0, 1} gives 1 and {1, 0} gives 16.
    // Three descriptors are counted in the log but only two remain, since Room replaces Size in
    // the same cell.
    EXPECT_EQ(s.softRowPresentation().descriptors.get(), (std::map<uint8_t, std::string>{{1, "Room"}, {16, "Decay"}}));
    EXPECT_EQ(s.softRowCatalogState(), SoftRowCatalogState::available());

    // The current algorithm's catalogue arriving after its request ended while the pass still runs.
    h.device.dropNextReplies(1 << 30);
    DiscoveryOf(s).setToken(s.makeToken());
    DiscoveryOf(s).setRoute(selectedRoute(s, pcm91, 0));
    partsOf(s).metadata.softRowDisplays().beginPreflight(*DiscoveryOf(s).token());
    h.advance(0.05);
    ASSERT_TRUE(partsOf(s).metadata.softRowDisplays().isRequesting());
    // Ends the request as a timeout would, while the discovery token and the route stay set. That
    // surviving context is what lets the following 127 catalogue be accepted although no request
    // is open.
    partsOf(s).metadata.softRowDisplays().end();
    catalogue(127, {{0, 2, "Width"}});
    EXPECT_EQ(s.metadataStatus(), "Soft Row catalogue arrived late · continuing PCM metadata discovery");
    EXPECT_TRUE(logContains(s, "Accepted a late Soft Row Display 0x24 reply after its response timeout"));
}

// ---- Library replies

PCMSystemConfiguration configuration(PCMProductID product, std::vector<PCMSystemConfiguration::Bank> banks)
{
    // The arguments vary only the product and the bank list; the device ID is 0 and the other
    // values are the same in every test.
    return {header(product, 0, 0x00), 1, 10, std::move(banks), {1, 2}};
}

TEST(LibraryReplies, SystemConfigurationOfTheRunningLibraryRead)
{
    ReadingHarness h;
    auto& s = h.s();
    auto& l = partsOf(s).library.scans();
    // With no Library read running, the configuration is logged and nothing more is expected of
    // it.
    partsOf(s).link.messageDispatch().dispatch(configuration(pcm90, {}), 175, {});
    EXPECT_EQ(newestLog(s), "Received system configuration");

    partsOf(s).library.scans().read(false);
    // The read is active, but the empty correlation says the message came in before it. The
    // arrival counts here and not the moment of dispatch.
    partsOf(s).link.messageDispatch().dispatch(configuration(pcm90, {}), 175, {});
    EXPECT_EQ(newestLog(s), "Ignored a System Configuration which arrived before the active Library read");
    h.advance(0.1); // the request is out
    // Takes the correlation as it stands now that the request is out. The Failure serves only as
    // sample bytes; the result is then reused for the configurations below.
    const auto arrival = partsOf(s).link.arrivalCorrelation().at(failureMessage());
    partsOf(s).link.messageDispatch().dispatch(configuration(pcm91, {}), 175, arrival);
    EXPECT_EQ(newestLog(s), "Ignored System Configuration from another product/Device ID");

    partsOf(s).link.messageDispatch().dispatch(configuration(pcm90, {{5, 60, false}, {0, 40, true}}), 175, arrival);
    auto expected = PCMLibraryBank::all();
    expected[0].programCount = 40;
    // The device reports 60 programs for this bank, and the list is expected to hold 50, so the
    // count is limited. Bank 0 reports 40, which is below the limit and is taken as it is.
    expected[9] = {9, 50, false}; // the PCM 90's bank 5 is R0
    EXPECT_EQ(l.bankList(), expected);
}

TEST(LibraryReplies, EffectInformationUpdatesTheLibrary)
{
    ReadingHarness h;
    auto& s = h.s();
    auto& l = partsOf(s).library.scans();
    // The correlation defaults to an empty one, which stands for a message that arrived outside
    // any request. The scan steps pass a real one instead.
    const auto info = [&](PCMProductID product, uint8_t bank, uint8_t program, const std::string& name,
                          const ReceivedSysExCorrelation& c = {}) {
        partsOf(s).link.messageDispatch().dispatch(
            PCMEffectInformation{header(product, 0, 0x1A), bank, program, "Chamber", name}, 36, c);
    };
    // Puts an effect with another name in the cache for R0 0.3. The first reply contradicts that
    // name, so the cached effect has to go even though the scan ignores the reply itself.
    partsOf(s).library.bankCache().putDumpedEffect("9:3", effectNamed("Old Name  "));
    h.device.dropNextReplies(1000); // the walk's own requests stay unanswered
    partsOf(s).library.scans().read(false);
    info(pcm91, 9, 3, "New Name");
    EXPECT_EQ(newestLog(s), "Ignored Effect Information outside the active Library request set");
    // the cached register effect the device contradicts goes anyway
    EXPECT_FALSE(partsOf(s).library.bankCache().bankDumpEffects().count("9:3"));

    h.advance(1.6); // the walk has asked for R0 0.0
    const auto arrival = partsOf(s).link.arrivalCorrelation().at(failureMessage());
    // Bank 5 on a pcm90 is R0, so this names the very slot the walk asked for. It is still
    // refused, because the walk's request went to the pcm91.
    info(pcm90, 5, 0, "From PCM 90", arrival);
    EXPECT_EQ(newestLog(s), "Ignored Effect Information outside the active Library request set");
    info(pcm91, 9, 0, "Scanned", arrival);
    EXPECT_EQ(l.statusLine(), "550 slots shown · 1 confirmed from VOR 91");
    const auto entry = [&](uint8_t bank, uint8_t program) {
        const auto& presets = l.presetList();
        // The lookup yields an optional index that is dereferenced unchecked, so the helper may be
        // used only for slots that are in the list.
        return presets[*presetNameInList(presets, bank, program)];
    };
    EXPECT_EQ(entry(9, 0), (PCMLibraryPreset{9, 0, "Scanned", "Chamber"}));

    partsOf(s).library.scans().cancel();
    info(pcm90, 5, 2, "Register"); // outside a scan any reply updates its slot: R0 on a PCM 90
    EXPECT_EQ(entry(9, 2).name, "Register");
    // The name is updated, but the number of confirmed slots stays at 1: only the reply taken
    // during the scan has counted.
    EXPECT_EQ(l.statusLine(), "550 slots · 1 confirmed from VOR 91");

    std::optional<PCMLibraryPreset> probed;
    auto& probes = partsOf(s).library.nameProbes();
    // The probe starts with a placeholder name and keeps a callback for slot 10:4. The next
    // matching reply must call it with the real name and close the probe, even though that reply
    // carries no correlation.
    ASSERT_TRUE(
        probes.probe({10, 4, "Register slot", "User register"}, [&](const PCMLibraryPreset& p) { probed = p; }));
    info(pcm91, 10, 4, "Probed");
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->name, "Probed");
    EXPECT_FALSE(probes.awaits("10:4"));
}

} // namespace
} // namespace ostrel
