/*
 * Checks which request a SysEx message that could not be parsed belongs to, and what the rejection
 * does to that request. The fixture puts RejectedReplies on top of the reading lanes, the
 * quiet-read owners, the preset loads and the action reads, with separate fake Editors so that a
 * call shows which class made it. A test first arms a read or a Library load, which also fills in
 * the arrival record, then hands bytes and a parse error to arrived(), and then looks at calls,
 * errors, log lines and what is left of the read. Bytes alone do not decide the match: the tokens
 * and the route noted at arrival count too.
 */
#include "editor/session/reading/RejectedReplies.h"

#include "FakeReadingHost.h"
#include "ReplyIntakeSetup.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "protocol/PCMProtocolError.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using Calls = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

constexpr auto pcm91 = PCMProductID::pcm91;

// The first bytes of a Lexicon message `id` from a VOR 91 at `deviceID`, then `rest`.
Bytes message(uint8_t id, Bytes rest = {}, uint8_t deviceID = 0)
{
    // The header goes in front of `rest` and the end byte behind it: message(0x02, {1, 5, 0x00})
    // becomes F0 06, the product, 00, 02, 01 05 00, F7, nine bytes in all.
    rest.insert(rest.begin(), {0xF0, 0x06, rawValue(pcm91), deviceID, id});
    rest.push_back(0xF7);
    return rest;
}
// Bank and program 127/127 mark the Current Edit Buffer instead of a stored preset.
const Bytes editBuffer = message(0x02, {0x7F, 0x7F, 0x00});
// Bank 1, program 5 is the location of `hall`, the preset awaitedLoad() waits for.
const Bytes hallDump = message(0x02, {1, 5, 0x00});

// Members are built in the order they are declared, so `rejected` has to stay below the owners,
// loads and action reads it is given.
struct Fixture : ReplyIntakeSetup {
    FakeReadingHost loadsEditor{context};
    DevicePresetLoads loads{context, loadsEditor, loadsEditor, lanes};
    FakeReadingHost ownersEditor{context};
    QuietReadOwners owners{context, ownersEditor, ownersEditor, lanes};
    FakeReadingHost actionEditor{context};
    ActionStateReads actionReads{context, actionEditor, lanes};
    FakeReadingHost editor{context};
    RejectedReplies rejected{context, editor, editor, {reads, generations, ingress, owners, loads, actionReads}};

    // The fake's framing text ends the ingress log line, which shows that the line asks the Editor
    // for it.
    Fixture() { editor.framing = "framing=test"; }

    // Sets both halves of a waiting load: awaitedLoad() notes its token in `arrival`, and the
    // Editor gets the load carrying the same token.
    void loadAwaited() { editor.load = awaitedLoad(); }
    // Hands over `arrival` as it stands at the call, so a case has to change it beforehand.
    void arrived(const Bytes& bytes, const std::exception& error = std::runtime_error("bad checksum"))
    {
        rejected.arrived(error, bytes, arrival);
    }
};

// Every row runs in a fresh fixture and ends with one outcome for the message: it fails its
// request, is passed on as a bank dump, or is ignored with a reason.
TEST(RejectedReplies, ABrokenMessageGoesToTheOneRequestItCanAnswer)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        Bytes bytes;
        // Empty when a row expects no line of its own besides the ingress line.
        std::string line;
        Calls calls;
        Calls errors;
        // Whether a read that was active before the message is gone after it.
        bool readEnds;
    };
    const Case cases[] = {
        {"the Library load's dump", [](Fixture& f) { f.loadAwaited(); }, hallDump,
         "Rejected requested Single Effect Dump: bad checksum", Calls{"close library load"}, Calls{"bad checksum"},
         false},
        {"a dump that came before the load's request",
         [](Fixture& f) {
             // The load still waits and the bytes still name 1/5, but without a token at arrival
             // the dump counts as older than the request.
             f.loadAwaited();
             f.arrival.libraryLoadTokenAtArrival.reset();
         },
         hallDump,
         "Ignored a malformed Single Effect Dump outside the active Library request",
         {},
         {},
         false},
        {"the load's dump from another Device ID",
         [](Fixture& f) { f.loadAwaited(); },
         message(0x02, {1, 5, 0x00}, 3),
         "Ignored malformed Library Single Effect Dump from another Device ID",
         {},
         {},
         false},
        {"a dump of another program while the load waits",
         [](Fixture& f) { f.loadAwaited(); },
         message(0x02, {1, 6, 0x00}),
         "Ignored malformed Single Effect Dump for another bank/program",
         {},
         {},
         false},
        {"a register bank dump", [](Fixture&) {}, message(0x01), "", Calls{"bank dump: bad checksum"}, {}, false},
        {"nothing asked for it",
         [](Fixture&) {},
         editBuffer,
         "Ignored unowned malformed SysEx: bad checksum",
         {},
         {},
         false},
        {"the read's Current Edit Buffer", [](Fixture& f) { f.readAnswered(); }, editBuffer,
         "Rejected SysEx: bad checksum",
         Calls{"creative: PCM parser rejected the requested Current Edit Buffer: bad checksum"}, Calls{"bad checksum"},
         true},
        {"a stored program while the read waits for the buffer",
         [](Fixture& f) { f.readAnswered(); },
         hallDump,
         "Ignored a rejected SysEx message which arrived outside the active Current Edit Buffer request",
         {},
         {},
         false},
        {"the buffer after the endpoints changed",
         [](Fixture& f) {
             // The arrival route was noted on the old endpoints; once the Editor's source is
             // another one, the matching token no longer suffices.
             f.readAnswered();
             f.editor.endpoints.sourceID = "other";
         },
         editBuffer,
         "Ignored a rejected SysEx message which arrived outside the active Current Edit Buffer request",
         {},
         {},
         false},
        {"the buffer taken over by a Creative recovery",
         [](Fixture& f) {
             // The recovery is asked with the same text as in the plain read, but by accepting it
             // keeps the error from being reported and the read from ending here.
             f.readAnswered();
             f.editor.creativeTakesOver = true;
         },
         editBuffer,
         "Rejected Creative Random Current Edit Buffer and started exact pre-state recovery: bad checksum",
         Calls{"creative: PCM parser rejected the requested Current Edit Buffer: bad checksum"},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        // Sampled before the message, because a row without a read has no token afterwards either
        // and must not count as an ended read.
        const bool reading = f.reads.token().has_value();
        // Started in rows without a read too, so that an ignored message can be seen to leave the
        // generation alone.
        f.generations.readStarted(7);
        f.arrived(c.bytes);
        // The ingress line is expected for ignored messages as well, with their size and edge
        // bytes.
        EXPECT_TRUE(f.context.logged("Rejected SysEx ingress · bytes=" + std::to_string(c.bytes.size()) + ", " +
                                     SysExIngress::edgesText(c.bytes) + "; framing=test"));
        if (!c.line.empty()) {
            EXPECT_TRUE(f.context.logged(c.line));
        }
        EXPECT_EQ(f.editor.calls, c.calls);
        EXPECT_EQ(f.context.errors, c.errors);
        EXPECT_EQ(reading && !f.reads.token(), c.readEnds);
        EXPECT_EQ(f.generations.read().has_value(), !c.readEnds) << "the read's load generation ends with it";
    }
}

// The start-up actions are asked first. When they accept the failure, they retire the read
// themselves, and the error is neither reported nor offered to a Creative recovery.
TEST(RejectedReplies, TheStartupActionsTakeTheBrokenBufferOverBeforeACreativeRecovery)
{
    Fixture f;
    const UUID token = f.readAnswered();
    f.generations.readStarted(7);
    // The actions only count as dependent on this read because they wait on its very token.
    f.actionEditor.creativeStartWaitsOn = token;
    f.actionEditor.creativeTakesFailure = true;
    f.arrived(editBuffer);
    EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(), f.queue.now() + f.reads.drainInterval())
        << "the retired read's late replies are kept out";
    EXPECT_TRUE(f.context.logged("Rejected startup-dependent Current Edit Buffer: bad checksum"));
    EXPECT_EQ(
        f.actionEditor.calls,
        (Calls{"creative start: PCM parser rejected the requested Current Edit Buffer: bad checksum"}));
    EXPECT_TRUE(f.editor.calls.empty()) << "no Creative recovery is asked";
    EXPECT_TRUE(f.context.errors.empty());
    EXPECT_FALSE(f.reads.token()) << "the start-up actions end the read";
    EXPECT_TRUE(f.quiescence.retiredReadMayAnswer());
    // Differs from the plain rejection above, where the generation ends together with the read.
    EXPECT_EQ(f.generations.read(), 7u) << "its load generation stays for the action that took it";
}

// The bytes would match the active read, yet the metadata request takes them first: the read stays
// armed and nobody is told of a failure.
TEST(RejectedReplies, AMetadataRequestTakesABrokenReplyBeforeTheRead)
{
    Fixture f;
    f.readAnswered();
    f.editor.metadataTakes = true;
    f.arrived(editBuffer);
    EXPECT_TRUE(f.reads.token());
    EXPECT_TRUE(f.editor.calls.empty());
    EXPECT_TRUE(f.context.errors.empty());
}

TEST(RejectedReplies, AShortDumpLeavesTheReadToRetryAndTheTailOfAnExpiredReadIsOnlyDiscarded)
{
    Fixture shortDump;
    shortDump.readAnswered();
    // The error, not the bytes, makes this a short dump: 2339 data bytes expected and 1200
    // received, which the texts show as 1200/2339.
    shortDump.arrived(editBuffer, PCMProtocolError::invalidLength(2339, 1200));
    EXPECT_EQ(shortDump.context.statuses.back(),
              "Incomplete Single Effect Dump (1200/2339 data bytes) · retrying safely…");
    EXPECT_TRUE(shortDump.context.logged("Ignored incomplete Single Effect Dump: 1200/2339 data bytes"));
    EXPECT_TRUE(shortDump.reads.token()) << "the read keeps its attempts";
    EXPECT_TRUE(shortDump.editor.calls.empty());

    Fixture tail;
    tail.ingress.quarantineExpiredRead();
    // A token is noted at arrival although no read is armed, as for the tail of a read that has
    // already expired.
    tail.arrival.activeReadTokenAtArrival = tail.context.makeToken();
    tail.arrived(editBuffer);
    EXPECT_FALSE(tail.ingress.quarantinesExpiredRead());
    // The whole log is compared, so a discarded tail does not even write the ingress line.
    EXPECT_EQ(tail.context.logLines,
              Calls{"Discarded the malformed completion of an expired pre-read ingress lane: bad checksum"});
    EXPECT_EQ(tail.ingress.unsolicitedEffectsIgnoredUntil(), tail.queue.now() + tail.reads.drainInterval())
        << "the late tail's lane is quarantined";

    // The same bytes again take the ordinary path, since the first tail used the quarantine up.
    tail.arrived(editBuffer);
    EXPECT_TRUE(tail.context.logged("Ignored unowned malformed SysEx: bad checksum")) << "the quarantine was lifted";
}

} // namespace
} // namespace ostrel
