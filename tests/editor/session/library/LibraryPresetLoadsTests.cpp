/*
 * Drives Library preset loads against a fake session and a queue moved by hand, from the choice of
 * a slot to a sent request, a cached effect, an offline open or a failure. A load holds a token
 * and an awaited preset while its request is outstanding, and the tests read that state beside the
 * editor's recorded calls, sent messages and held sends. Deadlines pass when a test advances the
 * queue, and a held request goes out when the test calls it.
 */
#include "editor/session/library/LibraryPresetLoads.h"

#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// Bank 9 is shown to the user as R0 and program 7 as 0.7, so the expected texts say "R0 0.7" while
// the dump cache and the recorded calls use the id "9:7".
const PCMLibraryPreset slot{9, 7, "Known Name", "Hall"};
const std::string noAnswer = "This VOR 91 did not answer the preset request. Select the preset on the PCM and send "
                             "CurrentPgm, or import R0/R1 with a complete bank dump.";

// Adds the loads under test to the shared probe fixture, whose members already exist when `loads`
// is built from them.
struct Fixture : NameProbesFixture {
    void load(const PCMLibraryPreset& preset = slot)
    {
        // Counting, rather than setting a flag, also catches a completion that runs twice.
        loads.load(preset, [this] { ++completions; });
    }

    LibraryPresetLoads loads{context, editor, editor, probes, cache};
    int completions = 0;
};

// Follows one request through three states: held, with a token but no sent token; sent, with both
// tokens equal; and expired, with token, route and awaited buffer all cleared.
TEST(LibraryPresetLoads, TheRequestWaitsForQuietRepliesGoesOnTheRouteAndEndsUnansweredAfterSevenSeconds)
{
    Fixture f;
    f.editor.repliesPending = true;
    f.load();
    // Comparing the whole list fixes the order too: the start-up read is retired before the
    // supersede call, and the wait for a quiet lane comes last.
    EXPECT_EQ(f.editor.calls, (std::vector<std::string>{"set aside Creative work",
                                                        "retire start-up read: the user chose R0 0.7 Known Name "
                                                        "from Library",
                                                        "supersede", "quiet"}));
    ASSERT_TRUE(f.loads.token());
    EXPECT_FALSE(f.loads.sentToken());
    EXPECT_TRUE(f.loads.awaitsBuffer());
    EXPECT_EQ(f.loads.awaitedPreset(), slot);
    EXPECT_EQ(f.context.statuses.back(), "Loading R0 0.7 Known Name…");
    ASSERT_TRUE(f.editor.sent.empty());

    ASSERT_EQ(f.editor.held.size(), 1u);
    // Stands in for the reply lane falling quiet: the held send runs now, which turns the waiting
    // request into a sent one.
    f.editor.held[0]();
    ASSERT_EQ(f.editor.sent.size(), 1u);
    EXPECT_EQ(f.editor.sent[0].first, PCM91SysEx::requestEffect(0, PCMProductID::pcm91, 9, 7));
    EXPECT_EQ(f.editor.sent[0].second, "Load R0 0.7");
    EXPECT_EQ(f.loads.sentToken(), f.loads.token());
    EXPECT_EQ(f.loads.route(), (VerboseSuppressionRoute{PCMProductID::pcm91, 0, "in", "out"}));

    // The two steps bracket the limit: at 6.9 s the token must still be there, and at 6.9 + 0.2 =
    // 7.1 s it must be gone.
    f.queue.advance(6.9);
    EXPECT_TRUE(f.loads.token());
    f.queue.advance(0.2);
    EXPECT_FALSE(f.loads.token());
    EXPECT_FALSE(f.loads.route());
    EXPECT_FALSE(f.loads.awaitsBuffer());
    EXPECT_FALSE(f.loads.awaitedPreset());
    EXPECT_FALSE(f.loads.awaitedCompletion());
    EXPECT_EQ(f.context.statuses.back(), "PCM did not return R0 0.7.");
    EXPECT_EQ(f.context.alert, noAnswer);
    // A load that timed out must not report completion, or its caller would go on as if the preset
    // had arrived.
    EXPECT_EQ(f.completions, 0);
}

// Runs three failures, each with and without Random Parameters waiting, since the waiting
// operation changes both the status and the alert the user gets.
TEST(LibraryPresetLoads, ARequestThatCannotGoFailsTheLoadOrTheRandomParametersWaitingForIt)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        std::string status;
        std::string detail;
        std::string reason;
    };
    const Case cases[] = {
        {"no MIDI link",
         [](Fixture& f) {
             f.editor.verboseModeFailure = "The output is gone.";
             f.load();
         },
         "Could not prepare the MIDI link for R0 0.7.", "The output is gone.",
         "the Library read could not prepare its MIDI link"},
        {"the destination changed",
         [](Fixture& f) {
             // Holding the request opens a gap between choosing the route and sending, so the
             // destination can change inside it and be noticed when the send is released.
             f.editor.repliesPending = true;
             f.load();
             f.editor.destination = "another-output";
             f.editor.held[0]();
         },
         "The MIDI destination changed before R0 0.7 was requested.", "The route changed.",
         "the MIDI destination changed during the Library read"},
        {"the send failed",
         [](Fixture& f) {
             f.editor.sendFailure = "the output refused it";
             f.load();
         },
         "The request for R0 0.7 could not be sent.", "the output refused it", "the Library request could not be sent"},
    };
    for (const bool randomParametersWaits : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (randomParametersWaits ? " (Random Parameters waits)" : ""));
            // A fresh fixture for each combination keeps the error count checked below to a single
            // failure.
            Fixture f;
            f.editor.randomParametersWaits = randomParametersWaits;
            c.setup(f);
            // The queue has not been advanced yet, so the failure must already have cleared the
            // load during the setup.
            EXPECT_FALSE(f.loads.token());
            EXPECT_FALSE(f.loads.awaitsBuffer());
            if (randomParametersWaits) {
                EXPECT_EQ(f.context.statuses.back(), "Random Parameters was not started because " + c.reason + ".");
                // The cause comes first, then the reassurance: the first case gives "The output is
                // gone. Random Parameters did not change the editor or PCM."
                EXPECT_EQ(f.context.alert, c.detail + " Random Parameters did not change the editor or PCM.");
            } else {
                EXPECT_EQ(f.context.statuses.back(), c.status);
                EXPECT_EQ(f.context.alert, c.detail);
            }
            f.queue.advance(10); // no deadline fails it twice
            EXPECT_EQ(f.context.errors.size(), 1u);
        }
    }
}

// Checks that replacing a load disarms what the old one left behind, both a send still held and a
// deadline still to come.
TEST(LibraryPresetLoads, ANewerLoadRetiresTheFirstItsHeldRequestAndItsDeadline)
{
    Fixture f;
    f.editor.repliesPending = true;
    f.load();
    const auto first = f.loads.token();
    f.load({9, 8, "Second", "Hall"});
    // The editor records a release when the retired token differs from the current one, so this
    // entry shows that the second load has a token of its own.
    EXPECT_EQ(f.editor.released, (std::vector<std::optional<UUID>>{first}));
    ASSERT_EQ(f.editor.held.size(), 2u);
    f.editor.held[0](); // the first request is no longer wanted
    EXPECT_TRUE(f.editor.sent.empty());
    f.editor.held[1]();
    ASSERT_EQ(f.editor.sent.size(), 1u);
    EXPECT_EQ(f.editor.sent[0].second, "Load R0 0.8");

    // With the lane quiet the third request is sent within `load`, without passing through `held`.
    f.editor.repliesPending = false;
    f.queue.advance(3);
    f.load({9, 9, "Third", "Hall"});
    ASSERT_EQ(f.editor.sent.size(), 2u);
    // The second load began at 0 s and the third at 3 s; now it is 8 s, beyond the second's limit
    // of 7 s but short of the third's at 10 s.
    f.queue.advance(5); // past the second one's deadline
    EXPECT_TRUE(f.loads.token());
    EXPECT_TRUE(f.context.errors.empty());
    f.loads.supersede();
    EXPECT_FALSE(f.loads.token());
    EXPECT_FALSE(f.loads.route());
    EXPECT_FALSE(f.loads.awaitsBuffer());
    EXPECT_EQ(f.context.statuses.back(), "The previous Library preset request was superseded by a newer PCM read.");
    const size_t shown = f.context.statuses.size();
    f.loads.supersede(); // nothing left to supersede: no word
    EXPECT_EQ(f.context.statuses.size(), shown);
}

// Covers the ways a load ends without a message or a token: opened offline, opened from a cached
// dump, or turned away with no calls and no completion because operations are not allowed.
TEST(LibraryPresetLoads, ASlotWithoutARequestOpensAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        std::vector<std::string> calls;
        int completions;
    };
    const Case cases[] = {
        {"offline", [](Fixture& f) { f.editor.offline = true; }, {"offline 9:7"}, 1},
        {"a dumped register",
         [](Fixture& f) { f.cache.putDumpedEffect("9:7", PCMEffect{.name = "Dumped"}); },
         {"set aside Creative work", "retire start-up read: the user chose R0 0.7 Known Name from Library", "supersede",
          "take dumped 9:7 Dumped", "describe Dumped"},
         1},
        {"another operation owns the device", [](Fixture& f) { f.context.operationsAllowed = false; }, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(f);
        f.load();
        EXPECT_EQ(f.editor.calls, c.calls);
        EXPECT_EQ(f.completions, c.completions);
        EXPECT_TRUE(f.editor.sent.empty());
        EXPECT_FALSE(f.loads.token());
    }
}

// One awaited buffer is kept at a time, so a later load replaces both the preset and the
// completion of an earlier wait.
TEST(LibraryPresetLoads, TheAwaitedBufferIsTheLatestSlotsAndADumpedSlotEndsIt)
{
    Fixture f;
    int first = 0;
    f.loads.awaitBuffer({9, 1, "First", "Hall"}, [&] { ++first; });
    f.load(); // the request replaces what the reading waited for
    ASSERT_TRUE(f.loads.awaitedCompletion());
    // Called by hand in place of an arriving buffer, to show whose completion is stored.
    f.loads.awaitedCompletion()();
    EXPECT_EQ(f.completions, 1);
    EXPECT_EQ(first, 0);

    f.cache.putDumpedEffect("9:8", PCMEffect{.name = "Dumped"});
    f.load({9, 8, "Known", "Hall"});
    EXPECT_FALSE(f.loads.awaitedPreset());
    // The text uses the listed name "Known", not the name "Dumped" that the cached effect carries.
    EXPECT_EQ(f.context.statuses.back(),
              "Loaded R0 0.8 Known from the received bank dump · edits stay in the editor until Send to PCM.");
    EXPECT_TRUE(f.context.logged("Opened R0 0.8 from cached bank dump"));
    f.loads.dropAwaitedBuffer();
    EXPECT_FALSE(f.loads.awaitsBuffer());
    EXPECT_FALSE(f.loads.awaitedCompletion());
}

// A placeholder name makes the load probe for the real one first; until the answer comes there is
// no editor call and no token.
TEST(LibraryPresetLoads, BothLoadsOfAPlaceholderRegisterWaitForItsNameAndGoOnUnderIt)
{
    for (const bool forEditing : {false, true}) {
        SCOPED_TRACE(forEditing ? "for editing" : "from the Library");
        Fixture f;
        // Makes the resumed editing load say that it stopped the start-up read, which the status
        // check below expects.
        f.editor.startupReadRuns = true;
        f.scans.putPreset({9, 1, "Register slot", "User register"});
        const PCMLibraryPreset placeholder{9, 1, "Register slot", "User register"};
        forEditing ? f.loads.loadForEditing(placeholder, {}) : f.load(placeholder);
        EXPECT_TRUE(f.editor.calls.empty());
        EXPECT_FALSE(f.loads.token());
        // The list is updated before the probe is answered because the answer carries no category:
        // the "Hall" in the resumed preset comes from this entry.
        f.scans.putPreset({9, 1, "Stored Name", "Hall"});
        f.probes.answered("9:1", "\"Stored Name\"");
        if (forEditing) {
            EXPECT_EQ(f.editor.calls.back(), "editing load 9:1 Stored Name");
            EXPECT_EQ(f.context.statuses.back(), "Startup Read PCM stopped · loading R0 0.1 Stored Name now…");
        } else {
            EXPECT_EQ(f.loads.awaitedPreset(), (PCMLibraryPreset{9, 1, "Stored Name", "Hall"}));
            ASSERT_EQ(f.editor.sent.size(), 1u);
            EXPECT_EQ(f.editor.sent[0].first, PCM91SysEx::requestEffect(0, PCMProductID::pcm91, 9, 1));
        }
    }
}

} // namespace
} // namespace ostrel
