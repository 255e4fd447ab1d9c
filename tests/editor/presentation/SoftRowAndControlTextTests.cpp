/*
 * Checks how soft row assignment bytes become named slots, and how a custom control's labels and
 * stored range become display text. In an assignment byte the high nibble is the row and the low
 * nibble the column, while a high nibble of 0xE marks a custom control. Slots are built from bytes
 * learned from the device or from a device map record, and SoftRowSlot::shown picks between the
 * two. The custom control tests go from the stored range, written as low, high, mid, to the LCD
 * text and then to the name.
 */
#include "editor/presentation/CustomControlText.h"
#include "editor/presentation/SoftRowSlot.h"
#include "editor/session/presentation/EditorSoftRowPresentationState.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr auto unavailable = SoftRowSlot::unavailableName;

// Either flag alone is enough to show the label. With both false the byte is spelled out: 0x5A
// gives row 5 and column 10, and 0xE2 gives control index 2, shown counted from one as 3.
TEST(SoftRowSlot, PositionNamesReadTheLabelWhenConfirmedElseThePosition)
{
    struct Case {
        uint8_t position;
        bool confirmed;
        bool details;
        const char* expected;
    };
    const Case cases[] = {
        {0x5A, false, false, "Soft Row 5·10"},
        {0x23, false, false, "Soft Row 2·3"},
        {0xE2, false, false, "Custom Control 3"},
        {0x23, true, false, "Label"},
        {0xE2, false, true, "Label"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoftRowSlot::positionName(c.position, "Label", c.confirmed, c.details), c.expected)
            << int(c.position);
}

TEST(SoftRowSlot, SlotsFromDeviceDataSkipEmptyAndAbsentEntriesAndNameThemFromTheCatalogue)
{
    // Two entries share row 1, column 2, so a result of "Decay" proves that the first match wins.
    const std::vector<PCMSoftRowDescriptor> catalog{{1, 2, "Decay"}, {1, 2, "Later"}, {0xE, 1, "Catalogued"}};
    using Slots = std::vector<SoftRowSlot>;
    // The zero byte at index 0 is kept as a slot, while the zeros at indexes 1 and 3 are dropped
    // as empty.
    EXPECT_EQ(SoftRowSlot::slots({0x00, 0x00, std::nullopt, 0x00}, {}, {}), (Slots{{0, 0x00, unavailable, false, {}}}));
    EXPECT_EQ(SoftRowSlot::slots({0x00}, {}, {}), (Slots{{0, 0x00, unavailable, false, {}}}));
    // 0xFF and the absent entry are skipped, but the survivors keep their original indexes 0 and
    // 3. For 0xE1 the device's own name "Swell" beats the catalogue.
    EXPECT_EQ(SoftRowSlot::slots({0x12, 0xFF, std::nullopt, 0xE1}, catalog, {{1, "Swell"}}),
              (Slots{{0, 0x12, "Decay", true, {}}, {3, 0xE1, "Swell", true, {}}}));
    // An empty device name does not count as a name, so the catalogue supplies it. With neither,
    // the slot stays but is unconfirmed.
    EXPECT_EQ(SoftRowSlot::slots({0xE1}, catalog, {{1, ""}}), (Slots{{0, 0xE1, "Catalogued", true, {}}}));
    EXPECT_EQ(SoftRowSlot::slots({0xE1}, {}, {}), (Slots{{0, 0xE1, unavailable, false, {}}}));
    // Twelve usable bytes yield ten slots, which is the upper limit.
    EXPECT_EQ(SoftRowSlot::slots(std::vector<std::optional<uint8_t>>(12, uint8_t(0x11)), {}, {}).size(), 10u);
    EXPECT_TRUE(SoftRowSlot::slots({}, catalog, {}).empty());
}

TEST(SoftRowSlot, SlotsFromTheDeviceMapKeepOnlyWellFormedEntries)
{
    DeviceMapPreset preset;
    using S = DeviceMapSoftRowState;
    // A byte needs both nibbles, so the entry without a column and the one with row 16, which does
    // not fit four bits, are dropped.
    preset.softRows = {
        {0, S::parameter, 1, 2, {}, {}, std::string("  Decay ")},
        {1, S::parameter, 1, {}, {}, {}, std::string("No column")},
        {2, S::parameter, 16, 0, {}, {}, std::string("Row 16")},
        {3, S::customControl, {}, {}, 4, {}, {}},
        {4, S::customControl, {}, {}, 2, std::string(" Swell "), std::string("   ")},
        {5, S::unresolved, 3, 1, {}, {}, {}},
        {6, S::parameter, 2, 2, {}, {}, std::string(" ")},
    };
    using Slots = std::vector<SoftRowSlot>;
    // Texts are trimmed, and a blank last text gives way to the one before it, as "Swell" shows. A
    // missing label does not undo confirmation: entry 6 stays confirmed, while the unresolved
    // entry 5 does not.
    EXPECT_EQ(SoftRowSlot::deviceMapSlots(preset),
              (Slots{{0, 0x12, "Decay", true, S::parameter},
                     {4, 0xE2, "Swell", true, S::customControl},
                     {5, 0x31, "Soft Row 3·1 · label unavailable from PCM", false, S::unresolved},
                     {6, 0x22, unavailable, true, S::parameter}}));
}

TEST(SoftRowSlot, TheShownSlotsComeFromTheLoadedFactoryRecordBeforeWhatTheDeviceTold)
{
    EditorSoftRowPresentationState learned;
    learned.presetAssignments = std::vector<std::optional<uint8_t>>{0xE1};
    learned.customControlNames = std::map<uint8_t, std::string>{{1, "Swell"}};
    DeviceMapPreset record;
    record.softRows = {{3, DeviceMapSoftRowState::parameter, 1, 2, {}, {}, std::string("Decay")}};
    using Slots = std::vector<SoftRowSlot>;
    // The sources are not merged: with a record present, the learned 0xE1 is absent from the
    // result.
    EXPECT_EQ(SoftRowSlot::shown(record, learned), (Slots{{3, 0x12, "Decay", true, DeviceMapSoftRowState::parameter}}));
    EXPECT_EQ(SoftRowSlot::shown(std::nullopt, learned), (Slots{{0, 0xE1, "Swell", true, {}}}));
}

TEST(SoftRowSlot, MatrixCellsAndDirectEntries)
{
    EditorParameterMetadata decay;
    decay.key = {1, 4};
    PCMMatrixLayout layout;
    layout.rows = {{1, "Reverb", {{1, 2, "Decay", {decay}}}}};
    // A cell needs a confirmed assignment, a layout and a matching row and column. Each following
    // line takes away one of these, and 0xE0 shows that a custom control has no cell.
    EXPECT_EQ(SoftRowSlot::mapEntry(0x12, true, layout), std::vector<EditorParameterMetadata>{decay});
    EXPECT_EQ(SoftRowSlot::mapEntry(0x12, false, layout), std::nullopt);
    EXPECT_EQ(SoftRowSlot::mapEntry(0x13, true, layout), std::nullopt);
    EXPECT_EQ(SoftRowSlot::mapEntry(0xE0, true, layout), std::nullopt);
    EXPECT_EQ(SoftRowSlot::mapEntry(0x12, true, std::nullopt), std::nullopt);

    const auto lookup = [&](const SoftRowSlot& slot) -> std::optional<EditorParameterMetadata> {
        if (slot.assignment == 0x21)
            return decay;
        return std::nullopt;
    };
    const std::vector<SoftRowSlot> slots{{0, 0x12, "Decay", true, {}},
                                         {1, 0xE0, "Swell", true, {}},
                                         {2, 0x21, "Found", true, {}},
                                         {3, 0x33, "Group", true, {}},
                                         {4, 0x12, unavailable, false, {}}};
    // The first number is the five slots, and 3 + 1 + 1 accounts for them. The last slot repeats
    // 0x12 but is unconfirmed, so the matrix cell does not apply to it.
    EXPECT_EQ(SoftRowSlot::counts(slots, layout, lookup), (SoftRowSlot::Counts{5, 3, 1, 1}));
}

PCMCustomControl labels(std::string low, std::string lowRange, std::string mid, std::string highRange, std::string high)
{
    PCMCustomControl c;
    c.lowLabel = std::move(low);
    c.lowRangeLabel = std::move(lowRange);
    c.midLabel = std::move(mid);
    c.highRangeLabel = std::move(highRange);
    c.highLabel = std::move(high);
    return c;
}

TEST(CustomControlText, RangesReadTheStoredTripleOrTheDefault)
{
    auto effect = std::make_optional<PCMEffect>();
    effect->type2Parameters.assign(28, 0);
    effect->type2Parameters[13] = 300; // ADJUST Low, capped
    effect->type2Parameters[14] = 20;
    effect->type2Parameters[15] = 5;
    effect->type2Parameters[25] = 1; // Custom Control 4
    effect->type2Parameters[26] = 2;
    effect->type2Parameters[27] = 3;
    // Index 4 reads entries 13 to 15 and index 3 reads 25 to 27, each in the order low, high, mid.
    EXPECT_EQ(customControlRange(effect, 4), (CustomControlRange{255, 20, 5}));
    EXPECT_EQ(customControlRange(effect, 3), (CustomControlRange{1, 2, 3}));
    EXPECT_EQ(customControlRange(std::nullopt, 0), (CustomControlRange{0, 127, 64}));
    effect->type2Parameters.resize(27); // Custom Control 4's Mid is missing: all three default
    EXPECT_EQ(customControlRange(effect, 3), (CustomControlRange{0, 127, 64}));
    // Fifteen entries end at index 14, so the mid at index 15 is gone and this triple falls back
    // as a whole too.
    effect->type2Parameters.resize(15);
    EXPECT_EQ(customControlRange(effect, 4), (CustomControlRange{0, 127, 64}));
}

TEST(CustomControlText, LCDTextPicksTheLabelOfTheValuesPlaceAndFillsInTheNumbers)
{
    // In range labels '@' becomes the distance from low and '$' the signed distance from mid. With
    // mid 64, value 100 gives 100 - 64 = 36 and value 10 gives 10 - 64 = -54. A run such as "@@@"
    // is replaced by a single number.
    const auto standard = labels("MIN", "L@", "CNTR", "R$", "MAX");
    struct Case {
        PCMCustomControl labels;
        int value;
        CustomControlRange range;
        const char* expected;
    };
    // Low may lie above high: in {100, 20, 60} value 80 is 20 steps from low and value 40 is 60
    // steps. When low, high and mid coincide, 90 still reads as the low end. An empty range label
    // falls back to the number, but one made of spaces shows nothing.
    const Case cases[] = {
        {standard, 0, {0, 127, 64}, "MIN"},
        {standard, 127, {0, 127, 64}, "MAX"},
        {standard, 64, {0, 127, 64}, "CNTR"},
        {standard, 10, {0, 127, 64}, "L10"},
        {standard, 100, {0, 127, 64}, "R36"},
        {standard, 200, {0, 127, 64}, "MAX"},
        {labels("MIN", "$ dB", "", "", ""), 10, {0, 127, 64}, "-54 dB"},
        {labels("", "L@@@", "", "", ""), 7, {0, 127, 64}, "L7"},
        {standard, 100, {100, 20, 60}, "MIN"},
        {standard, 20, {100, 20, 60}, "MAX"},
        {standard, 60, {100, 20, 60}, "CNTR"},
        {standard, 80, {100, 20, 60}, "L20"},
        {labels("", "", "", "@", ""), 40, {100, 20, 60}, "60"},
        {standard, 90, {50, 50, 50}, "MIN"},
        {standard, 30, {0, 40, 90}, "L30"},
        {labels("", "", "", "", ""), 30, {0, 40, 90}, "30"},
        {labels("", "   ", "", "", ""), 30, {0, 40, 90}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(customControlLCDText(c.labels, uint8_t(c.value), c.range), c.expected) << c.value;
}

TEST(CustomControlText, NamesSkipDefaultsAndPlaceholders)
{
    auto named = labels("", "", "", "", "");
    // The default name is compared without regard to case and counts from one, so this text is the
    // default for index 1 but a real name for index 0.
    named.name = "custom CONTROL 2";
    EXPECT_EQ(customControlUserName(named, 1), std::nullopt);
    EXPECT_EQ(customControlUserName(named, 0), "custom CONTROL 2");
    named.name = " Unassigned ";
    EXPECT_EQ(customControlUserName(named, 0), std::nullopt);
    named.name = "ADJUST is patched to Decay";
    EXPECT_EQ(customControlUserName(named, 0), std::nullopt);

    // "LowLabel" is a placeholder and "@" leaves nothing once its sign is removed, so the name
    // comes from "FREQ$" without its '$'.
    auto fromLabels = labels("LowLabel", "@", "FREQ$", "", "");
    fromLabels.name = " ";
    EXPECT_EQ(customControlDisplayName(fromLabels, 0), "FREQ");
    fromLabels.name = "unassigned";
    EXPECT_EQ(customControlDisplayName(fromLabels, 0), "FREQ");
    EXPECT_EQ(customControlDisplayName(labels("", "Range", "MidLabel", "", "highlabel"), 0), std::nullopt);

    // "Range" is a placeholder as a word, never as letters inside a real label.
    const std::pair<const char*, std::optional<std::string>> rangeCases[] = {
        {"ORANGE", "ORANGE"}, {"Strange", "Strange"}, {"Ranges", "Ranges"}, {"LowRange", std::nullopt},
        {"HIGH RANGE", std::nullopt}, {"range@", std::nullopt}, {"Range2", std::nullopt},
    };
    for (const auto& [label, expected] : rangeCases)
        EXPECT_EQ(customControlDisplayName(labels(label, "", "", "", ""), 0), expected) << label;
}

} // namespace
} // namespace ostrel
