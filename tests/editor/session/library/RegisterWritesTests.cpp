/*
 * Checks the life of a single register write from its start to its one outcome. The effect goes
 * out in the PCM 90-compatible form; a Failure brings one retry in the native form, and a second
 * Failure rejects the write. The device sends no positive answer, so success means that the output
 * confirmed the send and 2.25 s then passed without a Failure on an unchanged route. One write
 * runs at a time, and renames asked for meanwhile wait in a queue. The fakes let a test withhold
 * the send confirmation or hold the write back, so each stage can be reached separately.
 */
#include "editor/session/library/RegisterWrites.h"

#include "../FakeSessionContext.h"
#include "LibraryRigs.h"
#include "editor/session/library/RegisterBankCache.h"
#include "emulator/VOR91Emulator.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

// The dump a write sends for `effect` stored as `name`, in the compatible or the native form.
std::vector<uint8_t> dump(const PCMEffect& effect, const std::string& name, uint8_t bank, uint8_t program, bool native)
{
    // The name is part of the dump, so it is set on a copy before encoding and the caller's effect
    // stays as it was.
    PCMEffect named = effect;
    named.name = name;
    // The native form uses the logical bank as it is, while the compatible form uses a number four
    // lower: bank 9 goes out as 5 and bank 10 as 6.
    return native ? PCM91SysEx::singleEffectDump(named, 0, PCMProductID::pcm91, bank, program)
                  : PCM91SysEx::singleEffectDump(named, 0, PCMProductID::pcm90, bank - 4, program);
}

const std::string rejected = "the PCM rejected the write (check Control 3.7 → SysEx Receive is On)";

struct Fixture {
    // Counting completions and keeping every failure text lets a test see a write that ends twice,
    // or ends both ways, as well as one that never ends.
    struct Outcome {
        int completions = 0;
        std::vector<std::string> failures;
    };
    // Starts a write and counts how it ends.
    std::shared_ptr<Outcome> start(const PCMEffect& effect, uint8_t bank, uint8_t program, const std::string& name)
    {
        // The callbacks run long after `start` has returned, so they share ownership of the
        // outcome. If `write` throws, the caller gets no outcome at all.
        auto outcome = std::make_shared<Outcome>();
        writes.write(
            effect, bank, program, name, [outcome] { ++outcome->completions; },
            [outcome](const std::string& reason) { outcome->failures.push_back(reason); });
        return outcome;
    }
    FakeSessionContext context;
    FakeLibraryHost editor;
    ManualMainQueue queue{100};
    LibraryRig rig{context, editor, queue};
    RegisterWrites& writes = rig.writes();
};

// Silence confirms a write only on the route it went out on: another output, another Device ID or
// Offline mode before the quiet period ends it not confirmed, whether the change is told at once
// or found when the quiet period is up; the same route kept confirms it.
TEST(RegisterWrites, SilenceOnAnotherRouteConfirmsNothing)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
        std::string reason;
    };
    const Case cases[] = {
        {"another output", [](Fixture& f) { f.editor.destination = std::string("elsewhere"); },
         "the MIDI route changed"},
        {"no output", [](Fixture& f) { f.editor.destination.reset(); }, "the MIDI route changed"},
        {"another Device ID", [](Fixture& f) { f.context.device = 3; }, "the Device ID changed"},
        {"Offline mode", [](Fixture& f) { f.editor.offline = true; }, "Offline mode was switched on"},
    };
    for (const bool told : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (told ? ", told at once" : ", found at the end"));
            Fixture f;
            const auto outcome = f.start(VOR91Emulator::makeEffect("Old Name", 3), 9, 12, "My Hall");
            ASSERT_EQ(f.editor.sent.size(), 1u);
            // One second is inside the quiet period of 2.25 s, so the route changes while the
            // write still waits. The two seconds that follow carry it past the end.
            f.context.advance(1);
            c.change(f);
            if (told)
                f.writes.routeMayHaveChanged();
            f.context.advance(2);
            const std::string sentence = "The write to R0 1.2 was not confirmed: " + c.reason +
                                         " before the PCM could answer, so it is not reported as stored.";
            EXPECT_EQ(outcome->completions, 0);
            // Exactly one failure is expected in both variants: a write ended at once by the
            // notice must not be ended again by its timer.
            EXPECT_EQ(outcome->failures, std::vector<std::string>{sentence});
            EXPECT_EQ(f.context.errors.back(), sentence);
            EXPECT_FALSE(f.writes.isWriting());
            EXPECT_EQ(f.editor.sent.size(), 1u) << "nothing goes on the new route";
        }
    }
    Fixture kept;
    const auto outcome = kept.start(VOR91Emulator::makeEffect("Old Name", 3), 9, 12, "My Hall");
    // The notice alone must not end a write. The route is compared with the one the write used,
    // and here it is the same.
    kept.writes.routeMayHaveChanged();
    kept.context.advance(3);
    EXPECT_EQ(outcome->completions, 1);
}

TEST(RegisterWrites, TheCompatibleFormIsConfirmedBySilenceAfterItsSend)
{
    struct Case {
        uint8_t bank;
        const char* description;
    };
    for (const Case c : {Case{9, "R0 1.2"}, Case{10, "R1 1.2"}}) {
        SCOPED_TRACE(c.description);
        Fixture f;
        // The fake now keeps the confirmation callbacks in `unconfirmed` until the test runs them
        // itself.
        f.editor.confirmsSends = false;
        const auto outcome = f.start(VOR91Emulator::makeEffect("Old Name", 3), c.bank, 12, "My Hall");
        EXPECT_EQ(f.context.statuses.back(), std::string("Writing complete effect to ") + c.description + "…");
        EXPECT_EQ(f.editor.metadataStops, 1);
        ASSERT_EQ(f.editor.sent.size(), 1u);
        EXPECT_EQ(f.editor.sent[0].first, dump(VOR91Emulator::makeEffect("Old Name", 3), "My Hall", c.bank, 12, false));
        EXPECT_EQ(f.editor.sent[0].second, std::string("Write ") + c.description + " · PCM 90-compatible");
        // The quiet period counts from the send's confirmation, not from the start.
        f.context.advance(0.5);
        ASSERT_EQ(f.editor.unconfirmed.size(), 1u);
        f.editor.unconfirmed[0]();
        // This is 2.7 s after the start but 2.2 s after the confirmation. A period counted from
        // the start would have completed the write already; the next 0.1 s passes the 2.25 s mark.
        f.context.advance(2.2);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_TRUE(f.writes.isWriting());
        f.context.advance(0.1);
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_TRUE(outcome->failures.empty());
        EXPECT_EQ(f.context.statuses.back(), std::string("Wrote complete effect to ") + c.description + ".");
        EXPECT_EQ(f.context.logLines.back(),
                  std::string("Wrote complete effect to ") + c.description + "; no Failure within 2.25 s");
        EXPECT_FALSE(f.writes.isWriting());
        EXPECT_TRUE(f.writes.description().empty());
        EXPECT_EQ(f.editor.writeEnds, 1);
        // More time must bring neither a second completion nor a late error.
        f.context.advance(10);
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_TRUE(f.context.errors.empty());
    }
}

TEST(RegisterWrites, AFailureToTheCompatibleFormRetriesNatively)
{
    Fixture f;
    const auto outcome = f.start(VOR91Emulator::makeEffect("Source"), 10, 7, "Native");
    f.context.advance(1.0);
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_EQ(f.context.statuses.back(),
              "PCM rejected the PCM 90-compatible write · retrying with native VOR 91 addressing…");
    EXPECT_TRUE(f.context.logged("Register write compatibility attempt failed; trying VOR 91 native format"));
    ASSERT_EQ(f.editor.sent.size(), 2u);
    EXPECT_EQ(f.editor.sent[1].first, dump(VOR91Emulator::makeEffect("Source"), "Native", 10, 7, true));
    EXPECT_EQ(f.editor.sent[1].second, "Write R1 0.7 · VOR 91-native");
    // Attempts count from 0, so 1 is the native form, after which no fallback is left.
    EXPECT_EQ(f.writes.attempt(), 1);
    EXPECT_FALSE(f.writes.hasNativeFallback());
    // The first attempt's confirmation at 2.25 s is void: the native form is in flight.
    f.context.advance(1.5);
    EXPECT_EQ(outcome->completions, 0);
    f.context.advance(1.0);
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(f.writes.attempt(), 1); // kept after the end
}

TEST(RegisterWrites, TwoFailuresRejectTheWriteOnce)
{
    Fixture f;
    const auto outcome = f.start(VOR91Emulator::makeEffect("Source"), 9, 0, "Refused");
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_EQ(outcome->completions, 0);
    // The failure callback gets the short reason, while the alert below carries the longer advice
    // for the user.
    EXPECT_EQ(outcome->failures, std::vector<std::string>{rejected});
    EXPECT_EQ(f.context.statuses.back(), "VOR 91 rejected the register write.");
    EXPECT_EQ(f.context.alert, "PCM rejected both compatible and native writes to the selected R0/R1 slot. Verify "
                               "Control 3.7 → SysEx Receive is On and that the displayed destination really is an "
                               "internal register.");
    EXPECT_EQ(f.context.logLines.back(), "PCM Failure response for register write");
    EXPECT_FALSE(f.writes.isWriting());
    EXPECT_EQ(f.editor.sent.size(), 2u);
    // A later Failure is nobody's.
    EXPECT_FALSE(f.writes.failureArrived());
    f.context.advance(10);
    EXPECT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->completions, 0);
}

TEST(RegisterWrites, AWriteHeldForTheMetadataRepliesTakesNoFailureBeforeItGoes)
{
    Fixture f;
    // With metadata replies outstanding, the fake puts the send into `held` instead of letting it
    // go, and the test releases it by calling the stored function.
    f.editor.repliesPending = true;
    const auto outcome = f.start(VOR91Emulator::makeEffect("Held"), 9, 4, "Held");
    EXPECT_TRUE(f.editor.sent.empty());
    EXPECT_TRUE(f.writes.isHeldBack());
    // A Failure now answers a metadata request.
    EXPECT_FALSE(f.writes.failureArrived());
    // The ignored Failure must not use up the retry, or the write would have a single attempt once
    // it goes.
    EXPECT_TRUE(f.writes.hasNativeFallback());
    ASSERT_EQ(f.editor.held.size(), 1u);
    f.editor.held[0]();
    ASSERT_EQ(f.editor.sent.size(), 1u);
    EXPECT_FALSE(f.writes.isHeldBack());
    EXPECT_TRUE(f.writes.failureArrived());
    // After the release a Failure belongs to the write again, so the native form follows as the
    // second send.
    EXPECT_EQ(f.editor.sent.size(), 2u);
    EXPECT_TRUE(outcome->failures.empty());
}

TEST(RegisterWrites, WritesThatLeaveNoConfirmationAreNotStored)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> arrange;
        // How long the case needs to end: a send error shows almost at once, a missing
        // confirmation after the 3.00 s limit, hence 3.1.
        double wait;
        std::string error;
    };
    const std::vector<Case> cases{
        {"send error", [](Fixture& f) { f.editor.sendFailure = "The MIDI destination is gone."; }, 0.1,
         "The MIDI destination is gone."},
        {"send never confirmed", [](Fixture& f) { f.editor.confirmsSends = false; }, 3.1,
         "MIDI output did not confirm the write to R0 4.9 within 3.00 s; it was not reported as stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The fault is set up before the write starts, because the send happens within `start`.
        c.arrange(f);
        const auto outcome = f.start(VOR91Emulator::makeEffect("Source"), 9, 49, "Lost");
        f.context.advance(c.wait);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_EQ(outcome->failures, std::vector<std::string>{c.error});
        EXPECT_EQ(f.context.alert, c.error);
        EXPECT_FALSE(f.writes.isWriting());
        EXPECT_EQ(f.editor.writeEnds, 1);
        // No native retry follows a failed send.
        EXPECT_FALSE(f.writes.failureArrived());
        EXPECT_EQ(f.editor.sent.size(), 1u);
        // A long stretch of time shows that no timer of the ended write is left to report again.
        f.context.advance(200);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_EQ(outcome->failures.size(), 1u);
    }
}

TEST(RegisterWrites, OnlyTheNativeRetrysOwnConfirmationCounts)
{
    // A Failure can come before the output confirms the compatible send; its confirmation is
    // then late, and only the native send's own confirmation starts the quiet period.
    for (const bool nativeConfirmed : {false, true}) {
        SCOPED_TRACE(nativeConfirmed ? "native send confirmed" : "only the compatible send confirmed");
        Fixture f;
        f.editor.confirmsSends = false;
        const auto outcome = f.start(VOR91Emulator::makeEffect("Source"), 9, 8, "Retry");
        EXPECT_TRUE(f.writes.failureArrived());
        // Both sends are still unconfirmed: index 0 is the compatible form, index 1 the native
        // one.
        ASSERT_EQ(f.editor.unconfirmed.size(), 2u);
        f.editor.unconfirmed[nativeConfirmed ? 1 : 0]();
        // 3.1 s exceeds both the 2.25 s quiet period and the 3.00 s limit for a confirmation, so
        // the write has ended in either case and the outcome shows which of the two applied.
        f.context.advance(3.1);
        if (nativeConfirmed) {
            EXPECT_EQ(outcome->completions, 1);
            EXPECT_TRUE(outcome->failures.empty());
        } else {
            EXPECT_EQ(outcome->completions, 0);
            EXPECT_EQ(outcome->failures, std::vector<std::string>{"MIDI output did not confirm the write to R0 0.8 "
                                                                  "within 3.00 s; it was not reported as stored."});
        }
        EXPECT_FALSE(f.writes.isWriting());
        f.context.advance(10);
        // Completions and failures add up to one: the write ends exactly once, whichever
        // confirmation came.
        EXPECT_EQ(outcome->completions + int(outcome->failures.size()), 1);
    }
}

TEST(RegisterWrites, OfflineModeBeforeTheNativeRetryEndsTheWrite)
{
    Fixture f;
    const auto outcome = f.start(VOR91Emulator::makeEffect("Source"), 9, 3, "Unsent");
    f.context.advance(0.5);
    f.editor.offline = true;
    // The Failure still counts as taken, since it answers the compatible form that did go out. The
    // write ends right here, because its retry may not be sent in Offline mode.
    EXPECT_TRUE(f.writes.failureArrived());
    EXPECT_FALSE(f.writes.isWriting());
    EXPECT_EQ(outcome->completions, 0);
    EXPECT_EQ(outcome->failures, std::vector<std::string>{"Offline mode is on; the register write was not sent."});
    EXPECT_TRUE(f.context.logged("Offline mode: Write R0 0.3 · VOR 91-native was not sent"));
    EXPECT_EQ(f.editor.sent.size(), 1u);
}

TEST(RegisterWrites, ASecondWriteIsRefusedWhileOneWaitsAndABrokenOneChangesNothing)
{
    Fixture f;
    const auto first = f.start(VOR91Emulator::makeEffect("First"), 9, 1, "First");
    // The refusal is thrown to the caller and leaves the running write alone: its description
    // stays and it completes as usual.
    EXPECT_THROW(f.start(VOR91Emulator::makeEffect("Second"), 9, 2, "Second"), std::runtime_error);
    EXPECT_EQ(f.writes.description(), "R0 0.1");
    f.context.advance(3);
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(f.editor.sent.size(), 1u);

    PCMEffect broken = VOR91Emulator::makeEffect("Broken");
    broken.type1Parameters.clear(); // no binary form
    EXPECT_ANY_THROW(f.start(broken, 9, 1, "Broken"));
    EXPECT_FALSE(f.writes.isWriting());
    EXPECT_EQ(f.editor.sent.size(), 1u);
    // The single stop belongs to the first write. An effect that cannot be encoded is thrown out
    // before the metadata requests are touched, so a failed start leaves nothing to undo.
    EXPECT_EQ(f.editor.metadataStops, 1);
}

TEST(RegisterWrites, QueuedRenamesGoOneByOneOnceNoWriteRuns)
{
    Fixture f;
    const PCMLibraryPreset a{9, 1, "A", "Hall"};
    const PCMLibraryPreset b{9, 2, "B", "Hall"};
    // The first write's completion starts another write, as a store of several slots does.
    for (const auto& slot : {a, b}) // renames rewrite what the bank dump left in the slot
        f.rig.bankCache().putDumpedEffect(slot.id(), VOR91Emulator::makeEffect(slot.name));
    std::shared_ptr<Fixture::Outcome> second;
    // The completion calls `write` again from inside the first write's end. That works because the
    // first write no longer counts as running by then; otherwise the call would throw as a second
    // write does. The failure callback is left out here.
    f.writes.write(VOR91Emulator::makeEffect("One"), 9, 5, "One",
                   [&] { second = f.start(VOR91Emulator::makeEffect("Two"), 9, 6, "Two"); });
    f.writes.queueRename(a, "First A");
    f.writes.queueRename(b, "B");
    // The replacement also loses its place: the slot's rename moves behind the one for 0.2, so the
    // order becomes b, then a.
    f.writes.queueRename(a, "Second A"); // replaces the earlier rename of the slot
    EXPECT_EQ(f.writes.queuedRenames(), (std::vector<QueuedRegisterRename>{{b, "B"}, {a, "Second A"}}));
    EXPECT_EQ(f.context.logLines.back(), "Rename of R0 0.1 to Second A waits for the register write in progress");

    f.context.advance(2.25);
    ASSERT_TRUE(second);
    EXPECT_TRUE(f.writes.isWriting());
    EXPECT_EQ(f.editor.sent.back().second, "Write R0 0.6 · PCM 90-compatible"); // the second write came first
    // The end of the second write lets the queue move on, and one rename is taken from it.
    f.context.advance(2.25);
    EXPECT_EQ(second->completions, 1);
    // Only the first queued rename has gone: R0 0.2 is rewritten under its new name.
    EXPECT_EQ(f.editor.sent.back().second, "Write R0 0.2 · PCM 90-compatible");
    EXPECT_EQ(f.writes.queuedRenames(), (std::vector<QueuedRegisterRename>{{a, "Second A"}}));
    // Dropping empties the queue but does not touch the rename already sent for 0.2, which is
    // confirmed by the next 2.25 s.
    f.writes.dropQueuedRenames();
    EXPECT_TRUE(f.writes.queuedRenames().empty());
    f.context.advance(2.25);
    EXPECT_EQ(f.rig.bankCache().dumpedEffect(b.bank, b.program)->name, "B");
    EXPECT_EQ(f.rig.bankCache().dumpedEffect(a.bank, a.program)->name, "A");
    // Three sends in all: the writes to 0.5 and 0.6 and the rename of 0.2. The dropped rename of
    // 0.1 sent nothing.
    EXPECT_EQ(f.editor.sent.size(), 3u);
}

} // namespace
} // namespace ostrel
