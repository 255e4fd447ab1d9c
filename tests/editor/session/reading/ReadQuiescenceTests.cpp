/*
 * Runs ReadQuiescence on a virtual clock to check when a waiting Current Edit Buffer read may go
 * and how a wait ends. A record enters through begin, and the wait then ends in one of four ways:
 * the read is armed after a quiet drain interval, the wait expires, its owner turns out stale, or
 * it is dropped. Records that name a selected program or a generated load take a longer path, with
 * a Program Change and a settle delay before the loaded preset is read. Time passes only through
 * queue.advance, so the tests can stop just short of a limit and then step over it.
 */
#include "editor/session/reading/ReadQuiescence.h"

#include "QuietReadSetup.h"
#include "midi/MIDITransportError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;

// The read timeout is the drain interval (3.5 s); the longest wait is 7 s.
struct Fixture : QuietReadSetup {
    // Names the host that the quiet wait calls; the setup has another host of the same type for
    // the reads lane, whose lists would stay unrelated. The base is built first, so the reference
    // is valid.
    FakeReadingHost& editor = quiescenceEditor;

    // A generation of 0 is left for owners that do not stand for a load.
    void begin(Owner owner, std::optional<PCMLibraryPreset> preset = std::nullopt, uint64_t generation = 0)
    {
        PendingPresetReadQuiescence record;
        record.owner = owner;
        record.preset = std::move(preset);
        record.loadGeneration = generation;
        quiescence.begin(std::move(record));
    }
    // Searches the whole history, because a later status may already have replaced the one in
    // question.
    bool showed(const std::string& status) const
    {
        return std::find(context.statuses.begin(), context.statuses.end(), status) != context.statuses.end();
    }
};

TEST(ReadQuiescence, AReadGoesOnceTheInputHasBeenQuietForADrainInterval)
{
    Fixture f;
    f.reads.arm(std::nullopt, std::nullopt, false);
    // Set so that the end of the test can show the flag is cleared once the new read goes.
    f.quiescence.setRetiredReadMayAnswer(true);
    f.begin(Owner::manualRead);
    EXPECT_FALSE(f.reads.token()) << "the read in flight gives way";
    EXPECT_EQ(f.editor.readsGaveWay, 1);
    EXPECT_TRUE(f.showed("Waiting for older Current Edit Buffer replies to become quiet before reading PCM…"));

    // The reply at 3.0 s moves the quiet point from 3.5 s to 6.5 s. At 6.4 s nothing may be armed,
    // and at 6.6 s the read must have gone, still inside the longest wait of 7 s.
    f.queue.advance(3.0);
    EXPECT_TRUE(f.quiescence.extend("Failure reply")); // a reply: quiet for a drain interval from now
    EXPECT_TRUE(f.context.logged("Extended preset-read quiescence after Failure reply"));
    f.queue.advance(3.4);
    EXPECT_TRUE(f.editor.armed.empty());
    f.queue.advance(0.2);
    ASSERT_EQ(f.editor.armed.size(), 1u);
    EXPECT_EQ(f.editor.armed[0].first, Owner::manualRead);
    // The token handed to the owner must be the one the reads lane holds, or the owner would wait
    // for a reply that never matches.
    EXPECT_EQ(f.reads.token(), f.editor.armed[0].second);
    EXPECT_EQ(f.editor.libraryLoadsDropped, 1);
    EXPECT_FALSE(f.quiescence.pending());
    EXPECT_FALSE(f.quiescence.retiredReadMayAnswer());
    EXPECT_FALSE(f.quiescence.extend("Failure reply")) << "nothing waits any more";
}

TEST(ReadQuiescence, AReadGoesWithoutTheWaitOnlyWhenNothingElseReadsAndTheInputIsQuiet)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        bool armedNow;         // may a read armed at once go
        bool afterSelection;   // may a read that follows a Program Change go
    };
    // The last two rows differ between the columns: incoming bytes hold back an immediate read but
    // not one that follows a Program Change. The rows about ignored dumps fix the boundary, as a
    // deadline equal to the present time counts as over.
    const Case cases[] = {
        {"nothing reads, the input is quiet", [](Fixture&) {}, true, true},
        {"a read is armed", [](Fixture& f) { f.reads.arm(std::nullopt, std::nullopt, false); }, false, false},
        {"a loaded preset is read", [](Fixture& f) { f.generations.readStarted(3); }, false, false},
        {"a read waits for quiet", [](Fixture& f) { f.begin(Owner::manualRead); }, false, false},
        {"a retired read may answer", [](Fixture& f) { f.quiescence.setRetiredReadMayAnswer(true); }, false, false},
        {"unsolicited dumps are ignored",
         [](Fixture& f) { f.ingress.ignoreUnsolicitedEffectsUntil(f.queue.now() + 1); }, false, false},
        {"unsolicited dumps were ignored until now",
         [](Fixture& f) { f.ingress.ignoreUnsolicitedEffectsUntil(f.queue.now()); }, true, true},
        {"a message is arriving", [](Fixture& f) { f.ingressEditor.receiving = true; }, false, true},
        {"an expired read's tail is quarantined", [](Fixture& f) { f.ingress.quarantineExpiredRead(); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        // The argument says whether the read would be armed at once, which is what adds the check
        // on bytes still arriving.
        EXPECT_EQ(f.quiescence.mayReadWithoutWaiting(true), c.armedNow);
        EXPECT_EQ(f.quiescence.mayReadWithoutWaiting(false), c.afterSelection);
    }
}

TEST(ReadQuiescence, AWaitThatIsNeverQuietOrWhoseOwnerMovedOnEndsWithoutARead)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> arrange;
        bool expires;
        // Whether the expiry must report a message still arriving, as opposed to the editor's own
        // sending keeping the lane busy.
        bool incomplete;
    };
    const Case cases[] = {
        {"bytes keep arriving", [](Fixture& f) { f.ingressEditor.receiving = true; }, true, true},
        {"a morph keeps sending", [](Fixture& f) { f.editor.morphSending = true; }, true, false},
        {"a Program Change stays on its way", [](Fixture& f) { f.editor.programChangeSending = true; }, true, false},
        {"the owner moved on", [](Fixture& f) { f.editor.stale = "Stopped a retired startup Read PCM quiet lane."; },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f);
        f.begin(Owner::startupRead);
        // Stops at 6.9 s, just before the limit, then goes on to 7.1 s, so an expiry that comes
        // too early is caught as well as a missing one.
        f.queue.advance(6.9);
        EXPECT_TRUE(f.editor.expiries.empty());
        f.queue.advance(0.2);
        EXPECT_TRUE(f.editor.armed.empty());
        EXPECT_FALSE(f.quiescence.pending());
        if (c.expires) {
            ASSERT_EQ(f.editor.expiries.size(), 1u);
            EXPECT_EQ(f.editor.expiries[0].owner, Owner::startupRead);
            EXPECT_EQ(f.editor.expiries[0].incomplete, c.incomplete);
            EXPECT_EQ(f.editor.expiries[0].reason, "the inbound MIDI lane did not become complete and quiet within "
                                                   "7.00 s; no new Current Edit Buffer request was sent");
            // Expiring and stopping exclude each other: an owner hears one or the other for a
            // wait, never both.
            EXPECT_TRUE(f.editor.stops.empty());
        } else {
            EXPECT_EQ(f.editor.stops, std::vector<Owner>{Owner::startupRead});
            EXPECT_TRUE(f.showed(*f.editor.stale));
            EXPECT_TRUE(f.context.logged(*f.editor.stale));
            EXPECT_TRUE(f.editor.expiries.empty());
        }
    }
}

TEST(ReadQuiescence, AMessageThatStoppedArrivingIsDroppedOnceSilentForADrainInterval)
{
    struct Case {
        // A fixed value in the fake that does not grow with the clock. The 3.4 s case therefore
        // stays below the drain interval until the wait expires, while 3.5 s meets it exactly and
        // is enough.
        Seconds silence; // since the message's last byte
        bool reads;
    };
    for (const Case c : {Case{3.4, false}, Case{3.5, true}}) {
        SCOPED_TRACE(c.silence);
        Fixture f;
        f.ingressEditor.receiving = true;
        // An arbitrary size that must turn up in the log text.
        f.ingressEditor.partialBytes = 1172;
        f.ingressEditor.inputSilence = c.silence;
        f.begin(Owner::manualRead);
        // Goes past the longest wait, so both cases have reached their end: one with a read, the
        // other with an expiry.
        f.queue.advance(7.1);
        EXPECT_EQ(f.editor.armed.size(), c.reads ? 1u : 0u);
        EXPECT_EQ(f.context.logged("Discarded an incomplete SysEx message of 1172 bytes: no MIDI byte arrived for "
                                   "3.50 s, so its end will never come; the input is quiet again · route=test"),
                  c.reads);
        ASSERT_EQ(f.editor.expiries.size(), c.reads ? 0u : 1u);
        if (!c.reads)
            EXPECT_TRUE(f.editor.expiries[0].incomplete);
    }
}

TEST(ReadQuiescence, AWaitDroppedWithoutAWordDoesNotStaySaidToWait)
{
    const std::string stopped = "Stopped waiting to read PCM: another operation took over the PCM.";
    struct Case {
        const char* name;
        // Empty leaves the wait's own text on display, and only then may drop replace it. A status
        // shown by another operation is newer and must not be overwritten.
        std::optional<std::string> shownMeanwhile; // by whatever took the device over
        std::string status;
    };
    const Case cases[] = {
        {"the wait's own status still shows", std::nullopt, stopped},
        {"another status took its place", std::string("Library scan started"), "Library scan started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.begin(Owner::manualRead);
        if (c.shownMeanwhile)
            f.context.showStatus(*c.shownMeanwhile);
        f.quiescence.drop();
        EXPECT_FALSE(f.quiescence.pending());
        EXPECT_EQ(f.context.status(), c.status);
        EXPECT_EQ(f.context.logged(stopped), !c.shownMeanwhile);
        // Runs well past the drain interval and the longest wait, so a timer left over from the
        // dropped wait would show itself by arming a read.
        f.queue.advance(10);
        EXPECT_TRUE(f.editor.armed.empty());
        f.quiescence.drop(); // nothing waits: nothing more is said
        EXPECT_EQ(f.context.status(), c.status);
    }
}

TEST(ReadQuiescence, ASelectedProgramIsSelectedAgainAndReadAfterItsSettleDelay)
{
    Fixture f;
    const PCMLibraryPreset preset{2, 34, "Rock Plate", "Plates"};
    // The host's answer for the bank to send. Preset bank 2 goes out as wire bank 1, while the
    // program number 34 is sent unchanged.
    f.editor.selectedWireBank = 1;
    f.begin(Owner::selectedProgramRead, preset);
    EXPECT_EQ(f.editor.heldLoads, std::vector<PCMLibraryPreset>{preset});
    // Reaches the drain interval exactly, which is enough for the reselection to be sent.
    f.queue.advance(3.5);
    ASSERT_EQ(f.editor.selections.size(), 1u);
    EXPECT_EQ(f.editor.selections[0].wireBank, 1);
    EXPECT_EQ(f.editor.selections[0].program, 34);
    EXPECT_TRUE(f.showed("MIDI is quiet · reselecting " + PCMLibraryPreset::locationLabel(2, 34) +
                         " before one authoritative Read PCM…"));
    f.queue.advance(1); // the Program Change is not confirmed yet: the wait does not read
    EXPECT_TRUE(f.editor.loadedPresetReads.empty());
    // The settle delay counts from this confirmation and not from the sending. The steps of 0.49 s
    // and 0.02 s then bracket a delay of half a second.
    f.editor.selections[0].done(MIDISendResult{});
    f.queue.advance(0.49);
    EXPECT_TRUE(f.editor.loadedPresetReads.empty());
    f.queue.advance(0.02);
    EXPECT_EQ(f.editor.loadedPresetReads, std::vector<Owner>{Owner::selectedProgramRead});
    EXPECT_TRUE(f.editor.armed.empty()) << "the loaded preset's read is the session's own";
}

TEST(ReadQuiescence, AGeneratedLoadsReselectionThatFailsOrArrivesLateEndsTheLoadOnlyOnce)
{
    Fixture f;
    const PCMLibraryPreset preset{6, 10, "Wide Chamber", "Chambers"};
    f.begin(Owner::generatedLoad, preset, 9);
    EXPECT_EQ(f.editor.expectedLoads, std::vector<uint64_t>{9});
    f.queue.advance(3.5);
    ASSERT_EQ(f.editor.selections.size(), 1u);
    // The failed send must end the load at once, with an alert and no wait left behind.
    f.editor.selections[0].done(MIDISendResult::failure(MIDITransportError::destinationNotFound()));
    EXPECT_EQ(f.editor.failedLoads, std::vector<uint64_t>{9});
    ASSERT_TRUE(f.context.alert);
    EXPECT_FALSE(f.quiescence.pending());

    // A later wait dropped while its Program Change is on the wire: its answer finds nothing.
    f.begin(Owner::generatedLoad, preset, 10);
    f.queue.advance(3.5);
    ASSERT_EQ(f.editor.selections.size(), 2u);
    // The Program Change has been sent but not answered, so its callback outlives the wait that
    // asked for it.
    f.quiescence.drop();
    // The late answer reports success, which would start a read if it were still taken as
    // belonging to a wait.
    f.editor.selections[1].done(MIDISendResult{});
    f.queue.advance(10);
    // Still just the first load: the dropped wait adds neither a failure nor a read, and its
    // longest wait passes without an expiry.
    EXPECT_EQ(f.editor.failedLoads, std::vector<uint64_t>{9});
    EXPECT_TRUE(f.editor.loadedPresetReads.empty());
    EXPECT_TRUE(f.editor.expiries.empty());

    // A preset that may no longer be addressed fails the load before anything is sent.
    f.editor.selectedWireBank.reset();
    f.begin(Owner::generatedLoad, preset, 11);
    // The missing bank shows up when the input is quiet and the reselection is due, so the clock
    // has to reach that point.
    f.queue.advance(3.5);
    // The count stays at the two earlier selections, which proves that load 11 failed without a
    // Program Change going out.
    EXPECT_EQ(f.editor.selections.size(), 2u);
    EXPECT_EQ(f.editor.failedLoads, (std::vector<uint64_t>{9, 11}));
}

} // namespace
} // namespace ostrel
