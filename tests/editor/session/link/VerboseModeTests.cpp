/*
 * Exercises the bookkeeping that switches off the device's verbose parameter display for as long
 * as somebody needs quiet, and switches it on again afterwards. Owners are tokens that share a
 * route; commands go out one at a time, each waiting for the send result of the one before or for
 * a watchdog. The last release of a route owes a restore command, which is retried after failures
 * and then kept until the next flush.
 */
#include "editor/session/link/VerboseMode.h"

#include "../metadata/QueueContext.h"
#include "FakeLinkHost.h"
#include "midi/MIDITransportError.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using Pairs = std::vector<std::pair<int, int>>;
constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

struct Fixture {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLinkHost editor;
    VerboseMode verbose{context, editor};

    // Completes the send at the given index, by default as a success. Until this is called the
    // command counts as being on the wire and holds back those behind it.
    void answer(size_t sent, MIDISendResult result = {}) { editor.wire.at(sent).done(result); }
};

TEST(VerboseMode, OwnersShareARouteAndOneCommandIsOnTheWireAtATime)
{
    Fixture f;
    const auto route = f.editor.route(pcm91, 0);
    const UUID a = f.context.makeToken(), b = f.context.makeToken();
    std::vector<std::optional<VerboseSuppressionRoute>> heard;
    const auto hear = [&](const VerboseSuppressionOutcome& o) { heard.push_back(o.route); };
    f.verbose.suppress(a, route, hear);
    f.verbose.suppress(b, route, hear);
    EXPECT_EQ(f.editor.commands(), (Pairs{{0, 0x11}})); // b waits for a's command
    f.answer(0);
    EXPECT_EQ(f.editor.commands(), (Pairs{{0, 0x11}, {0, 0x11}}));
    f.answer(1);
    f.verbose.suppress(a, route, hear); // confirmed for a already: no command
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [&](const auto& r) { return r == route; }));

    // b still holds the route, so a's release sends nothing. The restore, command 1, goes out only
    // when b lets go as well.
    f.verbose.release(a, std::nullopt);
    f.verbose.release(b, b); // still current: nothing
    EXPECT_EQ(f.editor.wire.size(), 2u);
    f.verbose.release(b, std::nullopt);
    EXPECT_EQ(f.editor.commands(), (Pairs{{0, 0x11}, {0, 0x11}, {1, 0x11}}));
}

TEST(VerboseMode, ALateConfirmationAfterTheWatchdogIsIgnoredAndTheRestoreStillOwed)
{
    Fixture f;
    const UUID a = f.context.makeToken(), b = f.context.makeToken();
    std::vector<std::string> outcomes;
    f.verbose.suppress(a, f.editor.route(pcm91, 0), [&](const VerboseSuppressionOutcome& o) {
        outcomes.push_back(o.route ? "confirmed" : o.error.errorDescription());
    });
    int bCalls = 0;
    f.verbose.suppress(b, f.editor.route(pcm90, 0), [&](const auto&) { ++bCalls; });
    f.verbose.release(b, std::nullopt); // released before its turn: dropped unanswered
    f.queue.advance(3.0);
    EXPECT_EQ(outcomes,
              std::vector<std::string>{"The MIDI transport did not confirm the verbose-mode command in time."});
    EXPECT_TRUE(f.context.logged("Verbose mode 0 send completion timed out"));
    // The result arrives after the watchdog has already reported the failure, so the callback must
    // not run a second time. The command may still have taken effect on the device, which is why
    // a's release sends a restore.
    f.answer(0);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(f.context.logged("Suspended verbose parameter-display traffic for PCM read"));
    EXPECT_EQ(bCalls, 0);
    f.verbose.release(a, std::nullopt);
    EXPECT_EQ(f.editor.commands(), (Pairs{{0, 0x11}, {1, 0x11}})); // nothing owed on the PCM 90 route
}

TEST(VerboseMode, AFailingRestoreIsRetriedTwiceThenWaitsForTheNextFlush)
{
    Fixture f;
    const UUID a = f.context.makeToken();
    f.verbose.suppress(a, f.editor.route(pcm91, 0), [](const auto&) {});
    f.answer(0);
    f.verbose.release(a, std::nullopt);
    const auto fail = MIDISendResult::failure(MIDITransportError::destinationNotFound());
    // The first entry on the wire is the suppress command, so it is left out of the count.
    const auto restores = [&] { return int(f.editor.wire.size()) - 1; };
    // Each wait is checked from both sides: 0.01 s before its end no retry has gone out, 0.01 s
    // after it exactly one has. The first restore and two retries make three.
    for (const Seconds wait : {0.35, 0.7}) {
        f.answer(f.editor.wire.size() - 1, fail);
        f.queue.advance(wait - 0.01);
        const int before = restores();
        f.queue.advance(0.02);
        EXPECT_EQ(restores(), before + 1);
    }
    f.answer(f.editor.wire.size() - 1, fail);
    f.queue.advance(10);
    EXPECT_EQ(restores(), 3);
    EXPECT_EQ(f.verbose.deferredRestores().size(), 1u);

    // A flush sends the kept restore again as the fourth attempt, and its success is what empties
    // the deferred list.
    f.verbose.flushDeferredRestores();
    f.answer(f.editor.wire.size() - 1);
    EXPECT_EQ(restores(), 4);
    EXPECT_TRUE(f.context.logged("Restored normal verbose parameter-display traffic"));
    EXPECT_TRUE(f.verbose.deferredRestores().empty());
}

} // namespace
} // namespace ostrel
