/*
 * Covers the rules behind the patch matrix and the Controls page without drawing anything. The
 * patch tests follow a patch from its place in the list, through the limits and destinations its
 * card offers, to the curve on which its pivots are dragged. The curve tests convert between
 * stored values and view points, then feed whole pointer gestures through an object that keeps
 * state between calls. The control tests build cards from an effect whose parameter list holds
 * each control's Low, High and Mid, and check order, ranges and displayed text.
 */
#include "editor/presentation/ControlsPageModel.h"
#include "editor/presentation/PatchCurveGeometry.h"
#include "editor/presentation/PatchMatrixModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Makes a patch whose pointCount is the number of pivots given, while points is padded to the full
// stored length. Code that walks the pivots has to stop at pointCount, since the entries behind it
// are only filler.
PCMPatch pivots(std::vector<PCMStoredPatchPoint> in, bool connected = true)
{
    PCMPatch patch;
    patch.isConnected = connected;
    patch.pointCount = uint8_t(in.size());
    patch.points = in;
    patch.points.resize(PCMPatch::storedPointCount);
    return patch;
}

// The row and parameter names are fixed apart from the offset, so offset 5 gives the title "Time A
// · Decay 5". The key holds type and offset, while a patch refers to its destination by list ID
// and index.
EditorParameterMetadata parameter(PCMParameterType type, int offset, uint8_t list, uint16_t index, uint8_t flags = 0,
                                  bool fromDevice = true)
{
    EditorParameterMetadata m;
    m.key = {uint8_t(type), offset};
    m.rowName = "Time A";
    m.parameterName = "Decay " + std::to_string(offset);
    m.maximumValue = 100;
    m.flags = flags;
    m.destinationListID = list;
    m.destinationListIndex = index;
    m.cameFromDevice = fromDevice;
    return m;
}

TEST(PatchMatrixIndices, ListsConnectedPatchesFirstAndThePatchWithoutPivotsAsUnused)
{
    auto effect = PCMEffect::emptyRegister();
    effect.patches[2] = pivots({{0, 0}, {127, 1024}});
    effect.patches[6] = pivots({{0, 0}, {127, 1024}});
    // Patch 4 is marked connected but has no pivots, so it counts as unused and appears only when
    // unused patches are shown.
    effect.patches[4] = pivots({});
    effect.patches[4].isConnected = true;
    const auto indices = PatchMatrixIndices::of(effect);
    EXPECT_EQ(indices.listed(false), (std::vector<int>{2, 6}));
    // The used patches keep their index order at the front, and the remaining eight follow in
    // theirs.
    EXPECT_EQ(indices.listed(true), (std::vector<int>{2, 6, 0, 1, 3, 4, 5, 7, 8, 9}));
    EXPECT_FALSE(indices.showsEmptyState(false));

    const auto none = PatchMatrixIndices::of(PCMEffect::emptyRegister());
    // The empty state depends on the switch for unused patches: with them shown there are ten rows
    // to list, so nothing is empty.
    EXPECT_TRUE(none.showsEmptyState(false));
    EXPECT_FALSE(none.showsEmptyState(true));
    EXPECT_EQ(none.listed(true).size(), 10u);
}

TEST(PatchCard, PivotSourceRangesKeepPivotsRisingBetweenTheirNeighbours)
{
    const auto patch = pivots({{0, 0}, {40, 500}, {90, 1024}});
    // A pivot may come no closer than one step to a neighbour. For the middle one that gives 0 + 1
    // = 1 up to 90 - 1 = 89; the outer pivots use 0 and 127 on their open side.
    const IntegerRange expected[] = {{0, 39}, {1, 89}, {41, 127}};
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(patch_card::pivotSourceRange(patch, p), expected[p]) << p;
    EXPECT_EQ(patch_card::pivotSourceHelp({1, 89}), "Source 1\u201389: between the neighbouring pivots");
    // Stored pivots that already fail to rise leave a single value.
    EXPECT_EQ(patch_card::pivotSourceRange(pivots({{50, 0}, {60, 0}, {40, 0}}), 1), (IntegerRange{51, 51}));
}

TEST(PatchCard, SwitchingOnAPatchWithoutPivotsGivesItTheStraightLine)
{
    auto empty = PCMEffect::emptyRegister().patches[0];
    patch_card::setConnected(empty, true);
    EXPECT_TRUE(empty.isConnected);
    EXPECT_EQ(empty.pointCount, 2);
    EXPECT_EQ(empty.points[0], (PCMStoredPatchPoint{0, 0}));
    EXPECT_EQ(empty.points[1], (PCMStoredPatchPoint{127, 1024}));
    EXPECT_EQ(empty.points.size(), size_t(PCMPatch::storedPointCount));

    // A patch that already has pivots must keep them when switched on or off; only the connected
    // flag may change, which the comparison of whole patches proves.
    auto curved = pivots({{10, 20}, {60, 700}, {120, 900}}, false);
    const auto before = curved;
    patch_card::setConnected(curved, true);
    auto expected = before;
    expected.isConnected = true;
    EXPECT_EQ(curved, expected);
    patch_card::setConnected(curved, false);
    EXPECT_EQ(curved, before);
}

TEST(PatchCard, DestinationsComeOnlyFromKnownActivePatchableParameters)
{
    auto inactive = parameter(PCMParameterType::patchable, 7, 1, 7, EditorParameterMetadata::inactiveFlag);
    // The first two entries qualify and each later one fails a single condition: not patchable,
    // not reported by the device, or inactive. A filter that forgets one condition therefore
    // returns a third choice.
    const std::vector<EditorParameterMetadata> metadata{
        parameter(PCMParameterType::patchable, 3, 1, 3, EditorParameterMetadata::tempoLinkableFlag),
        parameter(PCMParameterType::patchable, 5, 1, 5),
        parameter(PCMParameterType::nonPatchable, 2, 2, 2),
        parameter(PCMParameterType::patchable, 6, 1, 6, 0, false), // built-in table only
        inactive,
    };
    const auto choices = patch_card::destinationChoices(metadata);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].key.offset, 3);
    EXPECT_EQ(choices[1].key.offset, 5);
    EXPECT_EQ(patch_card::destinationTitle(choices[1]), "Time A \u00b7 Decay 5");

    PCMPatch patch = pivots({{0, 0}, {127, 1024}});
    patch.destinationListID = 1;
    patch.destinationListIndex = 5;
    // The lookup needs both list ID and index to agree, and it applies the same filter as the
    // choices, so a stored destination can have no metadata.
    EXPECT_EQ(patch_card::destinationMetadata(patch, metadata)->key.offset, 5);
    patch.destinationListIndex = 7; // inactive
    EXPECT_EQ(patch_card::destinationMetadata(patch, metadata), std::nullopt);
    patch.destinationListIndex = 99; // typed in the advanced fields, no such parameter
    EXPECT_EQ(patch_card::destinationMetadata(patch, metadata), std::nullopt);

    auto effect = PCMEffect::emptyRegister();
    // Both parameters store tempo mode, so the different results for 3 and 5 come from the
    // tempo-linkable flag alone.
    effect.type1Parameters[3].tempoMode = true;
    effect.type1Parameters[5].tempoMode = true;
    EXPECT_EQ(patch_card::chooseDestination(3, metadata, effect), (patch_card::DestinationChoice{1, 3, true}));
    // Not tempo-linkable: the patch's tempo mode is cleared whatever the parameter stores.
    EXPECT_EQ(patch_card::chooseDestination(5, metadata, effect), (patch_card::DestinationChoice{1, 5, false}));
    // Without an effect there is no stored tempo mode to copy, so even a linkable parameter starts
    // with it off.
    EXPECT_EQ(patch_card::chooseDestination(3, metadata, std::nullopt), (patch_card::DestinationChoice{1, 3, false}));
    // None of these is on offer: -1 does not exist, 6 is not from the device, 7 is inactive and 2
    // is not patchable. An empty answer lets the caller leave the patch as it was.
    for (int offset : {-1, 6, 7, 2})
        EXPECT_EQ(patch_card::chooseDestination(offset, metadata, effect), std::nullopt) << offset;
}

TEST(PatchCard, DestinationHelpTellsWhetherTheChoiceReachesTheDevice)
{
    struct Case {
        bool online, awaitsSend, offline;
        const char* expected;
    };
    // The live text needs all three conditions at once: online, nothing waiting to be sent, and
    // not in offline mode. Each later case breaks exactly one of them.
    const Case cases[] = {
        {true, false, false, patch_card::liveDestinationHelp},
        {false, false, false, patch_card::offlineDestinationHelp},
        {true, true, false, patch_card::offlineDestinationHelp},
        {true, false, true, patch_card::offlineDestinationHelp},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patch_card::destinationHelp(c.online, c.awaitsSend, c.offline), c.expected);
    const auto& codes = patch_card::sourceCodes();
    // Position and code agree up to 162, but the last two entries jump to 254 and 255. A position
    // in this list therefore cannot be used as the code itself.
    ASSERT_EQ(codes.size(), 165u);
    EXPECT_EQ(codes[162], 162);
    EXPECT_EQ(codes[163], 254);
    EXPECT_EQ(codes[164], 255);
}

TEST(PatchCurveGeometry, MapsThePlotAndPinsDragsBetweenNeighboursAndEdges)
{
    // A margin of 7 on each side leaves 261 - 14 = 247 by 120 - 14 = 106. The view's y grows
    // downwards, so Target 0 lies at 113 and Target 1024 at 7.
    const PatchCurveGeometry g{261, 120}; // plot 247 x 106
    const auto patch = pivots({{0, 0}, {40, 512}, {127, 1024}});
    EXPECT_EQ(g.point({0, 0}), (PatchCurvePoint{7, 113}));
    EXPECT_EQ(g.point({127, 1024}), (PatchCurvePoint{254, 7}));
    EXPECT_EQ(g.point({127, 2000}).y, 7); // a stored Target above 1024 at the top

    const auto middle = g.point({40, 512});
    // The offset 9, 10 is about 13.5 away and still catches the pivot, while 10, 10 is just beyond
    // reach.
    EXPECT_EQ(g.nearestPivot(patch, {middle.x + 9, middle.y + 10}), 1);
    EXPECT_EQ(g.nearestPivot(patch, {middle.x + 10, middle.y + 10}), std::nullopt); // 14.1 pt away
    // Equally near two pivots: the lower index.
    const auto twins = pivots({{60, 0}, {62, 0}});
    const auto a = g.point(twins.points[0]), b = g.point(twins.points[1]);
    EXPECT_EQ(g.nearestPivot(twins, {(a.x + b.x) / 2, a.y}), 0);

    struct Case {
        int pivot;
        PatchCurvePoint at;
        PCMStoredPatchPoint expected;
    };
    // At y = 60 the Target is (113 - 60) / 106 * 1024 = 512. At x = 253.9 the Source is 246.9 /
    // 247 * 127 = 126.9, cut to 126. The neighbour limits apply after this conversion, which is
    // why x = 260 gives pivot 1 the value 126 and not 127.
    const Case cases[] = {
        {1, {260, 60}, {126, 512}},   // past its right neighbour: neighbour minus 1
        {1, {0, 60}, {1, 512}},       // past its left neighbour
        {2, {400, 60}, {127, 512}},   // the last pivot beyond the right edge
        {2, {253.9, 60}, {126, 512}}, // truncation: 127 only at the edge
        {0, {7, -50}, {0, 1024}},     // above the plot
        {0, {7, 300}, {0, 0}},        // below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.pivotValue(patch, c.pivot, c.at), c.expected) << c.at.x << "," << c.at.y;
}

TEST(PatchCurveGeometry, PlacesThePivotLabelBesideItInsideTheView)
{
    const PatchCurveGeometry g{261, 120};
    const auto left = g.label({10, 1024});
    EXPECT_EQ(left.text, "Source 10 \u00b7 Target 1024");
    EXPECT_FALSE(left.trailingAnchor);
    EXPECT_DOUBLE_EQ(left.x, g.point({10, 0}).x + 10);
    // The label normally sits 14 above its pivot. Here that would be 7 - 14 = -7, outside the
    // view, so it is held at 8.
    EXPECT_EQ(left.centreY, 8); // near the top it stays 8 pt down
    const auto right = g.label({120, 0});
    // Near the right edge the label is anchored by its end and moves to the pivot's left, so the
    // text does not run out of the view.
    EXPECT_TRUE(right.trailingAnchor);
    EXPECT_DOUBLE_EQ(right.x, g.point({120, 0}).x - 10);
    EXPECT_EQ(right.centreY, 113 - 14);
    // The text gives the stored Target as it is, although the pivot itself is drawn at the top
    // edge.
    EXPECT_EQ(g.label({120, 5000}).text, "Source 120 \u00b7 Target 5000");
}

TEST(PatchCurveInteraction, OneMovePerChangedValueUnderOneDragIdentifier)
{
    const PatchCurveGeometry g{261, 120};
    auto patch = pivots({{0, 0}, {127, 1024}});
    PatchCurveInteraction pointer;
    const auto start = g.point(patch.points[1]);

    // A press on the pivot without moving sets it to the value under the pointer at once.
    const PatchCurvePoint pressed{start.x - 3, start.y + 5};
    // The arguments after the patch are the place of the press, the present place, the geometry
    // and the read-only flag. The press alone decides which pivot is taken.
    const auto first = pointer.dragChanged(patch, pressed, pressed, g, false);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->pivot, 1);
    EXPECT_EQ(pointer.highlightedPivot(), 1);
    // The move is written back as the owner of the patch would do it. The next call compares with
    // the patch it is given, so without this step the same spot would be reported again.
    patch.points[1] = {first->position, first->value};
    // The same spot again changes nothing, so nothing is sent.
    EXPECT_EQ(pointer.dragChanged(patch, pressed, pressed, g, false), std::nullopt);
    const auto second = pointer.dragChanged(patch, pressed, {start.x - 60, start.y + 30}, g, false);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->dragID, first->dragID);
    // Ending the gesture releases the pivot and the drag identifier. The shared identifier is what
    // ties the moves of one drag together.
    pointer.dragEnded(patch, {start.x - 60, start.y + 30}, g);
    EXPECT_EQ(pointer.draggedPivot(), std::nullopt);

    // The next drag has an identifier of its own.
    const auto third = pointer.dragChanged(patch, g.point(patch.points[0]), {30, 60}, g, false);
    ASSERT_TRUE(third.has_value());
    EXPECT_NE(third->dragID, first->dragID);
    pointer.dragEnded(patch, {30, 60}, g);

    // A press away from every pivot drags nothing for the whole gesture; a read-only curve ignores it.
    EXPECT_EQ(pointer.dragChanged(patch, {130, 60}, g.point(patch.points[0]), g, false), std::nullopt);
    // The end must also be reported for a gesture that took no pivot, or the next press would
    // still be treated as part of it.
    pointer.dragEnded(patch, {130, 60}, g);
    EXPECT_EQ(pointer.dragChanged(patch, g.point(patch.points[0]), {90, 30}, g, true), std::nullopt);
    EXPECT_FALSE(pointer.hover(patch, g.point(patch.points[0]), g, true));
    EXPECT_TRUE(pointer.hover(patch, g.point(patch.points[0]), g, false));
    EXPECT_EQ(pointer.hoveredPivot(), 0);
    // A pointer that has left the view clears the hovered pivot and gives false: the result tells
    // whether a pivot is under the pointer, not whether something changed.
    EXPECT_FALSE(pointer.hover(patch, std::nullopt, g, false));
    EXPECT_EQ(pointer.hoveredPivot(), std::nullopt);
}

PCMEffect controlsEffect()
{
    auto effect = PCMEffect::emptyRegister();
    effect.type2Parameters.assign(32, 0);
    for (int i = 0; i < 5; ++i) { // each control 0 → 127, Mid 64
        // Each control owns three neighbouring entries in the order Low, High, Mid. Controls 0 to
        // 3 start at 16, 19, 22 and 25, and index 4, ADJUST, starts at 13. Low needs no assignment
        // because the list was filled with 0.
        const int p = i == 4 ? 13 : 16 + 3 * i;
        effect.type2Parameters[size_t(p + 1)] = 127;
        effect.type2Parameters[size_t(p + 2)] = 64;
    }
    return effect;
}

TEST(ControlsPage, AdjustComesFirstThenAssignedThenTheRestWhileShown)
{
    auto effect = controlsEffect();
    // ADJUST is listed even though nothing is assigned, so the page is never without a card.
    EXPECT_EQ(controls_page::cardIndices(effect, false), (std::vector<int>{4}));
    EXPECT_EQ(controls_page::cardIndices(effect, true), (std::vector<int>{4, 0, 1, 2, 3}));
    effect.customControls[0].name = "Size";
    // A label alone makes a control count as assigned; it needs no name.
    effect.customControls[2].midLabel = "FREQ$";
    effect.customControls[1].name = "Custom Control 2"; // its own default name
    EXPECT_EQ(controls_page::cardIndices(effect, false), (std::vector<int>{4, 0, 2}));
    EXPECT_EQ(controls_page::cardIndices(effect, true), (std::vector<int>{4, 0, 2, 1, 3}));
}

TEST(ControlCard, ShowsTheStoredRangeAndKeepsTheValueInsideIt)
{
    auto effect = controlsEffect();
    effect.type2Parameters[16] = 100; // Custom 1: Low 100, High 20, Mid 60
    effect.type2Parameters[17] = 20;
    effect.type2Parameters[18] = 60;
    effect.customControls[0].name = "Size";
    effect.customControls[0].lastValue = 5;
    const auto inverted = ControlCardState::make(0, effect.customControls[0], effect);
    // The range is sorted for limiting values while rangeText keeps the stored direction. With Low
    // 100 and High 20, the last value 5 is raised to 20, the smaller end.
    EXPECT_EQ(inverted.exactRange(), (IntegerRange{20, 100}));
    EXPECT_EQ(inverted.rangeText(), "100 \u2192 20");
    EXPECT_EQ(inverted.limitsText(), "Low 100 \u00b7 Mid 60 \u00b7 High 20");
    EXPECT_EQ(inverted.currentValue, 20);
    EXPECT_TRUE(inverted.knobEnabled());
    EXPECT_EQ(inverted.caption(), "Custom 1");
    EXPECT_EQ(inverted.title(), "Size");
    EXPECT_EQ(inverted.roleCaption(), "Preset-specific performance control");

    effect.type2Parameters[13] = 50; // ADJUST: Low = High = 50
    effect.type2Parameters[14] = 50;
    effect.adjust.lastValue = 7;
    const auto fixed = ControlCardState::make(4, effect.adjust, effect);
    EXPECT_FALSE(fixed.knobEnabled());
    // Equal ends would leave the knob a range of no width, so its upper end is set one higher at
    // 51 and the knob is disabled. The exact range remains 50 to 50, which also pulls the value 7
    // to 50.
    EXPECT_EQ(fixed.knobUpper(), 51);
    EXPECT_EQ(fixed.exactRange(), (IntegerRange{50, 50}));
    EXPECT_EQ(fixed.currentValue, 50);
    // ADJUST without a name: "Not assigned", its value on the LCD, and its knob row all the same.
    EXPECT_EQ(fixed.nameText(), "Not assigned");
    EXPECT_EQ(fixed.lcdText(), "50");
    EXPECT_EQ(fixed.title(), "ADJUST");
    EXPECT_TRUE(fixed.showsControlRow());
    // An unnamed Custom Control hides its knob row and shows a dash on the LCD, unlike an unnamed
    // ADJUST.
    EXPECT_FALSE(ControlCardState::make(3, effect.customControls[3], effect).showsControlRow());
    EXPECT_EQ(ControlCardState::make(3, effect.customControls[3], effect).lcdText(), "\u2014");

    // Unnamed, ADJUST is titled by what the preset does with it: the factory preset's description
    // first, else every parameter its patches reach. A name of its own wins over both, and a
    // Custom Control never takes ADJUST's target.
    struct Target {
        std::optional<std::string> description;
        std::vector<std::string> destinations;
        const char* title;
    };
    const Target targets[] = {
        {std::nullopt, {"Reverb Mix"}, "Reverb Mix"},
        {std::nullopt, {"Reverb Mix", "Reverb Size"}, "Reverb Mix, Reverb Size"},
        {"Decay and size", {"Reverb Mix"}, "Decay and size"},
        {"", {}, "Not assigned"},
    };
    // An empty description counts as none, so the last case falls through to the destinations and,
    // as there are none, to "Not assigned".
    for (const auto& t : targets)
        EXPECT_EQ(ControlCardState::make(4, effect.adjust, effect,
                                         ControlCardState::adjustTargetOf(t.description, t.destinations))
                      .nameText(),
                  t.title);
    auto named = effect.adjust;
    named.name = "Sweep";
    EXPECT_EQ(ControlCardState::make(4, named, effect, "Reverb Mix").nameText(), "Sweep");
    EXPECT_EQ(ControlCardState::make(3, effect.customControls[3], effect, "Reverb Mix").nameText(), "Not assigned");

    auto shortList = controlsEffect();
    // Control 1 needs entries 19 to 21 and only 19 is left. A partly present triple is not used;
    // the card takes the defaults 0, 127 and 64 as a whole.
    shortList.type2Parameters.resize(20);
    const auto defaults = ControlCardState::make(1, shortList.customControls[1], shortList);
    EXPECT_EQ(defaults.rangeText(), "0 \u2192 127");
    EXPECT_EQ(defaults.limitsText(), "Low 0 \u00b7 Mid 64 \u00b7 High 127");

    // Without an effect the card's own copy counts, unclamped.
    PCMCustomControl own;
    own.lastValue = 200;
    EXPECT_EQ(ControlCardState::make(2, own, std::nullopt).currentValue, 200);
}

TEST(ControlCard, ShowsTheLCDWordsWithTheNumbersInPlaceOfTheMarkers)
{
    auto effect = controlsEffect();
    auto& control = effect.customControls[1];
    control.name = "Width";
    control.lowRangeLabel = "L@";
    control.highRangeLabel = "R$";
    control.lastValue = 100;
    // Above Mid the high label applies and "$" stands for the distance from Mid: 100 - 64 = 36.
    EXPECT_EQ(ControlCardState::make(1, control, effect).lcdText(), "R36");
    control.lastValue = 10;
    // Below Mid the low label applies, and "@" gives 10 itself, not the 54 steps that separate it
    // from Mid.
    EXPECT_EQ(ControlCardState::make(1, control, effect).lcdText(), "L10");
}

TEST(ControlCard, AltClickRestoresTheLoadedPresetsValueUnclamped)
{
    auto baseline = controlsEffect();
    baseline.adjust.lastValue = 200;
    baseline.customControls[2].lastValue = 33;
    // Index 4 reads adjust and the others read customControls. The 200 comes back as stored,
    // although the card would limit it to the control's range.
    EXPECT_EQ(loadedControlValue(baseline, 4), 200);
    EXPECT_EQ(loadedControlValue(baseline, 2), 33);
    EXPECT_EQ(loadedControlValue(std::nullopt, 2), std::nullopt);
    // Two controls leave index 2 past the end, and the lookup must then give no value instead of
    // reading beyond the list.
    baseline.customControls.resize(2);
    EXPECT_EQ(loadedControlValue(baseline, 2), std::nullopt);
}

} // namespace
} // namespace ostrel
