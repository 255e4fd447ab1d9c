/*
 * Exercises the comparison snapshot slots against a fake session and editor: capturing, renaming,
 * clearing, loading a set, and finding a slot or a starting preset again. A capture combines the
 * sound held by the context with the starting preset held by the editor, fills the slot and makes
 * it active. The fakes carry the conditions that refuse an action, and record the status, error
 * and log texts it leaves behind. When the operation gate is closed, capture, rename, clear and
 * loading a set leave the slots alone.
 */
#include "editor/session/snapshots/ComparisonSnapshots.h"

#include "../FakeSessionContext.h"
#include "FakeSnapshotsHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// Equal arguments give equal effects, which lets the tests recognise a captured sound by building
// it again.
PCMEffect sound(const std::string& name, uint8_t algorithm = 1)
{
    PCMEffect effect;
    effect.name = name;
    effect.algorithmID = algorithm;
    return effect;
}

// The slot number is not checked here, so a test can also build snapshots that belong to no slot.
PCM91ComparisonSnapshot snapshotIn(int slot, const std::string& name, FakeSessionContext& context)
{
    PCM91ComparisonSnapshot snapshot;
    snapshot.id = context.makeToken();
    snapshot.slot = slot;
    snapshot.name = name;
    return snapshot;
}

// Starts out ready to capture, with a sound and a known starting preset. Tests take one of these
// away, or set a flag, to see a refusal.
struct Fixture {
    Fixture()
    {
        context.sound = sound("Hall");
        editor.starting = PCMLibraryPreset{2, 15, "Bright Hall", "Halls"};
    }
    FakeSessionContext context;
    FakeSnapshotsHost editor;
    ObservableObject owner;
    // Declared last because it is built from the three members above: they must exist before it
    // and outlive it.
    ComparisonSnapshots slots{context, editor, owner};
};

TEST(ComparisonSnapshots, CaptureTakesTheSoundAndItsStartingPresetAndARecaptureKeepsTheSnapshotsIdentity)
{
    Fixture f;
    f.context.product = PCMProductID::pcm90;
    f.context.alert = "an earlier error";
    int announcements = 0;
    // The connection has to be kept in a variable for as long as announcements are to be counted.
    auto watch = f.owner.objectWillChange().connect([&] { ++announcements; });
    f.slots.capture(4);

    const auto first = f.slots.snapshot(4);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->slot, 4);
    // The default name counts from one and has two digits, so slot 4 becomes "Snapshot 05". The
    // log line uses the same number without padding.
    EXPECT_EQ(first->name, "Snapshot 05");
    EXPECT_EQ(first->effect, sound("Hall"));
    EXPECT_EQ(first->sourceProduct, PCMProductID::pcm90);
    EXPECT_EQ(first->baseFactoryBank, 2);
    EXPECT_EQ(first->baseFactoryProgram, 15);
    EXPECT_EQ(first->baseFactoryName, "Bright Hall");
    EXPECT_EQ(first->baseKind, PCM91ComparisonSnapshotBaseKind::factory);
    EXPECT_EQ(first->createdAt, f.context.date());
    EXPECT_EQ(f.slots.active(), 4);
    // A successful capture also takes down an alert left by something earlier.
    EXPECT_FALSE(f.context.alert);
    EXPECT_EQ(f.context.statuses.back(), "Captured Snapshot 05 from starting preset P2 1.5 Bright Hall.");
    EXPECT_EQ(f.context.logLines.back(), "Captured comparison Snapshot 5: Snapshot 05");
    EXPECT_EQ(announcements, 2) << "the slots and the active slot";

    // A later capture into the same slot from a register keeps id, creation date and name.
    f.slots.rename(4, "Mine");
    // Clearing the active slot first means that the final check can pass only if the second
    // capture sets it again.
    f.slots.setActiveSlot(std::nullopt);
    // A minute passes so that the modification time can be told from the creation time, which must
    // stay as it was.
    f.context.clock += 60;
    f.context.sound = sound("Plate", 2);
    // Bank 10 is a register bank, so the base kind has to change from factory to register_ along
    // with the sound.
    f.editor.starting = PCMLibraryPreset{10, 3, "Stored", "User register"};
    f.slots.capture(4);
    const auto second = f.slots.snapshot(4);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->createdAt, first->createdAt);
    EXPECT_EQ(second->modifiedAt, f.context.date());
    EXPECT_EQ(second->name, "Mine");
    EXPECT_EQ(second->effect, sound("Plate", 2));
    EXPECT_EQ(second->baseKind, PCM91ComparisonSnapshotBaseKind::register_);
    EXPECT_EQ(f.slots.active(), 4);
}

// Each thing that holds the device, or a sound without a known start, stops a capture and
// greys out the Capture command; a refused capture leaves every slot as it was.
// The preset a sound starts from, as its snapshots record it: only one they all agree on counts.
TEST(ComparisonSnapshots, TheSnapshotsOfASoundNameItsBaseOnlyWhenTheyAgree)
{
    using Kind = PCM91ComparisonSnapshotBaseKind;
    // Each snapshot gets the base name "Mine", so the loop below can tell whether a name was taken
    // from the snapshot.
    auto based = [](const PCMEffect& effect, uint8_t bank, uint8_t program, std::optional<Kind> kind) {
        PCM91ComparisonSnapshot snapshot;
        snapshot.effect = effect;
        snapshot.baseFactoryBank = bank;
        snapshot.baseFactoryProgram = program;
        snapshot.baseFactoryName = "Mine";
        snapshot.baseKind = kind;
        return snapshot;
    };
    const PCMEffect hall = sound("Hall"), plate = sound("Plate");
    struct Case {
        const char* name;
        std::optional<PCMEffect> sound;
        std::vector<PCM91ComparisonSnapshot> snapshots;
        std::optional<std::string> base; // the slot id
    };
    // Banks 9 and 10 are the registers R0 and R1. A missing kind is worked out from the bank, so
    // 10:4 counts as a register and 2:15 as a factory preset. A recorded kind that contradicts its
    // bank yields no base. Snapshots of other sounds are left out before the comparison, so they
    // can neither supply a base nor spoil an agreement.
    const Case cases[] = {
        {"no sound", std::nullopt, {based(hall, 2, 15, Kind::factory)}, std::nullopt},
        {"a factory base", hall, {based(hall, 2, 15, Kind::factory)}, "2:15"},
        {"a register base", hall, {based(hall, 9, 4, Kind::register_)}, "9:4"},
        {"an unrecorded register base", hall, {based(hall, 10, 4, std::nullopt)}, "10:4"},
        {"an unrecorded factory base", hall, {based(hall, 2, 15, std::nullopt)}, "2:15"},
        {"another sound's", hall, {based(plate, 2, 15, Kind::factory)}, std::nullopt},
        {"no such program", hall, {based(hall, 2, 50, Kind::factory)}, std::nullopt},
        {"a register kind outside R0/R1", hall, {based(hall, 3, 4, Kind::register_)}, std::nullopt},
        {"a factory kind in R0", hall, {based(hall, 9, 4, Kind::factory)}, std::nullopt},
        {"two that agree", hall, {based(hall, 2, 15, Kind::factory), based(hall, 2, 15, std::nullopt)}, "2:15"},
        {"two that differ",
         hall,
         {based(hall, 2, 15, Kind::factory), based(hall, 9, 15, Kind::register_)},
         std::nullopt},
        {"a differing one of another sound",
         hall,
         {based(hall, 2, 15, Kind::factory), based(plate, 3, 1, Kind::factory)},
         "2:15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = ComparisonSnapshots::uniqueBaseLocation(c.sound, c.snapshots, nullptr);
        EXPECT_EQ(base ? std::optional(base->id()) : std::nullopt, c.base);
        // Only a register base is required to carry the name recorded in the snapshot.
        if (base && isRegisterBank(base->bank)) {
            EXPECT_EQ(base->name, "Mine");
        }
    }
}

TEST(ComparisonSnapshots, WhatHoldsTheDeviceRefusesACaptureAndSaysWhy)
{
    // hold puts one obstacle into a fixture that could otherwise capture. A nullptr in status or
    // error means that nothing may be shown there.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> hold;
        const char* status; // what the status line says, or nullptr
        const char* error;  // the start of the error shown, or nullptr
    };
    // A running read gives the same error as a missing starting preset, while the closed gate and
    // the missing sound refuse without a word.
    const Case cases[] = {
        {"operation gate", [](Fixture& f) { f.context.operationsAllowed = false; }, nullptr, nullptr},
        {"Creative action", [](Fixture& f) { f.editor.creative = true; },
         "Creative Random is still loading and confirming its final PCM state · wait before capturing the Snapshot.",
         nullptr},
        {"Store/Copy", [](Fixture& f) { f.editor.registerWrite = true; },
         "Store/Copy is still pending · wait before capturing the Snapshot.", nullptr},
        {"read", [](Fixture& f) { f.editor.reading = true; }, nullptr, "A comparison Snapshot needs a known"},
        {"no starting preset", [](Fixture& f) { f.editor.starting.reset(); }, nullptr,
         "A comparison Snapshot needs a known"},
        {"no sound", [](Fixture& f) { f.context.sound.reset(); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Checked before the obstacle is put in place, so the refusal that follows is due to that
        // obstacle alone.
        EXPECT_TRUE(f.slots.canCapture());
        c.hold(f);
        // Comparing with a std::string compares the text; two plain character pointers would
        // compare addresses. In this row canCapture() is not checked, only that the capture itself
        // is refused.
        if (c.name != std::string("operation gate")) {
            EXPECT_FALSE(f.slots.canCapture());
        }
        f.slots.capture(0);
        EXPECT_EQ(f.slots.snapshots(), ComparisonSnapshots::Slots(ComparisonSnapshots::slotCount));
        EXPECT_FALSE(f.slots.active());
        if (c.status)
            EXPECT_EQ(f.context.statuses, std::vector<std::string>{c.status});
        else
            EXPECT_TRUE(f.context.statuses.empty());
        if (c.error) {
            ASSERT_EQ(f.context.errors.size(), 1u);
            // rfind with position 0 can match only at the very start, so this tests for a prefix.
            EXPECT_EQ(f.context.errors[0].rfind(c.error, 0), 0u) << f.context.errors[0];
        } else {
            EXPECT_TRUE(f.context.errors.empty());
        }
    }
    // What only greys the command out: the device is settling or a recall owns it.
    for (auto hold : {&FakeSnapshotsHost::settling, &FakeSnapshotsHost::recall}) {
        // The pointer to member sets one flag in a new fixture, so settling and recall are tested
        // separately.
        Fixture f;
        f.editor.*hold = true;
        EXPECT_FALSE(f.slots.canCapture());
    }
    Fixture f;
    // slotCount is the first number past the last slot. Both this and -1 must be ignored, although
    // the fixture is otherwise ready to capture.
    f.slots.capture(int(ComparisonSnapshots::slotCount));
    f.slots.capture(-1);
    EXPECT_EQ(f.slots.snapshots(), ComparisonSnapshots::Slots(ComparisonSnapshots::slotCount));
}

TEST(ComparisonSnapshots, RenameTrimsAndClearEndsTheActiveSlotOnlyWhenItWasActive)
{
    Fixture f;
    // Two captures in a row leave slot 2 active and slot 1 filled but inactive, which the clears
    // below depend on.
    f.slots.capture(1);
    f.slots.capture(2);
    struct Case {
        const char* given;
        const char* kept;
    };
    // Spaces, tabs and line breaks are trimmed at both ends. If nothing remains, the default name
    // for the slot returns, so slot 1 becomes "Snapshot 02" and does not keep "Wide room".
    for (const Case& c : {Case{"  Wide room \t", "Wide room"}, Case{" \n ", "Snapshot 02"}, Case{"", "Snapshot 02"}}) {
        f.slots.rename(1, c.given);
        EXPECT_EQ(f.slots.snapshot(1)->name, c.kept) << '"' << c.given << '"';
    }
    // Renaming an empty slot must not create a snapshot in it.
    f.slots.rename(7, "Nothing there");
    EXPECT_FALSE(f.slots.snapshot(7));
    // With the gate closed, neither call may act: a rename would show as "Refused", and a clear
    // would leave no snapshot to read the name from.
    f.context.operationsAllowed = false;
    f.slots.rename(1, "Refused");
    f.slots.clear(1);
    EXPECT_EQ(f.slots.snapshot(1)->name, "Snapshot 02");
    f.context.operationsAllowed = true;

    f.slots.clear(1); // slot 2 is active
    EXPECT_FALSE(f.slots.snapshot(1));
    EXPECT_EQ(f.slots.active(), 2);
    EXPECT_EQ(f.context.statuses.back(), "Cleared comparison Snapshot 2.");
    f.slots.clear(2);
    EXPECT_FALSE(f.slots.snapshot(2));
    EXPECT_FALSE(f.slots.active());
}

TEST(ComparisonSnapshots, ALoadedSetReplacesEverySlotByItsOwnSlotNumber)
{
    Fixture f;
    // Slot 0 is filled and active beforehand, so the load has both a snapshot and an active slot
    // to remove.
    f.slots.capture(0);
    PCM91SnapshotSet set;
    set.name = "Rooms";
    // Slots run from 0 to 23. The snapshots numbered 24 and -1 lie just outside and are dropped,
    // not moved to a free slot.
    set.snapshots = {snapshotIn(5, "Five", f.context), snapshotIn(23, "Last", f.context),
                     snapshotIn(24, "Beyond", f.context), snapshotIn(-1, "Before", f.context)};
    f.slots.loadSet(set);
    ComparisonSnapshots::Slots expected(ComparisonSnapshots::slotCount);
    expected[5] = set.snapshots[0];
    expected[23] = set.snapshots[1];
    EXPECT_EQ(f.slots.snapshots(), expected);
    EXPECT_EQ(f.slots.setName().get(), "Rooms");
    EXPECT_FALSE(f.slots.active());
    // The count is that of the set, so it says 4 although just two snapshots found a slot.
    EXPECT_EQ(f.context.statuses.back(), "Loaded Rooms · 4 comparison Snapshots.");
    EXPECT_EQ(f.context.logLines.back(), "Loaded comparison Snapshot set Rooms");

    // A refused load keeps the set name as well as the slots, so the two go on belonging together.
    f.context.operationsAllowed = false;
    f.slots.loadSet(PCM91SnapshotSet{});
    EXPECT_EQ(f.slots.snapshots(), expected);
    EXPECT_EQ(f.slots.setName().get(), "Rooms");
}

// A recorded state names its active slot and that slot's snapshot; Undo brings the slot back
// only while it still holds that snapshot.
TEST(ComparisonSnapshots, ARecordedActiveSlotCountsOnlyWhileItHoldsTheSameSnapshot)
{
    Fixture f;
    f.slots.capture(3);
    const auto id = f.slots.snapshotID(3);
    ASSERT_TRUE(id);
    struct Case {
        const char* name;
        std::optional<int> slot;
        std::optional<UUID> snapshot;
        std::optional<int> restored;
    };
    // The recorded ID is compared with what the slot holds now, and nothing equals nothing: slot 4
    // with no recorded ID is restored because it is still empty. Slot 24 would look just as empty,
    // so the range has to be checked on its own.
    const Case cases[] = {
        {"same snapshot", 3, id, 3},
        {"another snapshot", 3, f.context.makeToken(), std::nullopt},
        {"slot emptied since", 4, id, std::nullopt},
        {"empty then and now", 4, std::nullopt, 4},
        {"out of range", 24, std::nullopt, std::nullopt},
        {"no slot", std::nullopt, id, std::nullopt},
    };
    for (const auto& c : cases) {
        EditorHistoryState state;
        state.activeComparisonSnapshotSlot = c.slot;
        state.activeComparisonSnapshotID = c.snapshot;
        EXPECT_EQ(f.slots.restoredSlot(state), c.restored) << c.name;
    }
}

TEST(ComparisonSnapshots, TheStatusSaysWhatABackupWouldHold)
{
    struct Case {
        bool sound;
        std::set<uint8_t> banks;
        const char* status;
    };
    // Bank 9 is shown as R0 and bank 10 as R1. The parts present are joined with plus signs, the
    // edit buffer first.
    const Case cases[] = {
        {false, {}, "Snapshot: no PCM data captured yet"},
        {true, {}, "Snapshot contains: Current Edit Buffer"},
        {false, {10}, "Snapshot contains: R1"},
        {true, {9, 10}, "Snapshot contains: Current Edit Buffer + R0 + R1"},
    };
    for (const auto& c : cases) {
        Fixture f;
        // An old text is put in first, so a refresh that writes nothing cannot pass.
        f.slots.status() = "stale";
        if (!c.sound)
            f.context.sound.reset();
        f.editor.registerBanks = c.banks;
        f.slots.refreshStatus();
        EXPECT_EQ(f.slots.status().get(), c.status);
    }
}

} // namespace
} // namespace ostrel
