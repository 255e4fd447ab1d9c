/*
 * Checks what the session believes about the sound shown: which factory slot or register it
 * belongs to, whether the device confirmed that, whether it counts as modified, and what a history
 * state records and restores. Most tests run a table of cases, each on a fresh fixture whose fake
 * context holds the current sound and whose fake host holds the selection state, the VOR 91 proof
 * and the mapped Soft Rows. The order of the setters matters, since some forget what others set:
 * updateActiveFactoryBase drops a base inferred from the name, and restore drops the confirmed
 * register.
 */
#include "../FakeSessionContext.h"
#include "FakeIdentityHost.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/SoundIdentity.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

PCMLibraryPreset factory(uint8_t bank, uint8_t program)
{
    // The optional is dereferenced unchecked, so callers may only name slots of the built-in
    // table. A place past a bank's end, such as 2:50 below, is built by hand instead.
    return *PCMLibraryPreset::builtInFactoryPreset(bank, program);
}

// Banks are numbered straight through: 0 to 8 are P0 to P8, and 9 is R0, so this is register R0
// 0.3. The second one, in bank 10, serves as a different register.
const PCMLibraryPreset r0{9, 3, "Mine", "User register"};
const PCMLibraryPreset r1{10, 7, "Other", "User register"};

// Whatever is not passed keeps its default, so two sounds made from different names alone differ
// in nothing but the name, and the tests below count on that being enough to make them different
// sounds.
PCMEffect sound(const std::string& name, uint8_t algorithmID = 1, std::vector<uint8_t> softRows = {})
{
    PCMEffect effect;
    effect.name = name;
    effect.algorithmID = algorithmID;
    effect.softRowAssignments = std::move(softRows);
    return effect;
}

struct Identity {
    FakeSessionContext context;
    FakeIdentityHost editor;
    ObservableObject owner;
    // Takes the origin declared below it, which may only be bound here and not used. Because the
    // reference is shared, an origin that a test sets later shows up in the identity's
    // modification state.
    SoundIdentity identity{context, editor, editor, origin, owner};
    FactoryOrigin origin{context, identity, owner};
};

TEST(SoundIdentity, TheSoundLivesInAFactorySlotOnlyWhileNoRegisterOrUnsettledSelectionSaysOtherwise)
{
    struct Case {
        const char* what;
        std::function<void(Identity&)> setUp;
        std::optional<PCMLibraryPreset> location;
    };
    // With no place set, the sound's name decides, and "deep blue" in lower case still finds 0:0.
    // A factory base goes before the device's program, so 2:4 wins over 1:5. A confirmed register,
    // an unsettled selection or an invalidated recall empties the answer even though a factory
    // place is set.
    const Case cases[] = {
        {"a unique factory name", [](Identity& t) { t.context.sound = sound("deep blue"); }, factory(0, 0)},
        {"a name of no factory preset", [](Identity& t) { t.context.sound = sound("My Own Sound"); }, std::nullopt},
        {"a factory name as the device stores it, in plain characters",
         [](Identity& t) { t.context.sound = sound("Rise'n Hall"); }, factory(0, 14)},
        {"the device's program", [](Identity& t) { t.identity.setDevicePreset(factory(1, 5)); }, factory(1, 5)},
        {"the factory base before the device's program",
         [](Identity& t) {
             t.identity.setDevicePreset(factory(1, 5));
             t.identity.updateActiveFactoryBase(factory(2, 4));
         },
         factory(2, 4)},
        {"a register on the device", [](Identity& t) { t.identity.setDevicePreset(r0); }, std::nullopt},
        {"a confirmed register beside a factory base",
         [](Identity& t) {
             t.identity.updateActiveFactoryBase(factory(2, 4));
             t.identity.setConfirmedRegisterSnapshotPreset(r0);
         },
         std::nullopt},
        {"an unsettled selection",
         [](Identity& t) {
             t.identity.setDevicePreset(factory(1, 5));
             t.editor.selectionUnsettled = true;
         },
         std::nullopt},
        {"a recall that left the device unknown",
         [](Identity& t) {
             t.identity.setDevicePreset(factory(1, 5));
             t.identity.setSnapshotRecallProvenanceInvalidated(true);
         },
         std::nullopt},
        {"an exact but unlocated read",
         [](Identity& t) {
             // This name would find 0:0 as in the first case, so the empty result comes from the
             // unlocated flag set next.
             t.context.sound = sound("Deep Blue");
             t.identity.setExactUnlocatedRestoreAvailable(true);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        Identity t;
        c.setUp(t);
        EXPECT_EQ(t.identity.currentSoundPresetLocation(), c.location) << c.what;
    }
}

TEST(SoundIdentity, ARegisterCountsAsSettledOnlyOnceTheDeviceConfirmedIt)
{
    Identity t;
    t.identity.setConfirmedRegisterSnapshotPreset(factory(1, 5)); // only a register is ever confirmed
    EXPECT_FALSE(t.identity.confirmedRegisterSnapshotPreset());

    t.identity.setLoadedLibraryPreset(r0);
    t.identity.setDevicePreset(r0);
    EXPECT_TRUE(t.identity.isEditingRegisterPreset());
    EXPECT_FALSE(t.identity.settledDevicePreset());
    EXPECT_FALSE(t.identity.confirmedLoadedRegisterPreset());

    // Loaded, played and confirmed preset are now all r0. The first two were enough for
    // isEditingRegisterPreset, but the settled and the confirmed answers needed this third one.
    t.identity.setConfirmedRegisterSnapshotPreset(r0);
    EXPECT_EQ(t.identity.settledDevicePreset(), r0);
    EXPECT_EQ(t.identity.confirmedLoadedRegisterPreset(), r0);
    // The bool tells whether the place is confirmed: true here, but false for the name-inferred
    // base in a later test, and false with no preset at all while the selection is unsettled.
    EXPECT_EQ(t.identity.snapshotProvenancePreset(), std::make_pair(std::optional(r0), true));

    t.editor.selectionUnsettled = true;
    EXPECT_FALSE(t.identity.settledDevicePreset());
    EXPECT_EQ(t.identity.snapshotProvenancePreset(), std::make_pair(std::optional<PCMLibraryPreset>(), false));
    t.editor.selectionUnsettled = false;

    // The loaded preset is still r0 and nobody withdraws the confirmation; the device playing r1
    // is enough to end both answers.
    t.identity.setDevicePreset(r1); // the device moved on to another register
    EXPECT_FALSE(t.identity.settledDevicePreset());
    EXPECT_FALSE(t.identity.confirmedLoadedRegisterPreset());
}

TEST(SoundIdentity, ARecordedStateIsRestorableToP5ToP8OnlyOnAProvenVOR91)
{
    struct Case {
        const char* what;
        EditorHistoryState state;
        bool proven;
        std::optional<PCMLibraryPreset> location;
    };
    EditorHistoryState loadedP5, confirmedR0, unconfirmedR0, creativeP6, creativePastTheBank, base;
    loadedP5.loadedLibraryPreset = factory(5, 2);
    confirmedR0.loadedLibraryPreset = r0;
    confirmedR0.currentDevicePreset = r0;
    confirmedR0.confirmedRegisterPresetID = r0.id();
    unconfirmedR0 = confirmedR0;
    // Only the ID is removed from the copy, and its case below runs with the proof given, so what
    // denies the place is the missing confirmation and not a missing proof.
    unconfirmedR0.confirmedRegisterPresetID.reset();
    creativeP6.addressableCreativeRestorePreset = factory(6, 3);
    // P2 needs no proof, and the case is proven anyway, so only the program number 50 can make
    // this place unrestorable.
    creativePastTheBank.addressableCreativeRestorePreset = PCMLibraryPreset{2, 50, "", ""};
    base.activeFactoryBaseBank = 2;
    base.activeFactoryBaseProgram = 4;
    // The P5 and P6 places come in pairs that differ in the proof alone. The confirmed register
    // and the base in P2 are restorable without it.
    const Case cases[] = {
        {"a loaded P5 slot", loadedP5, false, std::nullopt},
        {"a loaded P5 slot, proven", loadedP5, true, factory(5, 2)},
        {"a confirmed register", confirmedR0, false, r0},
        {"an unconfirmed register", unconfirmedR0, true, std::nullopt},
        {"a Creative base in P6", creativeP6, false, std::nullopt},
        {"a Creative base in P6, proven", creativeP6, true, factory(6, 3)},
        {"a Creative base past the bank's end", creativePastTheBank, true, std::nullopt},
        {"a factory base", base, false, factory(2, 4)},
    };
    for (const auto& c : cases) {
        Identity t;
        t.editor.vor91 = c.proven;
        EXPECT_EQ(t.identity.restorablePresetLocation(c.state), c.location) << c.what;
    }
}

TEST(SoundIdentity, TheSoundHoldsAProtectedBankWhenAnyOfItsPlacesIsInP5ToP8)
{
    struct Case {
        const char* what;
        std::function<void(SoundIdentity&)> setUp;
        bool holds;
    };
    // Four places count: the loaded preset, the device's preset, the Creative restore preset and
    // the factory base, and one of them in a protected bank is enough. The cases mark the range's
    // edges: P4 is still outside, P5 and P8 are inside, and R0 is bank 9, so a check for bank 5
    // and above without an upper end would wrongly take it in.
    const Case cases[] = {
        {"nowhere", [](SoundIdentity&) {}, false},
        {"loaded from P4", [](SoundIdentity& i) { i.setLoadedLibraryPreset(factory(4, 9)); }, false},
        {"loaded from P5", [](SoundIdentity& i) { i.setLoadedLibraryPreset(factory(5, 0)); }, true},
        {"played from P8", [](SoundIdentity& i) { i.setDevicePreset(factory(8, 2)); }, true},
        {"played from R0", [](SoundIdentity& i) { i.setDevicePreset(r0); }, false},
        {"put back to P6", [](SoundIdentity& i) { i.setCreativeRestorePreset(factory(6, 1)); }, true},
        {"based on P7", [](SoundIdentity& i) { i.setActiveFactoryBase(7, 3); }, true},
        {"based on P2", [](SoundIdentity& i) { i.setActiveFactoryBase(2, 3); }, false},
    };
    for (const auto& c : cases) {
        Identity t;
        c.setUp(t.identity);
        EXPECT_EQ(t.identity.holdsProtectedBank(), c.holds) << c.what;
    }
}

TEST(SoundIdentity, ABaseInferredFromTheNameHoldsOnlyWhenTheMapAgreesWithTheLoadedSound)
{
    // The loaded sound has eleven slots, the map's entry only ten. The first ten have to agree,
    // and the eleventh, 0x33, must not spoil the match.
    const std::vector<uint8_t> rows{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xE0, 0x33};
    const std::vector<uint8_t> firstTen(rows.begin(), rows.begin() + 10);
    struct Case {
        const char* what;
        std::optional<MappedSoftRows> mapped;
        bool holds;
    };
    const Case cases[] = {
        {"same algorithm and Soft Row", MappedSoftRows{1, firstTen}, true},
        {"another algorithm", MappedSoftRows{2, firstTen}, false},
        {"another Soft Row", MappedSoftRows{1, std::vector<uint8_t>(10, 0xFF)}, false},
        {"not in the map", std::nullopt, false},
    };
    for (const auto& c : cases) {
        Identity t;
        if (c.mapped)
            t.editor.map[{0, 0}] = *c.mapped;
        // The map is compared with the loaded baseline, not with the context's current sound,
        // which this test never sets.
        t.identity.setLoadedEffectBaseline(sound("Deep Blue", 1, rows));
        t.identity.setNameInferredSnapshotPreset(factory(0, 0));
        EXPECT_EQ(t.identity.validatedNameInferredSnapshotPreset(),
                  c.holds ? std::optional(factory(0, 0)) : std::nullopt)
            << c.what;
        // A snapshot names the inferred base either way, unconfirmed.
        EXPECT_EQ(t.identity.snapshotProvenancePreset(), std::make_pair(std::optional(factory(0, 0)), false));
        t.identity.updateActiveFactoryBase(std::nullopt); // a new base forgets the inference
        EXPECT_FALSE(t.identity.validatedNameInferredSnapshotPreset()) << c.what;
    }
}

TEST(SoundIdentity, TheSoundIsModifiedAgainstItsLoadedBaselineUnlessSavedOrFoundAsFactory)
{
    struct Case {
        std::optional<PCMEffect> current, saved, baseline;
        bool found;
        PCM91PresetModificationState state;
    };
    const PCMEffect a = sound("A", 1, {0x11, 255}), b = sound("B");
    const PCMEffect aAsStored = sound("A", 1, {0x11, 127}); // the device's other form of an empty slot
    using State = PCM91PresetModificationState;
    // Counted from 0, as the failure message does: in case 0 there is no sound, which is
    // unmodified whatever the baseline. In cases 1 and 2 the saved sound matches, and that counts
    // although the baseline is another sound. Without a baseline, case 3 is unsaved. Cases 4 to 6
    // match the baseline, and the origin turns unmodified into found. Case 7 has an origin too,
    // but it was found in B while A is shown, so the sound is unsaved.
    const Case cases[] = {
        {std::nullopt, std::nullopt, b, false, State::unmodified},
        {a, a, b, false, State::saved},
        {a, aAsStored, b, false, State::saved},
        {a, std::nullopt, std::nullopt, false, State::unsaved},
        {a, std::nullopt, a, false, State::unmodified},
        {a, std::nullopt, aAsStored, false, State::unmodified},
        {a, std::nullopt, a, true, State::found},
        {a, b, b, true, State::unsaved},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Identity t;
        t.context.sound = c.current;
        t.context.savedModified = c.saved;
        t.identity.setLoadedEffectBaseline(c.baseline);
        // The baseline is dereferenced below, so a case that sets found must also give a baseline,
        // as cases 6 and 7 do.
        if (c.found) // the baseline is the sound its factory origin was found in
            t.origin.set(FoundFactoryOrigin{*c.baseline, factory(0, 0), *c.baseline});
        EXPECT_EQ(t.identity.presetModificationState(), c.state) << "case " << i;
    }
}

TEST(SoundIdentity, AModifiedSoundIsMarkedSoAndLeavesItsComparisonSnapshot)
{
    struct Case {
        std::optional<PCMEffect> current, baseline;
        bool holdsSnapshot;
        bool modified;
    };
    const PCMEffect a = sound("A"), b = sound("B");
    // No sound and no baseline count as equal, while one without the other counts as modified. The
    // last case therefore sets the mark for an absent sound, where presetModificationState answers
    // unmodified in case 0 of the test above.
    const Case cases[] = {
        {a, a, true, false},
        {std::nullopt, std::nullopt, true, false},
        {a, b, true, true},
        {a, std::nullopt, true, true},
        {std::nullopt, a, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Identity t;
        t.context.sound = c.current;
        t.identity.setLoadedEffectBaseline(c.baseline);
        t.editor.holdsSnapshot = c.holdsSnapshot;
        // Sound, baseline and snapshot have to be in place before this call, since it compares
        // them and passes the outcome on to the context.
        t.identity.refreshDirtyState();
        EXPECT_EQ(t.context.modified, c.modified) << "case " << i;
        // A snapshot is left once, and only when there is one and the sound is modified: cases 0
        // and 1 keep theirs, and case 4 is modified but has none to leave.
        EXPECT_EQ(t.context.snapshotsLeft, c.holdsSnapshot && c.modified ? 1 : 0) << "case " << i;
    }
}

TEST(SoundIdentity, TheModifiedMarkAndTheModificationStateAgreeOnWhatIsTheSameSound)
{
    struct Case {
        const char* what;
        std::function<void(PCMEffect&)> change;
        bool modified;
    };
    // The first three changes alter stored values but not the sound. The empty patch takes over
    // the old points, so it differs from the base in its other fields only and still counts as the
    // same; setting isConnected alone is already a real change.
    const Case cases[] = {
        {"an empty Soft Row slot in the other form", [](PCMEffect& e) { e.softRowAssignments[2] = 127; }, false},
        {"an empty patch in the device's other form",
         [](PCMEffect& e) { e.patches[4] = PCMPatch{4, false, false, 255, 127, 127, 0, e.patches[4].points}; }, false},
        {"ADJUST beyond its range", [](PCMEffect& e) { e.adjust.lastValue = 90; }, false},
        {"ADJUST inside its range", [](PCMEffect& e) { e.adjust.lastValue = 30; }, true},
        {"a patch the device keeps", [](PCMEffect& e) { e.patches[4].isConnected = true; }, true},
    };
    // Empty Soft Row slots (code 255) and empty patches (all zero); ADJUST ranges over 20-50.
    PCMEffect base = VOR91Emulator::makeEffect("Ranged");
    // Type 2 values 13 and 14 are the low and high end of ADJUST. The base stands at the upper
    // end, so 90 is held to 50 and equals it, while 30 lies between 20 and 50 and stays a
    // difference.
    base.type2Parameters[13] = 20;
    base.type2Parameters[14] = 50;
    base.adjust.lastValue = 50;
    using State = PCM91PresetModificationState;
    for (const auto& c : cases) {
        // The change goes to a copy, so each case is compared with the same untouched base.
        PCMEffect changed = base;
        c.change(changed);
        Identity t;
        t.context.sound = changed;
        t.identity.setLoadedEffectBaseline(base);
        t.identity.refreshDirtyState();
        EXPECT_EQ(t.context.modified, c.modified) << c.what;
        EXPECT_EQ(t.identity.presetModificationState(), c.modified ? State::unsaved : State::unmodified) << c.what;
        // The mark, the state and isSameSound have to agree in each case. If one of them compared
        // the raw fields, the same sound would be modified in one place and unmodified in another.
        EXPECT_EQ(isSameSound(changed, base, t.context.map), !c.modified) << c.what;
    }
}

TEST(SoundIdentity, ARestoredStateBringsItsBeliefsBackButNotTheDevicesConfirmation)
{
    Identity t;
    // Gives restore a confirmation to drop. The state below names r0 as confirmed too, and neither
    // may survive the restore.
    t.identity.setConfirmedRegisterSnapshotPreset(r0);
    EditorHistoryState state;
    state.loadedEffectBaseline = sound("Base", 3, {0x11, 0x12});
    state.loadedLibraryPreset = factory(1, 5);
    state.currentDevicePreset = factory(1, 5);
    state.addressableCreativeRestorePreset = factory(2, 4);
    state.exactUnlocatedCurrentBufferRestoreAvailable = true;
    state.activeFactoryBaseBank = 1;
    state.activeFactoryBaseProgram = 5;
    state.confirmedRegisterPresetID = r0.id();

    t.identity.restore(state);
    EXPECT_FALSE(t.identity.confirmedRegisterSnapshotPreset());
    EditorHistoryState recorded;
    t.identity.record(recorded);
    // Recording after the restore must give back the whole state except the confirmation, so that
    // is taken out of the expected state first.
    state.confirmedRegisterPresetID.reset();
    EXPECT_EQ(recorded, state);

    // The device's Soft Row corrections reach a baseline of the same algorithm only.
    t.identity.correctBaselineSoftRow(4, 1, 0x21);
    t.identity.correctBaselineSoftRow(3, 5, 0x21); // past the baseline's slots
    EXPECT_EQ(t.identity.loadedEffectBaseline()->softRowAssignments, (std::vector<uint8_t>{0x11, 0x12}));
    // Algorithm 3 and slot 1 both fit, so 0x12 becomes 0x21. The two calls before changed nothing:
    // one was for algorithm 4, the other for slot 5 of a baseline with two slots.
    t.identity.correctBaselineSoftRow(3, 1, 0x21);
    EXPECT_EQ(t.identity.loadedEffectBaseline()->softRowAssignments, (std::vector<uint8_t>{0x11, 0x21}));
    t.identity.correctBaselineSoftRows(2, {0x01});
    EXPECT_EQ(t.identity.loadedEffectBaseline()->softRowAssignments, (std::vector<uint8_t>{0x11, 0x21}));
    // The form for the whole row replaces the list together with its length, so two slots become
    // one.
    t.identity.correctBaselineSoftRows(3, {0x01});
    EXPECT_EQ(t.identity.loadedEffectBaseline()->softRowAssignments, (std::vector<uint8_t>{0x01}));
}

TEST(SoundIdentity, ARestoreThatLeavesTheDeviceAloneKeepsTheRegisterTheStateConfirmed)
{
    struct Case {
        const char* what;
        std::optional<PCMLibraryPreset> loaded;
        std::optional<PCMLibraryPreset> played;
        std::optional<PCMLibraryPreset> confirmed; // recorded as confirmed
        std::optional<PCMLibraryPreset> kept;
    };
    // The recorded ID is kept when it belongs to a register the state loaded or played; one of the
    // two is enough, so r0 stays although the device was on r1. Factory slot 1:5 matches both
    // places and is still refused, because it is no register.
    const Case cases[] = {
        {"the loaded register", r0, r1, r0, r0},
        {"the played register", factory(1, 5), r1, r1, r1},
        {"a register the state neither loaded nor played", r0, r0, r1, std::nullopt},
        {"a factory slot", factory(1, 5), factory(1, 5), factory(1, 5), std::nullopt},
        {"nothing recorded", r0, r0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Identity t;
        EditorHistoryState state;
        state.loadedLibraryPreset = c.loaded;
        state.currentDevicePreset = c.played;
        if (c.confirmed)
            state.confirmedRegisterPresetID = c.confirmed->id();
        t.identity.restore(state);
        // Has to follow restore, which empties the confirmation: in the opposite order the
        // register put back here would be lost again.
        t.identity.keepRecordedRegisterConfirmation(state);
        EXPECT_EQ(t.identity.confirmedRegisterSnapshotPreset(), c.kept) << c.what;
    }
}

} // namespace
} // namespace ostrel
