/*
 * Checks the decisions QuietReadOwners takes for reads that wait for a quiet input, each belonging
 * to an owner such as a load, a Follow read or a start-up action. The tests follow a read through
 * its life: whether it is still wanted, which format it asks in, who learns that it was armed, and
 * who is released when the wait expires or is stopped. The last two cover a stale reply, which can
 * send a read in progress back into the wait. Owners act on shared lanes (selection, generations,
 * startup, ingress, quiescence) and on a fake host that records its calls as text, so order
 * matters in those lists.
 */
#include "editor/session/reading/QuietReadOwners.h"

#include "FakeReadingHost.h"
#include "ReadingLanesSetup.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;
constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

// The first preset is the program that frontPanelSelects reports, bank 1 program 5, and the second
// is any other program, so a case picks a match or a mismatch by choosing between them.
const PCMLibraryPreset slot1_05{1, 5, "Large Hall", "Halls"};
const PCMLibraryPreset slot2_03{2, 3, "Plate", "Plates"};

// The lanes come from ReadingLanesSetup and are handed to owners as one bundle, so a test changes
// a lane directly and then asks owners about it.
struct Fixture : ReadingLanesSetup {
    FakeReadingHost editor{context};
    QuietReadOwners owners{context, editor, editor, lanes};

    // Leaves ownerID and the generations at the record's own defaults; a case that depends on them
    // copies the matching value in. It is static because several cases build a record without
    // touching their fixture.
    static PendingPresetReadQuiescence record(Owner owner, std::optional<PCMLibraryPreset> preset = std::nullopt)
    {
        PendingPresetReadQuiescence r;
        r.owner = owner;
        r.preset = std::move(preset);
        return r;
    }
    // The device's front panel selected P1 5, reported by a product-qualified 0x15 when `product`.
    void frontPanelSelects(std::optional<PCMProductID> product)
    {
        // The 4 comes back below as the device ID of a format taken from a product-qualified
        // report.
        selection.frontPanelChanged(1, 5, 1, false, product, 4, "");
    }
};

TEST(QuietReadOwners, AnOwnerThatMovedOnNoLongerWantsItsRead)
{
    struct Case {
        const char* what;
        std::function<PendingPresetReadQuiescence(Fixture&)> setUp;
        // Empty means the read is still wanted; otherwise this is the exact text that explains why
        // it was stopped.
        std::optional<std::string> stale;
    };
    const std::string staleLoad = "Stopped a stale generated preset read before it could retain a loading owner.";
    const std::string staleSelected = "Stopped a stale selected-program read before it could retain a loading owner.";
    // The record always asks for slot 1/5 in the generation just started, while the argument is
    // what the Library says it is loading. Passing another slot makes the two disagree although
    // the generation is current.
    const auto load = [](Fixture& f, const PCMLibraryPreset& loading) {
        auto r = Fixture::record(Owner::generatedLoad, slot1_05);
        r.loadGeneration = f.generations.startLoad();
        f.editor.pendingLoad = loading;
        return r;
    };
    const Case cases[] = {
        {"the load in flight", [&](Fixture& f) { return load(f, slot1_05); }, std::nullopt},
        {"a load whose Library slot changed", [&](Fixture& f) { return load(f, slot2_03); }, staleLoad},
        {"a superseded load",
         [&](Fixture& f) {
             // The record has to take its generation before the supersede. It then holds N while
             // the current one is N + 1, even though the slot still matches.
             auto r = load(f, slot1_05);
             f.generations.supersede();
             return r;
         },
         staleLoad},
        {"the current Follow read",
         [](Fixture& f) {
             // The report moves the Follow generation on, so the record must copy it afterwards to
             // be current.
             f.frontPanelSelects(std::nullopt);
             auto r = Fixture::record(Owner::followSelection);
             r.followGeneration = f.selection.followGeneration();
             return r;
         },
         std::nullopt},
        {"a superseded Follow read",
         [](Fixture& f) {
             // Here the order is reversed: the record copies the generation first and the report
             // then makes it outdated.
             auto r = Fixture::record(Owner::followSelection);
             r.followGeneration = f.selection.followGeneration();
             f.frontPanelSelects(std::nullopt);
             return r;
         },
         "Stopped a superseded Follow PCM read and released its loading owner."},
        {"a Follow read of a program no longer selected",
         [](Fixture& f) {
             // The generation is current, so the mismatch between the playing program and the
             // record's preset is what makes this read stale.
             f.editor.playing = slot2_03;
             auto r = Fixture::record(Owner::followSelection, slot1_05);
             r.followGeneration = f.selection.followGeneration();
             return r;
         },
         "Stopped a stale Follow PCM read for a no-longer-selected preset."},
        {"the start-up read",
         [](Fixture& f) {
             // The operation's ID exists only once readiness has changed, and the record is
             // recognised by that ID.
             f.startup.readinessChanged();
             auto r = Fixture::record(Owner::startupRead);
             r.ownerID = *f.startup.operation();
             return r;
         },
         std::nullopt},
        {"a retired start-up read",
         [](Fixture& f) {
             f.startup.readinessChanged();
             auto r = Fixture::record(Owner::startupRead);
             // The ID must be copied before retire, which leaves no operation to read it from.
             r.ownerID = *f.startup.operation();
             f.startup.retire("a test retired it", false, false);
             return r;
         },
         "Stopped a retired startup Read PCM quiet lane."},
        {"the Creative start-up question's read",
         [](Fixture& f) {
             auto r = Fixture::record(Owner::startupCreativeRead);
             // The question carries the record's own ID, which is the link that keeps this read
             // wanted. The next case leaves the question out and the same kind of record is stale.
             f.editor.startupCreative = StartupActionRead{r.ownerID, std::nullopt};
             return r;
         },
         std::nullopt},
        {"a withdrawn Creative start-up question", [](Fixture&) { return Fixture::record(Owner::startupCreativeRead); },
         "Stopped a superseded Creative startup read."},
        {"Random Parameters waiting",
         [](Fixture& f) {
             auto r = Fixture::record(Owner::startupRandomParametersRead);
             f.editor.randomParameters = StartupActionRead{r.ownerID, std::nullopt};
             return r;
         },
         std::nullopt},
        {"Random Parameters started again",
         [](Fixture& f) {
             // A fresh token stands for a second start, so Random Parameters is waiting but under
             // an ID this record does not have.
             f.editor.randomParameters = StartupActionRead{f.context.makeToken(), std::nullopt};
             return Fixture::record(Owner::startupRandomParametersRead);
         },
         "Stopped a superseded Random Parameters startup read."},
        {"the program Load in PCM selected",
         [](Fixture& f) {
             // The selection names the awaited program itself, so the case needs no playing
             // preset.
             f.selection.awaitReadbackOf(slot1_05);
             return Fixture::record(Owner::selectedProgramRead, slot1_05);
         },
         std::nullopt},
        {"the program the front panel selected, awaiting its read",
         [](Fixture& f) {
             // No program is named here, so the one the host says is playing has to confirm the
             // record's preset.
             f.selection.awaitReadback();
             f.editor.playing = slot1_05;
             return Fixture::record(Owner::selectedProgramRead, slot1_05);
         },
         std::nullopt},
        {"a selected program the device no longer plays",
         [](Fixture& f) {
             // The selection awaits 2/3 while the record wants 1/5; reading now would answer for
             // the wrong program.
             f.selection.awaitReadbackOf(slot2_03);
             return Fixture::record(Owner::selectedProgramRead, slot1_05);
         },
         staleSelected},
        {"a selected program's read without a program",
         [](Fixture&) { return Fixture::record(Owner::selectedProgramRead); }, staleSelected},
        {"the user's Read PCM", [](Fixture&) { return Fixture::record(Owner::manualRead); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const auto r = c.setUp(f);
        EXPECT_EQ(f.owners.staleReason(r), c.stale);
    }
}

// A product-qualified front panel report decides the format of a Follow read, but only when its
// program agrees with the one being read. Other owners rely on what the route has proved, except
// for a program that exists on one product alone.
TEST(QuietReadOwners, AReadAsksInTheFormatItsSelectionOrTheRouteProved)
{
    struct Case {
        const char* what;
        Owner owner;
        std::optional<PCMLibraryPreset> preset;
        std::optional<PCMProductID> reported; // the front panel's 0x15, when it sent one
        std::optional<PCMProductID> proven;
        // From here on the fields are the expected format; the ones above are the input.
        std::optional<PCMProductID> product;
        std::optional<uint8_t> deviceID;
        bool retries;
    };
    // Bank 6 settles the product by itself: the case proves pcm90 and still expects pcm91, without
    // a device ID because no Follow report is behind it.
    const PCMLibraryPreset p6_01{6, 1, "", ""};
    const Case cases[] = {
        {"Follow of a VOR 91's 0x15", Owner::followSelection, slot1_05, pcm91, std::nullopt, pcm91, 4, true},
        {"Follow of a 0x15 on a proven VOR 91", Owner::followSelection, std::nullopt, pcm90, pcm91, pcm91, 4, true},
        {"Follow of a PCM 90's 0x15", Owner::followSelection, std::nullopt, pcm90, std::nullopt, pcm90, 4, true},
        {"Follow of another bank than reported", Owner::followSelection, slot2_03, pcm91, std::nullopt, std::nullopt,
         std::nullopt, false},
        {"Follow of channel MIDI", Owner::followSelection, slot1_05, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, false},
        {"a P6 program: only a VOR 91 has it", Owner::generatedLoad, p6_01, pcm91, pcm90, pcm91, std::nullopt, false},
        {"the proven product", Owner::manualRead, slot1_05, pcm91, pcm90, pcm90, std::nullopt, false},
        {"nothing proven", Owner::manualRead, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The proven product is told to both hosts before the report arrives. In the second case
        // the report says pcm90 and the proof says pcm91, and the format must come out as pcm91.
        f.selectionEditor.vor91 = c.proven == pcm91;
        f.editor.proven = c.proven;
        // The report is always for program 1/5. The Follow case that reads 2/3 therefore gets no
        // product from it, and a manual read of 1/5 ignores it in favour of the proven one.
        f.frontPanelSelects(c.reported);
        const QuietReadFormat format = f.owners.readFormat(Fixture::record(c.owner, c.preset));
        EXPECT_EQ(format.product, c.product);
        EXPECT_EQ(format.deviceID, c.deviceID);
        // The one retry goes with a Follow read whose format rests on a qualified report; the same
        // cases are the ones that carry a device ID.
        EXPECT_EQ(format.retriesQualifiedFollowOnce, c.retries);
    }
}

TEST(QuietReadOwners, AnArmedReadGoesToItsOwnerAndToRandomParametersWaitingForTheDevice)
{
    struct Case {
        Owner owner;
        std::vector<std::string> calls;
        bool randomParametersTakesIt;
    };
    // Random Parameters can share nearly any read, because it just needs a known state. A
    // generated load and the Creative question's read are kept from it, as the first and fourth
    // rows show.
    const Case cases[] = {
        {Owner::generatedLoad, {}, false},
        {Owner::followSelection, {"random parameters read"}, true},
        {Owner::startupRead, {"random parameters read"}, true},
        {Owner::startupCreativeRead, {"creative read"}, false},
        {Owner::startupRandomParametersRead, {"random parameters read"}, true},
        {Owner::selectedProgramRead, {"random parameters read"}, true},
        {Owner::manualRead, {"random parameters read"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.owner));
        Fixture f;
        // All three possible takers are waiting in each case, so a token that lands with the wrong
        // one is noticed.
        f.startup.readinessChanged();
        f.editor.startupCreative = StartupActionRead{f.context.makeToken(), std::nullopt};
        f.editor.randomParameters = StartupActionRead{f.context.makeToken(), std::nullopt};
        const UUID token = f.context.makeToken();
        f.owners.readArmed(c.owner, token);
        EXPECT_EQ(f.editor.calls, c.calls);
        EXPECT_EQ(f.editor.randomParameters->expectedReadToken == token, c.randomParametersTakesIt);
        // The start-up lane binds the token only for its own read. That read then has two takers,
        // since Random Parameters takes the same token.
        EXPECT_EQ(f.startup.token() == token, c.owner == Owner::startupRead);
    }

    Fixture f; // Random Parameters that has a read of its own keeps it
    const UUID own = f.context.makeToken();
    f.editor.randomParameters = StartupActionRead{f.context.makeToken(), own};
    // The newly armed token is different from the one already held, so overwriting it would show.
    f.owners.readArmed(Owner::manualRead, f.context.makeToken());
    EXPECT_TRUE(f.editor.calls.empty());
    EXPECT_EQ(f.editor.randomParameters->expectedReadToken, own);
}

// An expired wait first goes to the action that can recover or cancel itself. Where none takes it,
// the preset operations are superseded, the scheduled Follow read is dropped and the user gets an
// error.
TEST(QuietReadOwners, AnExpiredWaitReleasesItsOwnerOrEveryReadOwner)
{
    // Doubles as a marker: the cases that expect this status are the ones in which all read owners
    // are released.
    const std::string released = "Read PCM stopped before its request: an earlier MIDI SysEx message never completed.";
    struct Case {
        const char* what;
        Owner owner;
        std::function<void(Fixture&, PendingPresetReadQuiescence&)> setUp;
        std::vector<std::string> calls;
        std::string status; // none: the owner's own
        std::vector<std::string> errors;
    };
    const std::string stalled = "The editor released the stalled Read PCM operation because an earlier inbound SysEx "
                                "message did not finish. No Current Edit Buffer request was sent.";
    const auto none = [](Fixture&, PendingPresetReadQuiescence&) {};
    const Case cases[] = {
        {"a Creative load takes its load back",
         Owner::generatedLoad,
         [](Fixture& f, PendingPresetReadQuiescence& r) {
             // The 7 has no meaning beyond turning up in the recorded call, which proves that the
             // record's own generation is passed on.
             r.loadGeneration = 7;
             // With this set the host accepts the recovery, so the list ends after it. The next
             // case leaves it unset: the same call is made, is declined, and a supersede follows.
             f.editor.creativeRecovers = true;
         },
         {"recover 7"},
         "Creative Random stopped after an incomplete MIDI message; its previous state is being restored.",
         {}},
        {"a Library load",
         Owner::generatedLoad,
         [](Fixture&, PendingPresetReadQuiescence& r) { r.loadGeneration = 7; },
         {"recover 7", "supersede"},
         released,
         {stalled}},
        {"the Creative start-up question", Owner::startupCreativeRead, none, {"cancel question: the reason"}, "", {}},
        {"Random Parameters",
         Owner::startupRandomParametersRead,
         none,
         {"cancel random parameters: its Read PCM lane never became quiet"},
         "Random Parameters was not started because its Read PCM lane never became quiet.",
         {"Random Parameters could not read a known starting state: the reason"}},
        {"the start-up read with Random Parameters waiting",
         Owner::startupRead,
         [](Fixture& f, PendingPresetReadQuiescence&) {
             // A waiting Random Parameters changes the outcome of a start-up expiry: it is
             // cancelled with its own message and the general release does not run. Compare the
             // plain start-up case below, which ends in a supersede.
             f.editor.randomParameters = StartupActionRead{f.context.makeToken(), std::nullopt};
         },
         {"cancel random parameters: startup Read PCM could not obtain a quiet MIDI lane"},
         "Random Parameters was not started because startup Read PCM could not obtain a quiet MIDI lane.",
         {"Random Parameters is still waiting for a known PCM state; the earlier MIDI message never completed."}},
        {"the start-up read", Owner::startupRead, none, {"supersede"}, released, {stalled}},
        {"a Follow read", Owner::followSelection, none, {"supersede"}, released, {stalled}},
        {"the user's Read PCM", Owner::manualRead, none, {"supersede"}, released, {stalled}},
    };
    // Each case runs with and without an unfinished message. The flag changes what the ingress
    // does and must leave calls, statuses and errors the same.
    for (const bool incomplete : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (incomplete ? ", a message still arriving" : ""));
            Fixture f;
            // Creates the operation whose ID is copied into the record below; reading it without
            // this step would dereference an empty optional.
            f.startup.readinessChanged();
            f.frontPanelSelects(std::nullopt); // a Follow read is scheduled and its readback awaited
            auto r = Fixture::record(c.owner);
            r.ownerID = *f.startup.operation();
            // Runs after the common values are in place, so a case can add its load generation or
            // change its host last.
            c.setUp(f, r);
            f.owners.expired(r, incomplete, "the reason");

            EXPECT_EQ(f.editor.calls, c.calls);
            // A message still arriving may deliver its tail after the wait is over, so the tail is
            // quarantined; with a complete input there is nothing to hold back.
            EXPECT_EQ(f.ingress.quarantinesExpiredRead(), incomplete);
            EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(),
                      incomplete ? f.queue.now() + f.reads.drainInterval() : distantPast)
                << "late replies are kept out for a drain interval";
            // Both start-up cases lose their operation, including the one that Random Parameters
            // answered; for other owners it lives on.
            EXPECT_EQ(f.startup.operation().has_value(), c.owner != Owner::startupRead);
            // The Creative question has no expected text here because its host reports for itself.
            if (!c.status.empty()) {
                EXPECT_EQ(f.context.statuses.back(), c.status);
            }
            EXPECT_EQ(f.context.errors, c.errors);
            const bool releasesAll = c.status == released;
            // The general release cancels the scheduled Follow read whichever owner expired, while
            // an action that dealt with its own expiry leaves it waiting.
            EXPECT_EQ(f.selection.hasFollowReadWaiting(), !releasesAll);
            // The awaited readback outlives a general release unless the expired read was the
            // Follow read itself. For a manual read the second half is true and the readback
            // stays; for Follow both halves are false and it is gone.
            EXPECT_EQ(f.selection.isAwaitingReadback(), !releasesAll || c.owner != Owner::followSelection);
        }
    }
}

// Stopping ends the preset operations for each of these owners, in the order supersede, then
// dropping the Library load. The awaited program is treated differently: the Follow and
// selected-program reads were made to confirm it, so it ends with them, while a manual read leaves
// it to be confirmed later.
TEST(QuietReadOwners, AStoppedWaitEndsThePresetOperationsAndAFollowedReadback)
{
    for (const Owner owner : {Owner::followSelection, Owner::selectedProgramRead, Owner::manualRead}) {
        SCOPED_TRACE(int(owner));
        Fixture f;
        // Names a program, so that both the awaited readback and the device-only selection are
        // there to be kept or cleared.
        f.selection.awaitReadbackOf(slot1_05);
        f.owners.stopped(owner);
        EXPECT_EQ(f.editor.calls, (std::vector<std::string>{"supersede", "drop library load"}));
        EXPECT_EQ(f.selection.isAwaitingReadback(), owner == Owner::manualRead);
        EXPECT_EQ(f.selection.deviceOnlySelection().has_value(), owner == Owner::manualRead);
    }
}

TEST(QuietReadOwners, AStaleReplyWithoutAReadMakesTheLoadInFlightWaitForQuiet)
{
    Fixture f;
    // Nothing is read or loaded yet, so the reply has one effect: unsolicited dumps are ignored
    // for a drain interval from now.
    f.owners.staleReplyArrived();
    EXPECT_TRUE(f.editor.calls.empty());
    EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(), f.queue.now() + f.reads.drainInterval());
    EXPECT_FALSE(f.quiescence.loadRequiringQuiet());

    const uint64_t generation = f.generations.startLoad();
    f.owners.staleReplyArrived();
    // The load is only marked with its generation. No wait begins here, since no read is armed
    // that would have to start over.
    EXPECT_EQ(f.quiescence.loadRequiringQuiet(), generation);
    EXPECT_TRUE(f.context.logged("Generation " + std::to_string(generation) +
                                 " requires quiet/reselect/read after a stale pre-token Current Edit Buffer"));
    EXPECT_FALSE(f.quiescence.pending());
}

// When a reply from an older request arrives during a read, the answer to that read can no longer
// be told apart from it. The read gives up its token and waits under the owner it was serving,
// which is worked out from who holds that token or which load is in flight.
TEST(QuietReadOwners, AStaleReplyDuringAReadStartsItOverForItsOwnerOnceQuiet)
{
    struct Case {
        const char* what;
        // Takes the armed read's token, since ownership is mostly expressed by who expects that
        // token.
        std::function<void(Fixture&, const UUID& read)> setUp;
        Owner owner;
        std::optional<PCMLibraryPreset> preset;
    };
    const Case cases[] = {
        {"a Library load",
         [](Fixture& f, const UUID&) {
             f.generations.startLoad();
             f.editor.pendingLoad = slot1_05;
         },
         Owner::generatedLoad, slot1_05},
        {"the Creative start-up question's read",
         [](Fixture& f, const UUID& read) {
             // Both actions expect the same read, and the Creative question wins. In the next case
             // its expected read is empty, so the read falls to Random Parameters.
             f.editor.startupCreative = StartupActionRead{f.context.makeToken(), read};
             f.editor.randomParameters = StartupActionRead{f.context.makeToken(), read};
         },
         Owner::startupCreativeRead, std::nullopt},
        {"Random Parameters' read",
         [](Fixture& f, const UUID& read) {
             f.editor.startupCreative = StartupActionRead{f.context.makeToken(), std::nullopt};
             f.editor.randomParameters = StartupActionRead{f.context.makeToken(), read};
         },
         Owner::startupRandomParametersRead, std::nullopt},
        {"the start-up read",
         [](Fixture& f, const UUID& read) {
             f.startup.readinessChanged();
             // Binding the token to the start-up lane is what marks the read as its own; a running
             // operation alone would not link the two.
             f.startup.readArmed(read);
         },
         Owner::startupRead, std::nullopt},
        {"a load whose Library slot was dropped",
         [](Fixture& f, const UUID&) {
             // A load is in flight but the Library names no slot for it, so it can't be repeated
             // as a load. The fallback is a manual read of the program that is playing.
             f.generations.startLoad();
             f.editor.playing = slot2_03;
         },
         Owner::manualRead, slot2_03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Armed before the case's setup, which needs the token to hand it to an owner.
        const UUID read = f.reads.arm(std::nullopt, std::nullopt, false);
        c.setUp(f, read);
        bool completed = false;
        // Planted in the host so that the test can follow it into the waiting record.
        f.editor.completion = [&] { completed = true; };
        f.owners.staleReplyArrived();

        const auto& waiting = f.quiescence.pending();
        ASSERT_TRUE(waiting);
        EXPECT_EQ(waiting->owner, c.owner);
        EXPECT_EQ(waiting->preset, c.preset);
        EXPECT_FALSE(f.reads.token()) << "the read gave way to the wait";
        if (c.owner == Owner::generatedLoad) {
            // The load must still be in flight under the same generation, or the repeated read
            // would later count as stale.
            EXPECT_EQ(waiting->loadGeneration, *f.generations.inFlight());
            ASSERT_TRUE(waiting->completion);
            // Calling the record's completion and seeing the flag change proves that it leads to
            // the host's one.
            waiting->completion();
            EXPECT_TRUE(completed) << "the load's completion waits with it";
        }
        // The ID the record must carry so that staleReason still recognises its owner after the
        // wait. Owners without an ID, the load and the manual read, give an empty value and the
        // check is skipped.
        const std::optional<UUID> ownerID =
            c.owner == Owner::startupCreativeRead           ? std::optional(f.editor.startupCreative->id)
            : c.owner == Owner::startupRandomParametersRead ? std::optional(f.editor.randomParameters->id)
            : c.owner == Owner::startupRead                 ? f.startup.operation()
                                                            : std::nullopt;
        if (ownerID) {
            EXPECT_EQ(waiting->ownerID, *ownerID);
        }
    }
}

} // namespace
} // namespace ostrel
