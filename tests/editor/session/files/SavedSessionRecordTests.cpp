/*
 * Checks how the running session becomes a saved record and how a record becomes a session again.
 * build() gathers from the editor's history, the settings, offline mode and the snapshots; apply()
 * spreads the same values back over them, clamping numbers and dropping slots and banks that do
 * not exist. restoredCreativeReturnLocation() works out where a creative action returns to, by
 * rules that depend on the record's schema version. The fakes share one context, so a sound
 * restored through the editor can be read back from it, and the editor's `calls` show the order of
 * the steps.
 */
#include "../FakeSessionContext.h"
#include "FakeFilesHost.h"
#include "SoundNamed.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SavedSessionRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Declaration order matters: offline mode and the settings refer to the context, editor and owner
// above them, and the record refers to all of these. The editor is given the context so that
// restoreSound() and restoreSourceProduct() have somewhere to put their values.
struct Fixture {
    FakeSessionContext context;
    FakeFilesHost editor{context};
    ObservableObject owner;
    OfflineMode offline{context, editor, editor, owner};
    DeviceSettings settings{context, editor, owner};
    SavedSessionRecord record{context, editor, offline, settings, owner};
};

// The slot number is only stored in the snapshot. The caller still chooses its place in the
// vector, and apply() goes by the stored number.
PCM91ComparisonSnapshot snapshotIn(int64_t slot, const std::string& name)
{
    PCM91ComparisonSnapshot snapshot;
    snapshot.slot = slot;
    snapshot.baseFactoryBank = 1;
    snapshot.baseFactoryProgram = 1;
    snapshot.baseKind = PCM91ComparisonSnapshotBaseKind::factory;
    snapshot.name = name;
    snapshot.effect = soundNamed(name);
    return snapshot;
}

TEST(SavedSessionRecord, KeepsTheSoundFromBeforeARunningCreativeActionWithoutWhatOnlyTheNewSoundHas)
{
    struct Case {
        const char* what;
        bool creativeRuns;
        std::optional<std::string> sound, baseline;
        bool dirty; // as the record says
    };
    // The editor's own flag is true in every row. The first row has equal sounds and still expects
    // true, so the flag is taken over; the second has the same sounds during an action and expects
    // false, so there the flag is worked out by comparing the sound with its baseline.
    const Case cases[] = {
        {"no action: the editor's own flag", false, "Hall", "Hall", true},
        {"action: same sound as loaded", true, "Hall", "Hall", false},
        {"action: edited", true, "Hall", "Plate", true},
        {"action: a sound without a baseline", true, "Hall", std::nullopt, true},
        {"action: neither", true, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        EditorHistoryState kept;
        if (c.sound)
            kept.effect = soundNamed(*c.sound);
        if (c.baseline)
            kept.loadedEffectBaseline = soundNamed(*c.baseline);
        kept.loadedLibraryPreset = PCMLibraryPreset{9, 4, "Mine", "Hall"};
        kept.activeFactoryBaseBank = 2;
        kept.activeFactoryBaseProgram = 7;
        kept.sourceProduct = PCMProductID::pcm91;
        EditorHistoryState randomized;
        randomized.effect = soundNamed("Random");
        // During an action the history holds the randomized sound and the earlier state is found
        // only in `beforeCreative`. A record built from the history would save "Random" in place
        // of the sound in the row.
        f.context.history = c.creativeRuns ? randomized : kept;
        if (c.creativeRuns)
            f.editor.beforeCreative = kept;
        f.editor.dirty = true;
        // The origin and the editor-only mark are set in every row, so their absence from the
        // record during an action is the builder's choice and not a lack of input.
        f.editor.origin = PCMLibraryPreset::builtInFactoryPreset(0, 3);
        f.offline.setSoundIsEditorOnly(true);
        f.offline.restore(true);
        f.settings.setDeviceID(16);
        f.editor.slots[3] = snapshotIn(3, "Snap");

        const auto saved = f.record.build(TimePoint{std::chrono::seconds(60)});
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saved.schemaVersion, PersistedEditorSession::currentSchemaVersion);
        EXPECT_EQ(saved.savedAt, TimePoint{std::chrono::seconds(60)});
        EXPECT_EQ(saved.effect, kept.effect);
        EXPECT_EQ(saved.effectBaseline, kept.loadedEffectBaseline);
        EXPECT_EQ(saved.loadedPreset, (PersistedLibraryPreset{9, 4, "Mine", "Hall"}));
        EXPECT_EQ(saved.activeFactoryBaseBank, 2);
        EXPECT_EQ(saved.activeFactoryBaseProgram, 7);
        EXPECT_EQ(saved.sourceProduct, PCMProductID::pcm91);
        EXPECT_EQ(saved.isDirty, c.dirty);
        EXPECT_EQ(saved.deviceID, 16);
        // The editor has 24 slots and one is filled; empty slots are left out of the record.
        ASSERT_EQ(saved.comparisonSnapshots.size(), 1u);
        EXPECT_EQ(saved.comparisonSnapshots[0].name, "Snap");
        EXPECT_EQ(saved.offlineMode, true);
        // The found origin and the sound awaiting Send belong to the sound the action made.
        EXPECT_EQ(saved.foundFactoryOriginBank.has_value(), !c.creativeRuns);
        EXPECT_EQ(saved.offlineSound.has_value(), !c.creativeRuns);
        EXPECT_FALSE(saved.offlineRegisterBanks);
    }
}

// The candidates are tried in order: the addressable preset, the restorable one, then the
// snapshots' common base. The first valid location wins.
TEST(SavedSessionRecord, TheCreativeReturnBaseIsTheFirstPlaceThatStillExists)
{
    using Kind = PersistedCreativeReturnBase::Kind;
    const PCMLibraryPreset snapshotBase = *PCMLibraryPreset::builtInFactoryPreset(1, 1);
    struct Case {
        const char* what;
        std::optional<PCMLibraryPreset> addressable, restorable;
        std::optional<PCMLibraryPreset> expected;
        Kind kind;
    };
    // Program 49 is accepted and 50 is not, so {9, 50} gives way to {9, 2}. Bank 11 is no valid
    // location either, which leaves the snapshots' base. The kind follows the bank: 9 and 10 are
    // registers, 1 and 3 are factory banks. A factory preset takes its built-in name, so "old
    // name" is not saved.
    const Case cases[] = {
        {"a register", PCMLibraryPreset{10, 49, "Mine", "Hall"}, std::nullopt, PCMLibraryPreset{10, 49, "Mine", "Hall"},
         Kind::register_},
        {"a factory preset, by its built-in name", PCMLibraryPreset{3, 12, "old name", "x"}, std::nullopt,
         PCMLibraryPreset::builtInFactoryPreset(3, 12), Kind::factoryOrNative},
        {"no program 50: where the sound can be loaded", PCMLibraryPreset{9, 50, "n", "a"},
         PCMLibraryPreset{9, 2, "n", "a"}, PCMLibraryPreset{9, 2, "n", "a"}, Kind::register_},
        {"nothing valid: the snapshots' base", std::nullopt, PCMLibraryPreset{11, 2, "n", "a"}, snapshotBase,
         Kind::factoryOrNative},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The fake names a snapshot base only when there is a sound, so the last row needs one.
        f.context.history.effect = soundNamed("Hall");
        f.context.history.addressableCreativeRestorePreset = c.addressable;
        f.context.record.restorable = c.restorable;
        // Set for every row, so the first three also show that the snapshots are not asked before
        // the other places.
        f.editor.snapshotBase = snapshotBase;
        const auto saved = f.record.build(TimePoint{});
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(saved.creativeReturnBase);
        EXPECT_EQ(saved.creativeReturnBase->preset, PersistedLibraryPreset::from(*c.expected));
        EXPECT_EQ(saved.creativeReturnBase->kind, c.kind);
    }
}

// One record is changed step by step, and each expectation depends on the fields left by the steps
// before it.
TEST(SavedSessionRecord, AnOlderRecordNamesItsReturnLocationThroughTheLoadedPresetOrFactoryBase)
{
    Fixture f;
    PersistedEditorSession saved;
    saved.activeFactoryBaseBank = 3;
    saved.activeFactoryBaseProgram = 49;
    saved.schemaVersion = 1;
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), PCMLibraryPreset::builtInFactoryPreset(3, 49));
    // The factory base 3/49 is still set, so this also shows that the loaded preset comes before
    // it.
    saved.loadedPreset = PersistedLibraryPreset{10, 3, "Mine", "Hall"};
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), (PCMLibraryPreset{10, 3, "Mine", "Hall"}));
    saved.schemaVersion = 2; // a newer record says it itself
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), std::nullopt);
    saved.creativeReturnBase =
        PersistedCreativeReturnBase{PersistedCreativeReturnBase::Kind::register_, {9, 12, "n", "a"}};
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), (PCMLibraryPreset{9, 12, "n", "a"}));
    // The kind still says register while bank 2 is not one, so the stored location is refused
    // although the other fields are filled.
    saved.creativeReturnBase->preset.bank = 2; // not a register: falls back to the snapshots
    f.editor.snapshotBase = PCMLibraryPreset::builtInFactoryPreset(1, 1);
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), std::nullopt) << "no sound, no snapshot base";
    saved.effect = soundNamed("Hall");
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), PCMLibraryPreset::builtInFactoryPreset(1, 1));
    // An older record whose base is no valid location still tries its loaded preset, then its factory base.
    saved.schemaVersion = 1;
    // The sound and the snapshot base are both still set and would give 1/1. Getting 10/3 shows
    // that an older record tries its own fields before the snapshots.
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), (PCMLibraryPreset{10, 3, "Mine", "Hall"}));
    saved.loadedPreset.reset();
    EXPECT_EQ(f.record.restoredCreativeReturnLocation(saved), PCMLibraryPreset::builtInFactoryPreset(3, 49));
}

TEST(SavedSessionRecord, ApplyingClampsTheSettingsAndShowsTheSoundAsTheDeviceMapKnowsIt)
{
    struct Case {
        const char* what;
        std::optional<bool> offlineSound, offlineMode;
        bool editorOnly;
        const char* status;
    };
    // Either mark is enough to make the sound editor-only: the last row says the sound is not
    // offline, but offline mode is on. The mode itself is restored only from its own field, so the
    // second row leaves it off.
    const Case cases[] = {
        {"online", std::nullopt, std::nullopt, false, SavedSessionRecord::restoredStatus},
        {"an offline sound", true, std::nullopt, true, SavedSessionRecord::restoredOfflineStatus},
        {"offline mode", false, true, true, SavedSessionRecord::restoredOfflineStatus},
    };
    for (const auto& c : cases) {
        Fixture f;
        PersistedEditorSession saved;
        saved.effect = soundNamed("Kept");
        // Numbers outside their range are moved to the nearest limit and not refused: 300 becomes
        // 127, channel 40 becomes 16, and controller 0 becomes 1.
        saved.deviceID = 300;
        saved.midiChannel = 40;
        saved.adjustFeedbackCC = 0;
        saved.onlineEditing = false;
        saved.foundFactoryOriginBank = 0;
        saved.foundFactoryOriginProgram = 3;
        saved.offlineSound = c.offlineSound;
        saved.offlineMode = c.offlineMode;
        saved.isDirty = true;
        saved.comparisonSnapshotSetName = "Set";
        // Slot 30 lies beyond the 24 slots and is dropped, while slot 5 is kept. Indexing with the
        // stored number unchecked would write past the end of the vector.
        saved.comparisonSnapshots = {snapshotIn(30, "beyond the slots"), snapshotIn(5, "kept")};
        // Bank 11 is not a register bank and is dropped, so only bank 9 reaches the editor.
        saved.offlineRegisterBanks = {PCM91SnapshotBank{.logicalBank = 11}, PCM91SnapshotBank{.logicalBank = 9}};
        f.record.apply(saved);

        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.context.effect(), soundNamed("Kept"));
        EXPECT_EQ(f.editor.baseline, soundNamed("Kept")) << "a sound without a baseline is its own";
        EXPECT_EQ(f.editor.origin, PCMLibraryPreset::builtInFactoryPreset(0, 3));
        EXPECT_EQ(f.settings.deviceID(), 127);
        EXPECT_EQ(f.settings.midiChannel(), 16);
        EXPECT_EQ(f.settings.adjustFeedbackCC(), 1);
        EXPECT_FALSE(f.settings.onlineEditing());
        EXPECT_EQ(f.context.modified, true);
        EXPECT_EQ(f.editor.setName, "Set");
        // The restored list keeps its full length with empty places, which also makes the index
        // below valid.
        ASSERT_EQ(f.editor.slots.size(), 24u);
        EXPECT_TRUE(f.editor.slots[5]);
        EXPECT_EQ(
            std::count_if(f.editor.slots.begin(), f.editor.slots.end(), [](const auto& s) { return s.has_value(); }),
            1);
        ASSERT_EQ(f.editor.offlineBanks.size(), 1u);
        EXPECT_EQ(f.editor.offlineBanks.count(9), 1u);
        EXPECT_EQ(f.offline.isOn(), c.offlineMode.value_or(false));
        EXPECT_EQ(f.offline.soundAwaitsSend(), c.editorOnly);
        EXPECT_EQ(f.offline.changesAwaitCompare(), c.editorOnly);
        EXPECT_EQ(f.editor.keptEdit, !c.editorOnly) << "only a sound the device had is compared at start-up";
        EXPECT_TRUE(f.record.restoredLastSession());
        EXPECT_EQ(f.context.statuses, std::vector<std::string>{c.status});
        // The whole list is compared, so an added, missing or reordered step fails. The sound
        // comes first, and the old metadata is forgotten before it is rebuilt. Only the last step
        // depends on the row: an editor-only sound has its metadata rebuilt from the map.
        const std::vector<std::string> calls = {"sound",
                                                "origin",
                                                "device ID 127",
                                                "provenance",
                                                "history",
                                                "forget: Restored last edit · using offline parameter catalog",
                                                c.editorOnly ? "rebuild from map" : "rebuild"};
        EXPECT_EQ(f.editor.calls, calls);
        EXPECT_EQ(f.context.snapshotStatusRefreshes, 1) << "the snapshots tell what a backup holds now";
    }
}

TEST(SavedSessionRecord, ARecordWithoutASoundRestoresTheSettingsAndShowsNothing)
{
    Fixture f;
    PersistedEditorSession saved;
    saved.midiChannel = 5;
    saved.foundFactoryOriginBank = 0;
    saved.foundFactoryOriginProgram = 3; // no baseline to have modified it
    saved.controlsMixRandomizationLocked = true;
    f.record.apply(saved);
    EXPECT_EQ(f.settings.midiChannel(), 5);
    EXPECT_TRUE(f.editor.mixLocked);
    // Provenance and history are handled even without a sound. The origin is skipped although the
    // record has one, and no metadata is forgotten or rebuilt.
    EXPECT_EQ(f.editor.calls, (std::vector<std::string>{"sound", "provenance", "history"}));
    EXPECT_TRUE(f.context.statuses.empty());
    EXPECT_FALSE(f.editor.keptEdit);
    EXPECT_FALSE(f.record.restoredLastSession());
}

TEST(SavedSessionRecord, WhatIsBuiltComesBackWhenApplied)
{
    Fixture first;
    first.context.history.effect = soundNamed("Hall");
    first.context.history.loadedEffectBaseline = soundNamed("Plate");
    // Travels in the record's creative return base. A record of the current version does not fall
    // back to its loaded preset, so losing that field would lose the location.
    first.context.history.addressableCreativeRestorePreset = PCMLibraryPreset{9, 4, "Mine", "Hall"};
    // No action is running here, so this flag goes into the record as it is.
    first.editor.dirty = true;
    first.settings.setDeviceID(5);
    first.settings.setMidiChannel(9);
    first.settings.setAdjustFeedbackCC(44);
    first.settings.setFollowHardwareChanges(false);
    first.editor.mixLocked = true;
    first.editor.setName = "Set";
    first.editor.slots[2] = snapshotIn(2, "Snap");
    const auto saved = first.record.build(TimePoint{});

    Fixture second;
    // Passing through encoded() and decode() covers the stored form too: a field that is built and
    // applied but not written out would fail here.
    second.record.apply(PersistedEditorSession::decode(saved.encoded()));
    // Stops the test before the dereferences below if either sound is absent.
    ASSERT_TRUE(second.context.effect() && second.editor.baseline);
    EXPECT_EQ(second.context.effect()->name, "Hall");
    EXPECT_EQ(second.editor.baseline->name, "Plate");
    EXPECT_EQ(second.editor.returnLocation, (PCMLibraryPreset{9, 4, "Mine", "Hall"}));
    EXPECT_EQ(second.context.modified, true);
    EXPECT_EQ(second.settings.deviceID(), 5);
    EXPECT_EQ(second.settings.midiChannel(), 9);
    EXPECT_EQ(second.settings.adjustFeedbackCC(), 44);
    EXPECT_FALSE(second.settings.followHardwareChanges());
    EXPECT_TRUE(second.editor.mixLocked);
    EXPECT_EQ(second.editor.setName, "Set");
    ASSERT_TRUE(second.editor.slots[2]);
    EXPECT_EQ(second.editor.slots[2]->name, "Snap");
}

} // namespace
} // namespace ostrel
