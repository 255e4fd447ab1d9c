/*
 * Checks the models behind the edit page: which page and mode it shows, the preset header, the
 * soft row cards with their Tab order, and the comparison snapshots. The header, row and snapshot
 * models work from the values or the fake session passed in, so many of their tests are tables of
 * cases. The page state is different: it reads stored settings when built, follows later changes
 * to them and to the shared presentation model, and writes its own page and mode back. Its tests
 * therefore run against a settings file in a scratch folder.
 */
#include "FakeEditorSessionView.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/ComparisonSnapshotCardModel.h"
#include "editor/presentation/EffectEditorState.h"
#include "editor/presentation/PCM91PresetHeaderModel.h"
#include "editor/presentation/SimpleSoftRowModel.h"
#include "editor/presentation/SoftRowControlCardModel.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::FakeEditorSessionView;
using Scope = PCM91DisplayFieldScope;

// The member order matters. The settings file lives in the folder, and the presentation model
// takes both the settings and the queue, so each must exist before the member that uses it and
// outlive it on teardown.
struct EditPageFixture : ::testing::Test {
    testsupport::ScratchFolder folder;
    ManualMainQueue queue;
    UserDefaults defaults{folder.path() / "defaults.json"};
    CantorelPresentationModel presentation{defaults, queue};
};

TEST_F(EditPageFixture, StoredPageAndModeAreReadLeniently)
{
    // A page number out of range is pulled to the nearest page, 7 to 2 and -3 to 0. A page stored
    // as text, an unknown mode name and null fall back to page 0 and simple mode.
    struct Case {
        nlohmann::json page;
        nlohmann::json mode;
        int expectedPage;
        CantorelDetailMode expectedMode;
    };
    const Case cases[] = {
        {7, "expert", 2, CantorelDetailMode::expert},
        {-3, "simple", 0, CantorelDetailMode::simple},
        {"2", "Pro", 0, CantorelDetailMode::simple},
        {nullptr, nullptr, 0, CantorelDetailMode::simple},
    };
    for (const auto& c : cases) {
        // The settings go in first because the state reads them while it is constructed.
        defaults.set(EffectEditorState::pageKey, c.page);
        defaults.set(cantorelDetailModeKey, c.mode);
        EffectEditorState state(defaults, presentation);
        EXPECT_EQ(state.page.get(), c.expectedPage) << c.page;
        EXPECT_EQ(state.preferredEditMode(), c.expectedMode) << c.mode;
    }
}

TEST_F(EditPageFixture, ProNeedsTheExpertViewModeAndStaysBuiltOnceEntered)
{
    defaults.set(cantorelDetailModeKey, "expert");
    presentation.setPreferredViewMode(CantorelViewMode::simple);
    EffectEditorState state(defaults, presentation);
    // A stored expert mode is not enough, as the view mode must be expert too. Until both hold,
    // the Pro pages are not built and navigation stays in the Go scope.
    EXPECT_FALSE(state.isProModeActive());
    EXPECT_FALSE(state.expertHasMaterialized.get());
    EXPECT_EQ(state.navigatorScope(true), Scope::go);
    EXPECT_EQ(state.navigatorScope(false), std::nullopt);

    presentation.setPreferredViewMode(CantorelViewMode::expert);
    // The existing state object picks up the new view mode without being rebuilt, and becoming
    // active for the first time also marks the Pro pages as built.
    EXPECT_TRUE(state.isProModeActive());
    EXPECT_TRUE(state.expertHasMaterialized.get());
    EXPECT_EQ(state.navigatorScope(true), Scope::pro);
    state.selectPage(2);
    EXPECT_EQ(state.navigatorScope(true), std::nullopt) << "the raw data page has no display fields";
    EXPECT_EQ(defaults.integerValue(EffectEditorState::pageKey), 2);

    // A menu that stores Go reaches the page through the settings; the Pro pages stay built.
    defaults.set(cantorelDetailModeKey, "simple");
    EXPECT_FALSE(state.isProModeActive());
    EXPECT_TRUE(state.expertHasMaterialized.get());

    // Sets mode and page together: from page 2 in simple mode it goes to page 0 in expert mode.
    // Both are stored, so a state built later would start there.
    state.openExpert();
    EXPECT_TRUE(state.isProModeActive());
    EXPECT_EQ(state.page.get(), 0);
    EXPECT_EQ(defaults.stringValue(cantorelDetailModeKey), "expert");
    EXPECT_EQ(defaults.integerValue(EffectEditorState::pageKey), 0);
}

TEST_F(EditPageFixture, RequestsToggleThePopoversAndEscClosesEffectInfoFirst)
{
    EffectEditorState state(defaults, presentation);
    const auto info = CantorelViewRequest::make(CantorelViewRequest::Kind::effectInfo);
    // The second argument tells whether there is an effect. Without one the request leaves the
    // popover closed.
    state.serve(info, false);
    EXPECT_FALSE(state.showingEffectInfo.get()) << "nothing to describe without an effect";
    state.serve(info, true);
    EXPECT_TRUE(state.showingEffectInfo.get());
    state.serve(info, true);
    EXPECT_FALSE(state.showingEffectInfo.get());

    // With both popovers open, one Escape closes one popover, so two are needed. The return value
    // tells whether something was closed, and the third call, finding nothing open, returns false.
    state.serve(info, true);
    state.serve(CantorelViewRequest::make(CantorelViewRequest::Kind::quickLibrary), true);
    EXPECT_TRUE(state.handleEscape());
    EXPECT_FALSE(state.showingEffectInfo.get());
    EXPECT_TRUE(state.showingQuickLibrary.get());
    EXPECT_TRUE(state.handleEscape());
    EXPECT_FALSE(state.showingQuickLibrary.get());
    EXPECT_FALSE(state.handleEscape());
}

// Leaves the other fields at their defaults, since the location is worked out from bank and
// program.
PCMLibraryPreset preset(uint8_t bank, uint8_t program)
{
    PCMLibraryPreset p;
    p.bank = bank;
    p.program = program;
    return p;
}

TEST(PresetHeaderModel, LocationFallsThroughLibraryRegisterRestoreAndFactoryBase)
{
    struct Case {
        EditorPresetFacts facts;
        std::optional<std::string> expected;
    };
    // The sources are tried in order. A library preset at bank 10, program 3 gives R1 0.3 although
    // a factory base is also set. A restore preset is used for bank 9 but passed over for bank 8,
    // where the factory base at bank 0, program 12 supplies P0 1.2.
    EditorPresetFacts library, restoreInR0, restoreInP8, none;
    library.loadedLibraryPreset = preset(10, 3);
    library.activeFactoryBasePreset = preset(0, 12);
    restoreInR0.addressableCreativeRestorePreset = preset(9, 7);
    restoreInR0.activeFactoryBasePreset = preset(0, 12);
    restoreInP8.addressableCreativeRestorePreset = preset(8, 7);
    restoreInP8.activeFactoryBasePreset = preset(0, 12);
    const Case cases[] = {
        {library, "R1 0.3"},
        {restoreInR0, "R0 0.7"},
        {restoreInP8, "P0 1.2"},
        {none, std::nullopt},
    };
    // The program is written as tens, a dot and units, so 12 reads 1.2 and 7 reads 0.7.
    for (const auto& c : cases)
        EXPECT_EQ(PCM91PresetHeaderModel::presetLocation(c.facts), c.expected);
}

TEST(PresetHeaderModel, StatusLineMarksOfflineAndEachModification)
{
    using M = PCM91PresetModificationState;
    using C = PCM91PresetHeaderModel::Colour;
    struct Case {
        bool offline;
        M modification;
        const char* text;
        std::optional<C> modifiedColour;
    };
    // The found, unsaved and saved states share the same word and differ in colour, so comparing
    // the plain text alone would not tell them apart.
    const Case cases[] = {
        {true, M::found, "OFFLINE · Hall · Algorithm 3 · MODIFIED", C::cyan},
        {false, M::unsaved, "Hall · Algorithm 3 · MODIFIED", C::red},
        {false, M::saved, "Hall · Algorithm 3 · MODIFIED", C::white},
        {true, M::unmodified, "OFFLINE · Hall · Algorithm 3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto runs = PCM91PresetHeaderModel::statusLine(c.offline, "Hall · Algorithm 3", c.modification);
        EXPECT_EQ(PCM91PresetHeaderModel::plainText(runs), c.text);
        // The first run is the amber offline mark when there is one. Otherwise the line begins
        // directly with the description in the plain colour.
        EXPECT_EQ(runs.front().colour, c.offline ? C::amber : C::plain);
        if (c.modifiedColour) {
            EXPECT_EQ(runs.back(), (PCM91PresetHeaderModel::Run{"MODIFIED", *c.modifiedColour, true}));
        }
    }
    const auto mark = PCM91PresetHeaderModel::modificationMark(M::found);
    EXPECT_EQ(mark.mark, C::cyan);
    EXPECT_EQ(mark.tooltipSuffix, " · MODIFIED already in the PCM (a changed factory preset)");
    EXPECT_EQ(PCM91PresetHeaderModel::modificationMark(M::unmodified), PCM91PresetHeaderModel::ModificationMark{});
}

TEST(PresetHeaderModel, NamesNotesAndSizesFollowTheirRules)
{
    EditorPresetFacts facts;
    // The note's third text is shown as the preset name, ahead of the effect's own name, while the
    // saved-to line joins the first two. With neither note nor effect the name is empty, not a
    // placeholder.
    facts.storedRegisterNote = EditorPresetFacts::StoredNote{"R1 0.4", "Big Room", "Hall"};
    facts.algorithmName = "Concert Hall";
    PCMEffect effect;
    effect.name = "Edited";
    effect.algorithmID = 3;
    EXPECT_EQ(PCM91PresetHeaderModel::presetName(facts, effect), "Hall");
    EXPECT_EQ(PCM91PresetHeaderModel::savedTo(facts), "Saved to R1 0.4 Big Room");
    EXPECT_EQ(PCM91PresetHeaderModel::presetName({}, std::nullopt), "");
    EXPECT_EQ(PCM91PresetHeaderModel::algorithmLine(facts, effect), "Concert Hall · Algorithm 3");
    EXPECT_EQ(PCM91PresetHeaderModel::plainText(PCM91PresetHeaderModel::readOnlyName("", "Hall", "Saved to R0 0.1 X")),
              "Hall  Saved to R0 0.1 X");
    EXPECT_EQ(PCM91PresetHeaderModel::renameTooltip(std::nullopt),
              "Rename the loaded R0/R1 register (12 characters maximum). The change becomes part of the edited "
              "preset; choose Save current to write it to the PCM.");

    using S = PCM91PresetHeaderModel::TextStyle;
    struct Size {
        double height;
        S title, status, description;
        int lines;
    };
    // The styles change at different heights: the status grows between 115 and 130, the title and
    // description between 135 and 145. The line limit pauses meanwhile, staying at 4 from 115 to
    // 130 and at 5 from 135 to 145 while the type around it grows.
    const Size sizes[] = {
        {78, S::headline, S::caption, S::caption2, 1},  {88, S::headline, S::caption, S::caption2, 2},
        {104, S::headline, S::caption, S::caption2, 3}, {115, S::headline, S::caption, S::caption2, 4},
        {130, S::headline, S::body, S::caption2, 4},    {135, S::headline, S::body, S::caption2, 5},
        {145, S::title3, S::body, S::callout, 5},       {170, S::title3, S::body, S::callout, 6},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(PCM91PresetHeaderModel::titleStyle(s.height), s.title) << s.height;
        EXPECT_EQ(PCM91PresetHeaderModel::statusStyle(s.height), s.status) << s.height;
        EXPECT_EQ(PCM91PresetHeaderModel::descriptionStyle(s.height), s.description) << s.height;
        EXPECT_EQ(PCM91PresetHeaderModel::descriptionLineLimit(s.height), s.lines) << s.height;
    }
    // The result is held between 78 and 170: 104 less 200 would be negative, and 104 plus 200
    // would be 304. Between these limits the change is simply added.
    EXPECT_EQ(PCM91PresetHeaderModel::resizedHeight(104, -200), 78);
    EXPECT_EQ(PCM91PresetHeaderModel::resizedHeight(104, 200), 170);
    EXPECT_EQ(PCM91PresetHeaderModel::resizedHeight(104, 10), 114);
}

TEST(PresetHeaderModel, TheAboutGuideReadsTheTableBySlotAndNeverForARegister)
{
    using Model = PCM91PresetHeaderModel;
    // Keys are bank and program joined by a colon. A value holds the ADJUST text first and the
    // description second, the reverse of the guide's order, so mixing them up fails the first
    // case.
    const PCMFactoryPresetDetail::Table table{{"3:12", {"Knob turns the tail", "A dark plate"}},
                                              {"0:1", {"", "Described, ADJUST left empty"}},
                                              {"9:4", {"Never shown", "Never shown"}}};
    const Model::FactoryGuide none{Model::noDescription, Model::undocumented};
    struct Case {
        uint8_t bank, program;
        Model::FactoryGuide guide;
    };
    // An entry with an empty ADJUST text keeps it empty; the undocumented wording is for slots
    // that have no entry. Bank 9 gets that wording even though the table holds 9:4, because a
    // register's content need not match any factory text.
    for (const auto& [bank, program, guide] : {Case{3, 12, {"A dark plate", "Knob turns the tail"}},
                                               Case{0, 1, {"Described, ADJUST left empty", ""}},
                                               Case{0, 2, none},  // not in the table
                                               Case{9, 4, none},  // R0, whatever the table holds
                                               Case{10, 4, none}}) {
        const PCMLibraryPreset preset{bank, program, "Name", "Halls"};
        EXPECT_EQ(Model::factoryGuide(preset, table), guide) << preset.id();
    }
    EXPECT_EQ(Model::factoryGuide({3, 12, "Name", "Halls"}, {}), none) << "no table at all";
}

TEST(SimpleSoftRowModel, CountsSourceAndCatalogueLines)
{
    // The unverified part appears when its count is above zero, while a group count of zero is
    // still printed.
    EXPECT_EQ(SimpleSoftRowModel::countsLine(8, 6, 1, 1), "8 assigned · 6 direct · 1 groups · 1 unverified");
    EXPECT_EQ(SimpleSoftRowModel::countsLine(3, 3, 0, 0), "3 assigned · 3 direct · 0 groups");

    EXPECT_EQ(SimpleSoftRowModel::sourceLine(true, true, true, false)->symbol, "checkmark.seal.fill");
    EXPECT_EQ(SimpleSoftRowModel::sourceLine(false, true, true, true)->text,
              "Offline sound: Soft Rows from the preset itself, ranges from the built-in device map.");
    // Without a map that describes it, an offline sound's ranges are not the map's.
    for (const bool base : {false, true})
        EXPECT_EQ(SimpleSoftRowModel::sourceLine(false, true, false, base)->text.find("built-in device map"),
                  std::string::npos);
    EXPECT_EQ(SimpleSoftRowModel::sourceLine(false, false, false, false)->text,
              "Soft Rows loaded from the device (user preset or unmapped buffer).");
    // Compared with the case above only the last argument changes, and that is enough to drop the
    // line, so callers must handle an empty result.
    EXPECT_EQ(SimpleSoftRowModel::sourceLine(false, false, false, true), std::nullopt);

    const auto unavailable = SimpleSoftRowModel::catalogueLine(SoftRowCatalogState::unavailable("No reply to 0x22."));
    EXPECT_EQ(unavailable.text, "No reply to 0x22.");
    EXPECT_EQ(unavailable.colour, SimpleSoftRowModel::Colour::orange);
    EXPECT_EQ(SimpleSoftRowModel::catalogueLine(SoftRowCatalogState::reading()).colour,
              SimpleSoftRowModel::Colour::cyan);
}

TEST(SimpleSoftRowModel, EachSlotGetsTheCardOfWhatIsKnownAboutIt)
{
    FakeEditorSessionView session;
    PCMEffect effect;
    // Two controls put a limit on the custom control codes: 0xE1 points at index 1, which exists,
    // while 0xE2 points at index 2, which does not, and so falls back to the shortcut card.
    effect.customControls.resize(2);
    session.effectValue = effect;
    EditorParameterMetadata delay;
    delay.key = {1, 1};
    session.softRowParameters[0x31] = delay;
    using K = SimpleSoftRowModel::CardKind;
    struct Case {
        SoftRowSlot slot;
        K kind;
    };
    // Slot 0 has the same code as slot 3 but is not resolved, and that outweighs the metadata
    // registered for 0x31. Code 0x45 has no metadata, so its slot becomes a group shortcut.
    const Case cases[] = {
        {{0, 0x31, "Delay", false, std::nullopt}, K::unresolved},
        {{1, 0xE1, "Sweep", true, std::nullopt}, K::customControl},
        {{2, 0xE2, "Depth", true, std::nullopt}, K::groupShortcut}, // the effect has two controls only
        {{3, 0x31, "Delay", true, std::nullopt}, K::parameter},
        {{4, 0x45, "Group", true, std::nullopt}, K::groupShortcut},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimpleSoftRowModel::card(session, c.slot, std::nullopt).kind, c.kind) << c.slot.id;

    // The entry number is the slot index plus one. A state word follows only when the second
    // argument is set: UNRESOLVED if the map says so, UNVERIFIED if the slot has no map state.
    SoftRowSlot unresolved{6, 0x31, "Delay", false, DeviceMapSoftRowState::unresolved};
    EXPECT_EQ(SimpleSoftRowModel::unresolvedHeader(unresolved, true), "ENTRY 7 · UNRESOLVED");
    EXPECT_EQ(SimpleSoftRowModel::unresolvedHeader(unresolved, false), "ENTRY 7");
    unresolved.mapState.reset();
    EXPECT_EQ(SimpleSoftRowModel::unresolvedHeader(unresolved, true), "ENTRY 7 · UNVERIFIED");
}

TEST(SimpleSoftRowModel, TabMovesBetweenTheEditableParameterFieldsInSlotOrder)
{
    FakeEditorSessionView session;
    PCMEffect effect;
    effect.customControls.resize(2);
    // Eight values cover offsets 0 to 7, so the parameters at offsets 1 to 6 below have a value
    // behind them.
    effect.type1Parameters.assign(8, PCMParameterValue::fromAbsoluteValue(10));
    effect.type1Parameters[5].tempoMode = true;
    session.effectValue = effect;
    // Builds the metadata for one offset and, if asked, registers display texts in the session
    // under the same key. Codes 0x32 to 0x35 each miss one condition for Tab navigation, while
    // 0x31 and 0x36 meet them all.
    const auto parameter = [&](int offset, bool fromDevice, uint16_t maximum, bool texts) {
        EditorParameterMetadata m;
        m.key = {1, offset};
        m.parameterName = "P" + std::to_string(offset);
        m.cameFromDevice = fromDevice;
        m.maximumValue = maximum;
        if (texts)
            session.offlineTexts[{1, offset}] = {"a", "b"};
        return m;
    };
    session.softRowParameters[0x31] = parameter(1, true, 100, true);
    session.softRowParameters[0x32] = parameter(2, false, 100, true); // the catalogue's guess
    session.softRowParameters[0x33] = parameter(3, true, 0, true);    // no range
    session.softRowParameters[0x34] = parameter(4, true, 100, false); // no display texts
    session.softRowParameters[0x35] = parameter(5, true, 100, true);  // tempo-linked now
    session.softRowParameters[0x36] = parameter(6, true, 100, true);
    // Code 0x36 comes before 0x31, so the expected order can only come from the slots and not from
    // the codes. Slot 2 repeats 0x31 unresolved and is skipped, and the custom control in slot 1
    // is not a parameter field.
    const std::vector<SoftRowSlot> slots{
        {0, 0x36, "Six", true, std::nullopt},   {1, 0xE1, "Sweep", true, std::nullopt},
        {2, 0x31, "One", false, std::nullopt},  {3, 0x31, "One", true, std::nullopt},
        {4, 0x32, "Two", true, std::nullopt},   {5, 0x33, "Three", true, std::nullopt},
        {6, 0x34, "Four", true, std::nullopt},  {7, 0x35, "Five", true, std::nullopt},
    };
    // The text beside each key is the slot index, which keeps two slots showing the same parameter
    // apart.
    const std::vector<PCM91DisplayField> expected{{{Scope::go, {1, 6}}, "0"}, {{Scope::go, {1, 1}}, "3"}};
    EXPECT_EQ(SimpleSoftRowModel::navigationFields(session, slots, std::nullopt), expected);
}

// Puts a range and a last value where the card model looks for them. A range is a low, high and
// mid triple: index 4, the preset ADJUST, starts at 13, and custom controls 0 to 3 start at 16,
// 19, 22 and 25.
PCMEffect effectWithRange(int index, uint16_t low, uint16_t high, uint16_t mid, uint8_t value)
{
    PCMEffect effect;
    // Custom control 3 ends at 25 + 2 = 27, so 28 entries are just enough. An index above 4 would
    // write past the end.
    effect.type2Parameters.assign(28, 0);
    const size_t p = index == 4 ? 13 : size_t(16 + 3 * index);
    effect.type2Parameters[p] = low;
    effect.type2Parameters[p + 1] = high;
    effect.type2Parameters[p + 2] = mid;
    effect.customControls.resize(4);
    // ADJUST keeps its last value in a member of its own. The custom controls have only four
    // entries, so 4 must not be used as an index into them.
    if (index == 4)
        effect.adjust.lastValue = value;
    else
        effect.customControls[size_t(index)].lastValue = value;
    return effect;
}

TEST(SoftRowControlCardModel, ClampsToTheStoredRangeAndRoundsSliderValues)
{
    struct Case {
        int index;
        uint16_t low, high;
        uint8_t stored;
        uint8_t shown;
        const char* rangeText;
    };
    // A range may be stored backwards. With 100 and 20, a stored 10 is shown as 20, because
    // clamping takes the smaller bound as the floor, while the text keeps the stored order. Equal
    // bounds of 64 leave a single value.
    const Case cases[] = {
        {4, 64, 64, 10, 64, "64 → 64"},
        {1, 100, 20, 10, 20, "100 → 20"},
        {2, 0, 100, 120, 100, "0 → 100"},
    };
    for (const auto& c : cases) {
        const std::optional<PCMEffect> effect = effectWithRange(c.index, c.low, c.high, 60, c.stored);
        SoftRowControlCardModel card{c.index, {}, c.index == 4, std::nullopt};
        EXPECT_EQ(card.currentValue(effect), c.shown) << c.rangeText;
        EXPECT_EQ(SoftRowControlCardModel::rangeText(card.range(effect)), c.rangeText);
    }
    const std::optional<PCMEffect> effect = effectWithRange(0, 0, 127, 64, 0);
    SoftRowControlCardModel card{0, {}, false, std::nullopt};
    // A half rounds up, so 63.5 gives 64 and 63.49 gives 63. The result is also held to the range,
    // which brings 500 down to 127.
    EXPECT_EQ(card.committedValue(63.5, effect), 64);
    EXPECT_EQ(card.committedValue(63.49, effect), 63);
    EXPECT_EQ(card.committedValue(500, effect), 127);

    // Names are tried in order: the card's own text, then the argument, then a default. The
    // default counts from one, so index 2 reads Custom 3.
    EXPECT_EQ((SoftRowControlCardModel{2, {}, false, std::nullopt}).title(std::nullopt), "Custom 3");
    EXPECT_EQ((SoftRowControlCardModel{4, {}, true, std::nullopt}).title(std::nullopt), "Preset ADJUST");
    EXPECT_EQ((SoftRowControlCardModel{4, {}, true, std::nullopt}).title("Decay"), "Decay");
    EXPECT_EQ((SoftRowControlCardModel{4, {}, true, "Sweep"}).title("Decay"), "Sweep");

    // The loaded value comes back unclamped, and only from a baseline that has the control.
    auto baseline = effectWithRange(2, 0, 10, 5, 99);
    EXPECT_EQ((SoftRowControlCardModel{2, {}, false, std::nullopt}).loadedValue(baseline), 99);
    // Cutting the list to one control removes index 2 while its range stays in the type 2
    // parameters, so the empty result comes from the missing control.
    baseline.customControls.resize(1);
    EXPECT_EQ((SoftRowControlCardModel{2, {}, false, std::nullopt}).loadedValue(baseline), std::nullopt);
    EXPECT_EQ((SoftRowControlCardModel{2, {}, false, std::nullopt}).loadedValue(std::nullopt), std::nullopt);
}

TEST(ComparisonSnapshotCardModel, CardsNameTheirPositionAndWhatAClickDoes)
{
    // Positions are stored from zero and shown from one: index 6 becomes 07 on the card, padded to
    // two digits, and Snapshot 7 in the tooltip.
    ComparisonSnapshotCardModel empty{6, std::nullopt, false, false};
    EXPECT_EQ(empty.number(), "07");
    EXPECT_EQ(empty.nameLine(), "Capture current");
    EXPECT_EQ(empty.baseLine(), "Empty position");
    EXPECT_EQ(empty.tooltip(SnapshotFadeDuration::halfSecond), "Capture the current edited sound in Snapshot 7");
    // The second argument is what lets an empty card be clicked. The filled card further down is
    // refused when the first one is set, even with the second set.
    EXPECT_FALSE(empty.isEnabled(false, false));
    EXPECT_TRUE(empty.isEnabled(false, true));

    PCM91ComparisonSnapshot snapshot;
    snapshot.name = "Wide";
    snapshot.baseFactoryBank = 0;
    snapshot.baseFactoryProgram = 12;
    snapshot.baseFactoryName = "Hall";
    ComparisonSnapshotCardModel filled{23, snapshot, false, true};
    EXPECT_EQ(filled.number(), "24");
    EXPECT_EQ(filled.baseLine(), "P0 1.2 · Hall");
    EXPECT_EQ(filled.fill(), ComparisonSnapshotCardModel::Fill::currentBase);
    // A duration of 0.3 is first matched to the nearest one on offer, and the tooltip states that
    // 0.25 s, not the number asked for.
    EXPECT_EQ(filled.tooltip(SnapshotFadeDuration::nearest(0.3)),
              "Wide: morph its parameter values over 0.25 s without reloading or reading the current P0 1.2 preset");
    EXPECT_EQ(filled.tooltip(SnapshotFadeDuration::off),
              "Wide: apply its parameter values immediately without reloading or reading the current P0 1.2 preset");
    EXPECT_FALSE(filled.isEnabled(true, true));
    // With another base loaded, the click has to select the snapshot's own preset first, so the
    // tooltip names that preset in full and no longer says that nothing is reloaded.
    filled.differentBase = true;
    EXPECT_EQ(filled.tooltip(SnapshotFadeDuration::off),
              "Wide: select P0 1.2 Hall as a Program Change, then apply every saved scalar value with no readback");

    struct Fade {
        double stored;
        const char* label;
    };
    // 3.5 is equally far from 2 and 5 and goes to the shorter fade. 7 is held at 5 s, and 0 means
    // Off.
    const Fade fades[] = {{0.3, "Fade: 0.25 s"}, {0.75, "Fade: 0.5 s"}, {3.5, "Fade: 2 s"}, {7, "Fade: 5 s"},
                          {0, "Fade: Off"}};
    for (const auto& f : fades)
        EXPECT_EQ(ComparisonSnapshotCardModel::fadeLabel(SnapshotFadeDuration::nearest(f.stored)), f.label);
}

} // namespace
} // namespace ostrel
