/*
 * Checks the state behind the expert parameter cards, the grouping of parameters into rows, the
 * paged raw value inspector and the key handling of the quick library's search field. The helpers
 * parameter() and effectWithValues() supply the metadata and the values; the models combine the
 * two into cards, texts and editable states that are compared with tables of expected results.
 * Nothing here needs a window, a queue or a device. The section and inspector models carry state
 * between calls, such as the open editor, the hover and the page, so the order of calls within
 * those tests matters.
 */
#include "editor/presentation/ExpertParameterCardState.h"
#include "editor/presentation/ParameterSectionsModel.h"
#include "editor/presentation/QuickLibraryKeyCommand.h"
#include "editor/presentation/RawParameterInspectorModel.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Describes one parameter, by default as reported by the device with a maximum of 100. Passing
// false for device leaves a range with no known origin, unless the test then sets
// cameFromDeviceMap.
EditorParameterMetadata parameter(uint8_t type, int offset, std::string row, std::string name, uint16_t maximum = 100,
                                  bool device = true)
{
    EditorParameterMetadata m;
    m.key = {type, offset};
    m.rowName = std::move(row);
    m.parameterName = std::move(name);
    m.maximumValue = maximum;
    m.cameFromDevice = device;
    return m;
}

// Gives each type 1 value its own offset as its number, so a test can tell from the value which
// slot was read. Type 2 values are 0 except at offset 4.
PCMEffect effectWithValues()
{
    PCMEffect effect;
    effect.algorithmID = 3;
    for (int i = 0; i < PCMEffect::type1ParameterCount; ++i)
        effect.type1Parameters.push_back(PCMParameterValue::fromAbsoluteValue(uint16_t(i)));
    effect.type2Parameters.assign(PCMEffect::type2ParameterCount, 0);
    // 300 does not fit in one byte: it is 1 * 256 + 44, which the card test expects as the parts
    // 44 and 1.
    effect.type2Parameters[4] = 300;
    return effect;
}

TEST(PresentedDisplayText, UnconfirmedValuesShowTheLastConfirmedTextMarkedOrADash)
{
    struct Case {
        const char* current;
        bool verified;
        std::optional<std::string> last;
        PresentedDisplayText expected;
    };
    // A confirmed text is shown as it is. An unconfirmed one ends in "…" and is flagged, and a
    // last text that already ends in "…" does not get a second one. A last text that is missing,
    // blank or itself a dash leaves only the flagged dash.
    const Case cases[] = {
        {"12 ms", true, "9 ms", {"12 ms", false}}, {"12 ms", false, "12 ms", {"12 ms…", true}},
        {"—", false, "12 ms…", {"12 ms…", true}},  {"—", false, std::nullopt, {"—", true}},
        {"—", false, " \n", {"—", true}},          {"—", false, "—", {"—", true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presentedDisplayText(c.current, c.verified, c.last), c.expected) << c.current;
}

TEST(ExpertParameterCardState, ReadsTheValueFromTheEffectByTypeAndTheSliderRangeFromTheMetadata)
{
    const auto effect = std::make_optional(effectWithValues());
    struct Case {
        EditorParameterMetadata metadata;
        PCMParameterValue value;
        double sliderMaximum;
    };
    // The type picks the list and the offset the slot. An offset past the end (200) or a type with
    // no list (0) gives the default value instead of failing. A maximum of 0 still gives a slider
    // maximum of 1, so the slider's range is never empty. The limit of 164 applies to the type 2
    // parameter named Src, matched without its surrounding spaces; the type 1 parameter of that
    // name keeps 255.
    const Case cases[] = {
        {parameter(2, 4, "Mod", "Depth"), {false, 44, 1}, 100},
        {parameter(1, 7, "Reverb", "Size"), PCMParameterValue::fromAbsoluteValue(7), 100},
        {parameter(1, 200, "Reverb", "Beyond"), {}, 100},
        {parameter(0, 1, "System", "Spare", 0), {}, 1},
        {parameter(2, 5, "Mod", " Src ", 255), {}, 164},
        {parameter(1, 5, "Mod", "Src", 255), PCMParameterValue::fromAbsoluteValue(5), 255},
    };
    for (const auto& c : cases) {
        const auto state = ExpertParameterCardState::make(c.metadata, effect, std::nullopt, false, 3, true, false, {});
        EXPECT_EQ(state.value, c.value) << c.metadata.parameterName;
        EXPECT_EQ(state.sliderMaximum, c.sliderMaximum) << c.metadata.parameterName;
        // No display text was passed in, so the card shows a dash even though the effect may hold
        // a raw value.
        EXPECT_EQ(state.displayValue, "—");
        EXPECT_EQ(state.algorithmID, 3);
    }
    // With no effect, and 0 passed where the cases above pass 3, the state carries no algorithm
    // ID.
    EXPECT_EQ(ExpertParameterCardState::make(parameter(1, 7, "R", "S"), std::nullopt, "x", true, 0, false, false, {})
                  .algorithmID,
              std::nullopt);
}

TEST(ExpertParameterCardState, ReadOnlyCardsSayWhyAndEditableOnesWhereTheRangeCameFrom)
{
    auto fromMap = parameter(1, 1, "Reverb", "Size", 100, false);
    fromMap.cameFromDeviceMap = true;
    auto inactive = parameter(1, 2, "Reverb", "Spare");
    inactive.flags = EditorParameterMetadata::inactiveFlag;
    struct Case {
        EditorParameterMetadata metadata;
        std::optional<std::string> reason;
        std::optional<std::string> badge;
    };
    // Each row has either a reason or a badge, never both: a read-only card explains itself, an
    // editable one names the source of its range. A maximum of 0 reads as inactive even without
    // the inactive flag, and a range from the device map is enough to edit here.
    const Case cases[] = {
        {parameter(1, 0, "Reverb", "Mix"), std::nullopt, "Exact parameter metadata read from VOR 91"},
        {fromMap, std::nullopt, "Measured parameter range loaded from the built-in VOR 91 device map"},
        {inactive, "Inactive slot reported by PCM (0x16); read-only", std::nullopt},
        {parameter(1, 3, "Reverb", "Zero", 0), "Inactive slot reported by PCM (0x16); read-only", std::nullopt},
        {parameter(1, 4, "Reverb", "Built in", 100, false),
         "Parameter range unavailable until PCM answers 0x16; read-only", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto state = ExpertParameterCardState::make(c.metadata, std::nullopt, {}, false, 0, false, false, {});
        EXPECT_EQ(state.readOnlyReason(), c.reason) << c.metadata.parameterName;
        EXPECT_EQ(state.provenanceHelp(), c.badge) << c.metadata.parameterName;
    }
    // Offline no description comes: the card without a range says when one will, the others keep
    // their words.
    for (const auto& c : cases) {
        auto state = ExpertParameterCardState::make(c.metadata, std::nullopt, {}, false, 0, false, false, {});
        state.offline = true;
        // Picks out the one case whose range is still unknown; only its wording depends on the
        // connection. Inactive slots keep their reason, and editable cards stay editable offline.
        const bool waits = c.reason == "Parameter range unavailable until PCM answers 0x16; read-only";
        EXPECT_EQ(state.readOnlyReason(),
                  waits ? "Offline: the VOR 91 describes it when connected; read-only" : c.reason)
            << c.metadata.parameterName;
    }
    EXPECT_EQ(displayValueStatus("1 ms", true), "Display value snapped to 1 ms.");
    EXPECT_EQ(displayValueStatus("1 ms", false), "Display value set to 1 ms.");
}

TEST(ParameterSectionsModel, RowsFollowSectionTitlesInFirstOrderOrTheMatrix)
{
    const auto a = parameter(2, 0, "Tempo", "Rate");
    const auto b = parameter(2, 1, "Mod", "Src");
    const auto c = parameter(2, 2, "Tempo", "Beat");
    // Without a matrix, parameters are grouped by section title and rows appear in the order their
    // titles are first met. The third parameter therefore joins the first one's row, although
    // another section lies between them.
    const ParameterSectionsModel byTitle({a, b, c}, std::nullopt);
    ASSERT_EQ(byTitle.rowNames(), (std::vector<std::string>{a.sectionTitle(), b.sectionTitle()}));
    EXPECT_EQ(byTitle.rows()[0].cells.size(), 2u);
    // Outside a matrix, a cell holds one parameter and is identified by type and offset, here
    // "2:2".
    EXPECT_EQ(byTitle.rows()[0].cells[1], (ParameterSectionsModel::Cell{"2:2", std::nullopt, std::nullopt, {c}}));
    EXPECT_EQ(byTitle.parameterType(), PCMParameterType::nonPatchable);
    EXPECT_EQ(byTitle.groupDefaultsKey(), std::string("pcm91ExpertNonPatchableGroup"));

    const auto x = parameter(1, 0, "Reverb", "Mix");
    const auto y = parameter(1, 1, "Reverb", "Size");
    // With a matrix, its layout decides the rows: the name joins row number and label, and the
    // cell is identified by row and column as "3.2". One cell may hold several parameters, so the
    // row counts 2 parameters in a single cell.
    const ParameterSectionsModel matrix({x, y},
                                        std::vector<PCMMatrixLayout::Row>{{3, "Rvb", {{3, 2, "Size", {x, y}}}}});
    ASSERT_EQ(matrix.rowNames(), (std::vector<std::string>{"3 Rvb"}));
    EXPECT_EQ(matrix.rows()[0].cells[0], (ParameterSectionsModel::Cell{"3.2", "3.2", "Size", {x, y}}));
    EXPECT_EQ(matrix.rows()[0].parameterCount(), 2);
    EXPECT_EQ(ParameterSectionsModel::countText(2), "2 parameters");
    EXPECT_EQ(ParameterSectionsModel::countText(1), "1 parameter");

    // A matrix that is present but empty gives no rows; it does not fall back to section titles as
    // std::nullopt does.
    EXPECT_TRUE(ParameterSectionsModel({x}, std::vector<PCMMatrixLayout::Row>{}).rows().empty());
    const ParameterSectionsModel empty({}, std::nullopt);
    EXPECT_EQ(empty.parameterType(), PCMParameterType::patchable);
    // With no rows there is nothing to select, so callers must expect a null pointer from an empty
    // model.
    EXPECT_EQ(empty.selectedRow("anything"), nullptr);
    EXPECT_TRUE(empty.tabFields("", [](const auto&) { return true; }).empty());
}

TEST(ParameterSectionsModel, TheStoredGroupSelectsItsRowAndTabWalksFirstParametersOfMatrixCells)
{
    const auto x = parameter(1, 0, "Reverb", "Mix");
    const auto y = parameter(1, 1, "Reverb", "Size");
    const auto z = parameter(1, 2, "Reverb", "Skipped");
    const ParameterSectionsModel matrix(
        {x, y, z}, std::vector<PCMMatrixLayout::Row>{{0, "In", {{0, 0, "Mix", {x}}}},
                                                     {1, "Rvb", {{1, 0, "Size", {y, x}}, {1, 1, "Skip", {z}}}}});
    EXPECT_EQ(matrix.selectedRow("1 Rvb")->name, "1 Rvb");
    // A stored name that matches no row selects the first one.
    EXPECT_EQ(matrix.selectedRow("stale")->name, "0 In");
    // Only the selected row is walked, and each cell offers its first parameter alone: the cell
    // holding y and x gives y. The predicate rejects offset 2, so the cell with z gives no field
    // at all.
    const auto fields = matrix.tabFields("1 Rvb", [](const EditorParameterMetadata& m) { return m.key.offset != 2; });
    EXPECT_EQ(fields, (std::vector<PCM91DisplayField>{{{PCM91DisplayFieldScope::pro, y.key}, "1:1"}}));
}

TEST(ParameterSectionsModel, OneExactEditorAtATimeAndHoverClearedOnlyByItsOwner)
{
    ParameterSectionsModel model({}, std::nullopt);
    const PCMParameterKey a{1, 1}, b{1, 2};
    model.beginEditing(a, ExpertExactComponent::absolute);
    // Opening a second editor closes the first without an endEditing call for it.
    model.beginEditing(b, ExpertExactComponent::unitValue);
    EXPECT_EQ(model.editingComponent(a), std::nullopt);
    // Ending must name both the key and the component that are open, so a late end from one editor
    // cannot close another.
    model.endEditing(b, ExpertExactComponent::absolute); // another component: stays open
    EXPECT_EQ(model.editingComponent(b), ExpertExactComponent::unitValue);
    model.endEditing(b, ExpertExactComponent::unitValue);
    EXPECT_EQ(model.activeExactEditor(), std::nullopt);

    model.hoverChanged(a, true);
    model.hoverChanged(b, true);
    // The pointer can enter b before a reports that it has left; such a late report must not clear
    // b's hover.
    model.hoverChanged(a, false); // a left after b took the hover
    EXPECT_EQ(model.hoveredKey(), b);
    model.beginEditing(a, ExpertExactComponent::absolute);
    // Choosing a group clears both the hover and the open editor.
    model.groupChosen();
    EXPECT_EQ(model.hoveredKey(), std::nullopt);
    EXPECT_EQ(model.activeExactEditor(), std::nullopt);
}

TEST(RawParameterInspectorModel, PagesOfTwelveWithTheirRangeTexts)
{
    RawParameterInspectorModel model;
    const auto effect = std::make_optional(effectWithValues());
    const int type1 = RawParameterInspectorModel::valueCount(effect, 1);
    ASSERT_EQ(type1, 86);
    // 86 values at 12 to a page make seven full pages and one with the last 2 values, so eight
    // pages numbered 0 to 7.
    EXPECT_EQ(RawParameterInspectorModel::pageCount(type1), 8);
    EXPECT_EQ(model.rangeText(type1), "1–12 of 86");
    model.previousPage(type1);
    EXPECT_EQ(model.page(), 0);
    // Nine steps would lead past the last page; paging stops at 7, just as previousPage stops at 0
    // above.
    for (int i = 0; i < 9; ++i)
        model.nextPage(type1);
    EXPECT_EQ(model.page(), 7);
    EXPECT_EQ(model.rangeText(type1), "85–86 of 86");
    EXPECT_EQ(model.cards(effect, {}).size(), 2u);
    EXPECT_EQ(RawParameterInspectorModel::pageItemText(1, type1), "13–24");

    model.beginEditing(84, ExpertExactComponent::absolute);
    // Changing the group returns to the first page and closes the editor, since slot 84 and page 7
    // belong to the type 1 list.
    model.setGroup(2);
    EXPECT_EQ(model.page(), 0);
    EXPECT_EQ(model.activeEditor(), std::nullopt);
    const int type2 = RawParameterInspectorModel::valueCount(effect, 2);
    model.setPage(2);
    // Type 2 has 32 values, so the third page holds only the last 8.
    EXPECT_EQ(model.rangeText(type2), "25–32 of 32");

    RawParameterInspectorModel none;
    EXPECT_EQ(none.rangeText(0), "No values");
    none.nextPage(0);
    EXPECT_EQ(none.page(), 0);
    EXPECT_TRUE(none.cards(std::nullopt, {}).empty());
}

TEST(RawParameterInspectorModel, OnlyTheDevicesOwnActiveDescriptionMakesACardEditable)
{
    const auto effect = std::make_optional(effectWithValues());
    // A range known only from the device map does not make a raw card editable, unlike on the
    // expert cards: it still waits for the device's own description.
    auto mapOnly = parameter(1, 0, "Reverb", "Mix", 100, false);
    mapOnly.cameFromDeviceMap = true;
    auto inactive = parameter(1, 1, "Reverb", "Spare", 0);
    auto tempo = parameter(1, 2, "Delay", "Tap");
    tempo.flags = EditorParameterMetadata::tempoLinkableFlag;
    RawParameterInspectorModel model;
    const auto cards = model.cards(effect, {mapOnly, inactive, tempo});
    // The page shows its twelve values whether or not they have a description; the metadata only
    // adds to them.
    ASSERT_EQ(cards.size(), 12u);
    EXPECT_EQ(cards[0].title(), "Type 1 · 0");
    EXPECT_EQ(cards[0].statusText(), "Waiting for parameter specification (0x16); read-only");
    EXPECT_FALSE(cards[0].isEditable());
    // Offline no specification can arrive: the card says when one will.
    auto offline = cards[0];
    // As a copy of the waiting card, this one changes its text when offline; the inactive card
    // further down keeps its own.
    offline.offline = true;
    EXPECT_EQ(offline.statusText(), "Offline: the VOR 91 describes this parameter when it is connected; read-only");
    offline = cards[1];
    offline.offline = true;
    EXPECT_EQ(offline.statusText(), "Inactive according to parameter specification (0x16)");
    EXPECT_EQ(cards[1].statusText(), "Inactive according to parameter specification (0x16)");
    EXPECT_FALSE(cards[1].showsTempoSwitch());
    EXPECT_EQ(cards[2].statusText(), std::nullopt);
    EXPECT_TRUE(cards[2].showsTempoSwitch());
    EXPECT_EQ(cards[2].maximum(), 100);

    model.beginEditing(3, ExpertExactComponent::absolute);
    model.beginEditing(2, ExpertExactComponent::numerator); // ends the other card's editing
    const auto editing = model.cards(effect, {});
    EXPECT_EQ(editing[3].editingComponent, std::nullopt);
    EXPECT_EQ(editing[2].editingComponent, ExpertExactComponent::numerator);

    // An effect with fewer values pulls the page back.
    model.valueCountChanged(86);
    model.setPage(7);
    // 20 values fill two pages, so page 7 is pulled back to page 1, the last one that still
    // exists.
    model.valueCountChanged(20);
    EXPECT_EQ(model.page(), 1);
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

TEST(QuickLibrarySearchKeys, MappedKeysGoToTheQuickLibraryWhoseAnswerDecidesTheRestStayWithTheField)
{
    using K = QuickLibrarySearchKey;
    using C = QuickLibraryKeyCommand;
    struct Case {
        K key;
        bool composing;
        bool answer;
        std::optional<C> asked;
        bool consumed;
    };
    // The callback's answer becomes the return value: Return with nothing loaded is asked but not
    // consumed. While text is being composed, or for an unmapped key, the callback is not called
    // and the key stays with the field, even though the answer in those rows would be true.
    const Case cases[] = {
        {K::upArrow, false, true, C::moveUp, true},   {K::downArrow, false, true, C::moveDown, true},
        {K::returnKey, false, true, C::load, true},   {K::returnKey, false, false, C::load, false},
        {K::escape, false, true, C::close, true},     {K::upArrow, true, true, std::nullopt, false},
        {K::other, false, true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Starts empty for each case, so a callback that was not called shows up as std::nullopt.
        std::optional<C> asked;
        const bool consumed = handleQuickLibrarySearchKey(c.key, c.composing, [&](C command) {
            asked = command;
            return c.answer;
        });
        EXPECT_EQ(asked, c.asked) << int(c.key);
        EXPECT_EQ(consumed, c.consumed) << int(c.key);
    }
}

} // namespace
} // namespace ostrel
