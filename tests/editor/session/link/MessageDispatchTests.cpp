/*
 * Feeds already parsed PCM messages to a dispatcher wired to fakes, then compares the recorded
 * editor calls and log lines with exact expected text. Each message travels with a correlation,
 * the state noted when its bytes arrived, and the dispatcher weighs that against the present state
 * held by the fakes and the ingress. Tables build a fresh fixture for each row, so calls and log
 * lines cannot leak from one row into the next. Time moves when a test advances the fake context,
 * which lets the echo window be checked at its very edge.
 */
#include "editor/session/link/MessageDispatch.h"

#include "../FakeSessionContext.h"
#include "FakeLinkHost.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/link/SysExIngress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

using Calls = std::vector<std::string>;

PCMSysExHeader header(uint8_t messageID, uint8_t deviceID = 0)
{
    return {PCMProductID::pcm91, deviceID, messageID};
}

// The members are built in the order they are declared, and `ingress`, `dispatch` and `token` are
// made from the ones above them, so reordering them would hand out objects that do not exist yet.
struct Dispatch {
    FakeSessionContext context;
    FakeLinkHost ingressEditor;
    SysExIngress ingress{context, ingressEditor, ingressEditor};
    // A second host, apart from the one the ingress was given, so that `calls` holds what the
    // dispatcher asked for and nothing the ingress asked of its own host.
    FakeLinkHost editor;
    MessageDispatch dispatch{context, editor, editor, ingress};
    UUID token = context.makeToken();

    // The fake has to know the planted token to mark a call with "+token". A message dispatched
    // with an empty correlation gives the same call text without that mark, as the single dump 0:4
    // does further down.
    Dispatch() { editor.token = token; }

    // Every token the request state can carry is the planted one.
    ReceivedSysExCorrelation arrival() const
    {
        ReceivedSysExCorrelation c;
        c.activeReadTokenAtArrival = c.libraryTokenAtArrival = c.libraryLoadTokenAtArrival =
            c.registerBankRequestTokenAtArrival = token;
        return c;
    }
};

TEST(MessageDispatch, EachKindGoesToTheConcernThatAskedWithTheTokenItArrivedUnder)
{
    struct Case {
        PCM91Message message;
        Calls calls;
        std::string log; // "" when the message leaves no line
    };
    // The 40 passed as the message size comes back in the single dump's call and in both "Received
    // 40-byte" lines. A list of bank dumps is unpacked into one call for each bank, in order.
    const Case cases[] = {
        {PCMSystemConfiguration{header(0x07)}, {"configuration +token"}, ""},
        {PCMEffectInformation{header(0x1A), 0, 3}, {"information +token"}, ""},
        {PCMEffectBankDump{header(0x03), 2}, {"bank 2 +token"}, ""},
        {PCMEffectBankDumps{PCMEffectBankDump{header(0x03), 0}, PCMEffectBankDump{header(0x03), 1}},
         {"bank 0 +token", "bank 1 +token"},
         ""},
        {PCMSingleEffectDump{header(0x02), 127, 127}, {"single 127:127 40 bytes +token"}, ""},
        {PCMParameterSpecification{header(0x16)}, {"metadata 0x16"}, ""},
        {PCMParameterDisplay{header(0x17)}, {"metadata 0x17"}, ""},
        {PCMCustomControlName{header(0x1C)}, {"metadata 0x1C"}, ""},
        {PCMSoftRowAssignment{header(0x12)}, {"metadata 0x12"}, ""},
        {PCMSoftRowDisplay{header(0x24)}, {"metadata 0x24"}, ""},
        {PCMFailure{header(0x7C, 3)}, {"failure from 3 +token"}, ""},
        {PCMDataRequest{header(0x7F)}, {}, "Received 40-byte PCM message"},
        {PCMSaveCurrentEditBuffer{header(0x04)}, {}, "Received 40-byte PCM message"},
        {PCMUnknownMessage{header(0x5A)}, {}, "Received unsupported message 5A"},
    };
    for (const auto& c : cases) {
        // Rows without a call are named by their log line instead, since `front()` on an empty
        // vector is undefined.
        SCOPED_TRACE(c.calls.empty() ? c.log : c.calls.front());
        Dispatch t;
        t.dispatch.dispatch(c.message, 40, t.arrival());
        EXPECT_EQ(t.editor.calls, c.calls);
        // An empty `log` has to become an empty list. Wrapping it as it stands would expect one
        // blank line.
        EXPECT_EQ(t.context.logLines, c.log.empty() ? Calls{} : Calls{c.log});
    }
}

TEST(MessageDispatch, OfflineTakesNothingAndAnExpiredReadsTailEndsTheQuarantine)
{
    Dispatch offline;
    offline.editor.offline = true;
    // The quarantine is set before the message so the test can tell that an offline dispatch
    // returns without touching it. Online, a message that is not the buffer would have ended it.
    offline.ingress.quarantineExpiredRead();
    offline.dispatch.dispatch(PCMFailure{header(0x7C)}, 6, offline.arrival());
    EXPECT_TRUE(offline.editor.calls.empty());
    EXPECT_TRUE(offline.ingress.quarantinesExpiredRead()) << "the tail is still to come";

    // The completed buffer is the tail: thrown away, and a read then current starts over.
    for (const bool readAtArrival : {true, false}) {
        Dispatch t;
        t.ingress.quarantineExpiredRead();
        auto arrival = t.arrival();
        // With no read active at arrival there is nobody to tell about the stale buffer, so the
        // "stale buffer" call disappears while the log line and the end of the quarantine stay the
        // same.
        if (!readAtArrival)
            arrival.activeReadTokenAtArrival.reset();
        // Address 127:127 marks the Current Edit Buffer, so this dump counts as the awaited tail
        // and is thrown away. The dump at 0:4 below is an ordinary one and reaches the editor.
        t.dispatch.dispatch(PCMSingleEffectDump{header(0x02), 127, 127}, 2345, arrival);
        EXPECT_EQ(t.editor.calls, readAtArrival ? Calls{"stale buffer"} : Calls{});
        EXPECT_EQ(t.context.logLines,
                  Calls{"Discarded the completed Current Edit Buffer tail from an expired pre-read ingress lane"});
        EXPECT_FALSE(t.ingress.quarantinesExpiredRead());
    }

    // Any other message ends the quarantine and goes on as usual.
    Dispatch other;
    other.ingress.quarantineExpiredRead();
    other.dispatch.dispatch(PCMSingleEffectDump{header(0x02), 0, 4}, 2345, {});
    EXPECT_EQ(other.editor.calls, Calls{"single 0:4 2345 bytes"});
    EXPECT_EQ(other.context.logLines,
              Calls{"A complete non-CEB SysEx cleared the expired pre-read ingress quarantine"});
    EXPECT_FALSE(other.ingress.quarantinesExpiredRead());
}

TEST(MessageDispatch, AMessageFromTheSelectedRouteAndDeviceProvesItsProduct)
{
    struct Case {
        const char* what;
        std::optional<std::string> routeAtArrival;
        int deviceIDAtArrival;
        bool alreadyProven;
        bool proves;
        bool logsTheProof;
    };
    // The selected route is "in|out" and the current Device ID is 0. Both must equal what was
    // noted at arrival, and each failing row changes just one of them.
    const Case cases[] = {
        {"first proof", "in|out", 0, false, true, true},
        {"proven before", "in|out", 0, true, true, false},
        {"route changed since", "other|out", 0, false, false, false},
        {"no route at arrival", std::nullopt, 0, false, false, false},
        {"Device ID changed since", "in|out", 5, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch t;
        // A product proven earlier is still recorded again, but the confirmation line is written
        // only when the proof is new.
        t.editor.vor91 = c.alreadyProven;
        ReceivedSysExCorrelation arrival;
        arrival.productProofHeaderAtArrival = PCMSysExHeader{PCMProductID::pcm91, 0, 0x1A};
        arrival.productProofRouteAtArrival = c.routeAtArrival;
        arrival.productProofDeviceIDAtArrival = c.deviceIDAtArrival;
        // The message itself is of an unsupported kind, which shows that the proof comes from the
        // header noted at arrival. It also leaves its own log line, so the check below looks for
        // one line and does not compare the whole log.
        t.dispatch.dispatch(PCMUnknownMessage{header(0x1A)}, 9, arrival);
        EXPECT_EQ(t.editor.proofs.size(), c.proves ? 1u : 0u);
        EXPECT_EQ(t.editor.calls, c.proves ? Calls{"proof arrived"} : Calls{});
        EXPECT_EQ(t.context.logged("Confirmed PCM91 route identity from received 0x1A (Device ID 0)"), c.logsTheProof);
    }
    // A product that does not prove the VOR 91 is recorded without the line.
    Dispatch t;
    t.editor.proofMakesProven = false;
    ReceivedSysExCorrelation arrival;
    arrival.productProofHeaderAtArrival = PCMSysExHeader{PCMProductID::pcm90, 0, 0x1A};
    arrival.productProofRouteAtArrival = "in|out";
    t.dispatch.dispatch(PCMUnknownMessage{header(0x1A)}, 9, arrival);
    EXPECT_EQ(t.editor.proofs, std::vector<PCMProductID>{PCMProductID::pcm90});
    EXPECT_EQ(t.context.logLines, Calls{"Received unsupported message 1A"});
}

TEST(MessageDispatch, TheDevicesOwnChangesAreFollowedOnlyOutsideTheEchoWindow)
{
    const PCMParameterValueMessage value{header(0x01), PCMParameterType::patchable, 6, PCMParameterValue{false, 7, 0}};
    const PCMCustomControlValue adjust{header(0x23), PCMCustomControl::adjustID, 9};
    // The control number counts from 0 in the message and in the editor call, but from 1 in the
    // log: control 2 is logged as "Custom 3".
    const PCMCustomControlValue custom{header(0x23), 2, 40};

    Dispatch ignoring;
    // When the device is not followed, its changes are dropped without a log line. Inside the echo
    // window they are dropped too, but each leaves an "Ignored stale" line.
    ignoring.editor.follows = false;
    for (const PCM91Message& m : {PCM91Message{value}, PCM91Message{adjust}})
        ignoring.dispatch.dispatch(m, 14, {});
    EXPECT_TRUE(ignoring.editor.calls.empty());
    EXPECT_TRUE(ignoring.context.logLines.empty());

    Dispatch t;
    t.ingress.ignoreHardwareFeedbackUntil(t.context.now() + 1.0);
    t.dispatch.dispatch(value, 14, {});
    t.dispatch.dispatch(custom, 8, {});
    EXPECT_TRUE(t.editor.calls.empty());
    EXPECT_EQ(t.context.logLines, (Calls{"Ignored stale Follow PCM parameter during preset load",
                                         "Ignored stale Follow PCM control during preset load"}));

    t.context.logLines.clear();
    // This lands exactly on the end of the window, so the window excludes its last instant: at now
    // + 1.0 the changes are followed again.
    t.context.advance(1.0);
    t.dispatch.dispatch(value, 14, {});
    t.dispatch.dispatch(adjust, 8, {});
    t.dispatch.dispatch(custom, 8, {});
    EXPECT_EQ(t.editor.calls,
              (Calls{"value 6", fmt::format("control {} = 9", PCMCustomControl::adjustID), "control 2 = 40"}));
    ASSERT_EQ(t.context.logLines.size(), 3u);
    // Only the start of the line is compared, which leaves the wording of the value itself free to
    // change.
    EXPECT_EQ(t.context.logLines[0].rfind("Follow PCM · parameter 1:6 = ", 0), 0u) << t.context.logLines[0];
    EXPECT_EQ(t.context.logLines[1], "Follow PCM · ADJUST = 9");
    EXPECT_EQ(t.context.logLines[2], "Follow PCM · Custom 3 = 40");

    // A patch the device confirms is taken whether or not the device is followed.
    PCMPatchAssignment patch{header(0x0B), 1, 0, 12, 2};
    // Three points are stored, but the last number in the initializer above is 2 and the expected
    // line lists only the first two, 0:10 and 127:500. Patch index 1 is logged as "Patch 2".
    patch.points = {{0, 10}, {127, 500}, {64, 1}};
    ignoring.dispatch.dispatch(patch, 60, {});
    EXPECT_EQ(ignoring.editor.calls, Calls{"patch 1"});
    EXPECT_EQ(ignoring.context.logLines, Calls{"PCM confirmed Patch 2 destination offset 12 · points 0:10 127:500"});
}

TEST(MessageDispatch, AProgramChangeIsFollowedFromTheDeviceTheEditorFollows)
{
    struct Case {
        int configured;
        uint8_t from;
        std::string call; // "" when ignored
    };
    // ID 127 stands for every device, on either side. A configured 127 follows any sender and
    // reports the sender's ID, 5 in the third row. A sender of 127 is reported under the
    // configured ID, 0 in the second row.
    const Case cases[] = {
        {0, 0, "program 1:4 on 0"},
        {0, 127, "program 1:4 on 0"},
        {127, 5, "program 1:4 on 5"},
        {127, 127, "program 1:4 on 127"},
        {0, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Dispatch t;
        t.context.device = c.configured;
        t.dispatch.dispatch(PCMProgramChange{header(0x15, c.from), 1, 4}, 8, {});
        EXPECT_EQ(t.editor.calls, c.call.empty() ? Calls{} : Calls{c.call});
        // A followed change also leaves its bank with the ingress as the incoming bank select. An
        // ignored one must leave that empty.
        EXPECT_EQ(t.ingress.incomingBankSelect(), c.call.empty() ? std::nullopt : std::optional<uint8_t>(1));
        // The expected text names Device ID 5 and 0 outright, which fits the single ignored row.
        // Another ignored row with other IDs would need its own text.
        EXPECT_EQ(t.context.logLines, c.call.empty() ? Calls{"Ignored Program Change 0x15 from Device ID 5; editor "
                                                             "follows 0"}
                                                     : Calls{});
    }
}

} // namespace
} // namespace ostrel
