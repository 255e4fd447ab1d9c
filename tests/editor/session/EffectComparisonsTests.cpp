/*
 * Sets out the rules by which two sounds count as equal, as one preset, or as different in a way
 * the log names. Most tests run a table of cases: each copies a base sound, applies one change and
 * compares the copy with the base. The comparisons differ in strictness: equality ignores only
 * what the device would not keep, while identity looks at algorithm, stored name and Soft Row
 * alone. The sounds come either from the synthetic map's factory slot 3:7, where the map must say
 * which values an algorithm uses, or from the emulator's plain effects.
 */
#include "editor/session/core/EffectComparisons.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

std::shared_ptr<const DeviceMap> syntheticMap()
{
    return testsupport::sharedCompleteMap();
}

// A factory sound of the synthetic map whose ADJUST ranges over 20-50 and whose custom control 2
// is given high first, 40-10.
PCMEffect rangedSound()
{
    // Copied out of the shared map, so the changes below stay in this sound.
    PCMEffect a = *syntheticMap()->factoryEffect(3, 7);
    a.type2Parameters[13] = 20;
    a.type2Parameters[14] = 50;
    a.type2Parameters[19] = 40;
    a.type2Parameters[20] = 10;
    // Both controls start at the top of their ranges. A later 90 for ADJUST is held to 50 and 127
    // for custom control 2 to 40, so each equals the base again, while 39 lies inside 10-40 and
    // remains a real difference.
    a.adjust.lastValue = 50;
    a.customControls[1].lastValue = 40;
    return a;
}

// A Type 1 value the algorithm does not use, and one it does; -1 when the map lists none.
int unlistedType1Offset(const PCMEffect& effect)
{
    // The lookup may give no list at all or an empty one; both end as -1, which callers must rule
    // out before casting the offset to size_t.
    const auto unlisted = syntheticMap()->unlistedType1Offsets(effect.algorithmID);
    return unlisted && !unlisted->empty() ? unlisted->front() : -1;
}

int usedType1Offset(const PCMEffect& effect)
{
    // A missing list counts as empty here, so every offset then passes as used and the first one,
    // 0, is returned.
    const auto unlisted = syntheticMap()->unlistedType1Offsets(effect.algorithmID).value_or(std::vector<int>{});
    for (int offset = 0; size_t(offset) < effect.type1Parameters.size(); ++offset)
        if (std::find(unlisted.begin(), unlisted.end(), offset) == unlisted.end())
            return offset;
    return -1;
}

TEST(EffectComparisons, TheFirstTenSoftRowSlotsCompareWithEmptySlotsInOneForm)
{
    // Twelve values go in and ten come out: the trailing 7 and 8 are dropped, and both 255s become
    // 127, the form the third slot already has.
    EXPECT_EQ(comparableSoftRowAssignments({255, 3, 127, 255, 1, 2, 3, 4, 5, 6, 7, 8}),
              (std::vector<uint8_t>{127, 3, 127, 127, 1, 2, 3, 4, 5, 6}));
    // A short row is not padded: two slots in, two slots out.
    EXPECT_EQ(comparableSoftRowAssignments({0x23, 255}), (std::vector<uint8_t>{0x23, 127}));
    EXPECT_TRUE(comparableSoftRowAssignments({}).empty());
}

TEST(EffectComparisons, AControlIsHeldInsideTheRangeItsTwoValuesGive)
{
    struct Case {
        int rangeOffset;
        uint8_t value, low, high;
        uint8_t expected;
    };
    // An offset of -1 stands for a control without a range, so nothing is written to the effect
    // and 90 must come back untouched.
    const Case cases[] = {
        {13, 90, 20, 50, 50}, {13, 5, 20, 50, 20}, {13, 30, 20, 50, 30}, // above, below and inside
        {13, 90, 50, 20, 50},                                            // the range given high first
        {31, 90, 20, 50, 90},                                            // no second value: left as it is
        {-1, 90, 20, 50, 90},
    };
    for (const auto& c : cases) {
        PCMEffect effect = VOR91Emulator::makeEffect("Ranged");
        if (c.rangeOffset >= 0) {
            effect.type2Parameters[size_t(c.rangeOffset)] = c.low;
            // The last offset has no neighbour to hold the second value; writing it anyway would
            // run past the end of the vector.
            if (size_t(c.rangeOffset) + 1 < effect.type2Parameters.size())
                effect.type2Parameters[size_t(c.rangeOffset) + 1] = c.high;
        }
        PCMCustomControl control;
        control.lastValue = c.value;
        EXPECT_EQ(controlClampedToRange(control, c.rangeOffset, effect).lastValue, c.expected)
            << "offset " << c.rangeOffset << ", value " << int(c.value);
    }
}

TEST(EffectComparisons, WhatTheDeviceWouldNotKeepNeverMakesTwoSoundsDiffer)
{
    struct Case {
        const char* what;
        std::function<void(PCMEffect&)> change;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](PCMEffect&) {}, true},
        {"an empty Soft Row slot in the other form", [](PCMEffect& e) { e.softRowAssignments[2] = 127; }, true},
        {"an empty patch in the device's other form",
         [](PCMEffect& e) {
             e.patches[4].sourceIndex = 0;
             e.patches[4].destinationListID = 0;
             e.patches[4].destinationListIndex = 0;
             e.patches[4].tempoMode = true;
         },
         true},
        {"ADJUST beyond its range", [](PCMEffect& e) { e.adjust.lastValue = 90; }, true},
        {"custom control 2 beyond its range", [](PCMEffect& e) { e.customControls[1].lastValue = 127; }, true},
        {"a value the algorithm does not use",
         [](PCMEffect& e) {
             // The cast is sound only because the test asserts beforehand that the base has such
             // an offset; -1 would become a huge index.
             e.type1Parameters[size_t(unlistedType1Offset(e))] = PCMParameterValue::fromAbsoluteValue(77);
         },
         true},
        {"custom control 2 inside its range", [](PCMEffect& e) { e.customControls[1].lastValue = 39; }, false},
        {"the name", [](PCMEffect& e) { e.name = "Other"; }, false},
        {"a used value",
         [](PCMEffect& e) { e.type1Parameters[size_t(usedType1Offset(e))] = PCMParameterValue::fromAbsoluteValue(77); },
         false},
        {"a connected patch's source in the other form",
         [](PCMEffect& e) {
             // The base already has this patch connected with source 0, so the source is the sole
             // difference. The same 0 against 255 in unconnected patch 4 does not count.
             e.patches[0].isConnected = true;
             e.patches[0].sourceIndex = 255;
         },
         false},
    };
    PCMEffect base = rangedSound();
    ASSERT_GE(unlistedType1Offset(base), 0);
    ASSERT_GE(usedType1Offset(base), 0);
    // The base holds the 255 form, so the case that writes 127 really compares two different
    // bytes.
    base.softRowAssignments[2] = 255;
    base.patches[4] = PCMPatch{4, false, false, 255, 127, 127, 0, std::vector<PCMStoredPatchPoint>(8)};
    base.patches[0].isConnected = true;
    base.patches[0].sourceIndex = 0;
    for (const auto& c : cases) {
        PCMEffect changed = base;
        c.change(changed);
        // Compared both ways round, because the answer must not depend on which sound comes first.
        // The comparable forms must also be equal exactly when the sounds are the same, so the two
        // functions cannot drift apart.
        EXPECT_EQ(isSameSound(base, changed, syntheticMap()), c.same) << c.what;
        EXPECT_EQ(isSameSound(changed, base, syntheticMap()), c.same) << c.what;
        EXPECT_EQ(comparableEffect(base, syntheticMap()) == comparableEffect(changed, syntheticMap()), c.same)
            << c.what;
    }
}

TEST(EffectComparisons, TheSoundMatchesItsBaselineWhileItIsTheSameSound)
{
    const PCMEffect base = *syntheticMap()->factoryEffect(3, 7);
    const int unlisted = unlistedType1Offset(base);
    ASSERT_GE(unlisted, 0);
    PCMEffect unused = base;
    unused.type1Parameters[size_t(unlisted)] = PCMParameterValue::fromAbsoluteValue(77);
    ASSERT_GE(usedType1Offset(base), 0);
    PCMEffect used = base;
    used.type1Parameters[size_t(usedType1Offset(base))] = PCMParameterValue::fromAbsoluteValue(77);
    PCMEffect renamed = base;
    renamed.name = "Renamed";
    // Two copies pin slot 0 to 255 and 127, so the case does not depend on what the factory sound
    // keeps there.
    PCMEffect emptySlot = base, otherEmptySlot = base;
    emptySlot.softRowAssignments[0] = 255;
    otherEmptySlot.softRowAssignments[0] = 127;
    struct Case {
        const char* what;
        std::optional<PCMEffect> current, baseline;
        std::shared_ptr<const DeviceMap> map;
        bool matches;
    };
    // Without a map, equal sounds still match, but nothing tells that a changed value is unused,
    // so that change counts as a difference. Two absent sounds match; one absent sound does not.
    const Case cases[] = {
        {"no sound and no baseline", std::nullopt, std::nullopt, syntheticMap(), true},
        {"a sound without a baseline", base, std::nullopt, syntheticMap(), false},
        {"a baseline without a sound", std::nullopt, base, syntheticMap(), false},
        {"the baseline itself", base, base, nullptr, true},
        {"a value the algorithm does not use", unused, base, syntheticMap(), true},
        {"a value unused by a map that is not there", unused, base, nullptr, false},
        {"a used value", used, base, syntheticMap(), false},
        {"the name", renamed, base, syntheticMap(), false},
        {"an empty Soft Row slot in the other form", otherEmptySlot, emptySlot, syntheticMap(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesLoadedBaseline(c.current, c.baseline, c.map), c.matches) << c.what;
}

TEST(EffectComparisons, TwoSoundsAreOnePresetByAlgorithmStoredNameAndSoftRow)
{
    const PCMEffect base = VOR91Emulator::makeEffect("Cathedral Hall Long");
    struct Case {
        const char* what;
        std::function<void(PCMEffect&)> change;
        bool shared;
    };
    // Only the first twelve characters count, here "Cathedral Ha". "Cathedral Hall Short" shares
    // them, "Cathedral HXll Long" differs at the twelfth, and upper and lower case are kept apart.
    const Case cases[] = {
        {"the same sound", [](PCMEffect&) {}, true},
        {"the same twelve characters on the device", [](PCMEffect& e) { e.name = "Cathedral Hall Short"; }, true},
        {"an empty Soft Row slot in the other form", [](PCMEffect& e) { e.softRowAssignments[0] = 127; }, true},
        {"other values", [](PCMEffect& e) { e.type2Parameters[3] = 9; }, true},
        {"another stored name", [](PCMEffect& e) { e.name = "Cathedral HXll Long"; }, false},
        {"another case", [](PCMEffect& e) { e.name = "cathedral hall long"; }, false},
        {"another algorithm", [](PCMEffect& e) { e.algorithmID = 4; }, false},
        {"another Soft Row", [](PCMEffect& e) { e.softRowAssignments[0] = 0x11; }, false},
    };
    for (const auto& c : cases) {
        PCMEffect changed = base;
        c.change(changed);
        EXPECT_EQ(effectsShareIdentity(base, changed), c.shared) << c.what;
    }
    // A missing sound shares its identity with nothing, not even with another missing one, unlike
    // the baseline match, where two missing sounds agree.
    EXPECT_FALSE(effectsShareIdentity(base, std::nullopt));
    EXPECT_FALSE(effectsShareIdentity(std::nullopt, std::nullopt));
}

TEST(EffectComparisons, TheLogNamesWhatDiffers)
{
    const PCMEffect base = VOR91Emulator::makeEffect("Base");
    struct Case {
        std::function<void(PCMEffect&)> change;
        std::string expected;
    };
    // Patches, Soft Row slots and custom controls are counted from one in the text, so index 3
    // reads "Patch 4", while Type 2 values show their offset as it is. The edit position is
    // printed in decimal (0x21 as 33) and Soft Row codes in hexadecimal.
    const Case cases[] = {
        {[](PCMEffect&) {}, "no field"},
        {[](PCMEffect& e) { e.adjust.lastValue = 64; }, "ADJUST (value 0→64)"},
        {[](PCMEffect& e) { e.adjust.name = "Mix"; }, "ADJUST (name)"},
        {[](PCMEffect& e) {
             // Seven values change but six are named; the seventh, offset 20, is only counted as
             // "+1".
             for (int offset : {1, 2, 5, 9, 10, 11, 20})
                 e.type2Parameters[size_t(offset)] = 1;
         },
         "Type 2 #1 #2 #5 #9 #10 #11 +1"},
        {[](PCMEffect& e) { e.type1Parameters.pop_back(); }, "Type 1 layout"},
        {[](PCMEffect& e) { e.patches[3].isConnected = true; }, "Patch 4"},
        {[](PCMEffect& e) {
             e.algorithmID = 2;
             e.name = "Other";
             e.editMatrixPosition = 0x21;
             e.softRowAssignments[2] = 0x1F;
             // Two changes to one control share a single pair of brackets, and a changed high
             // label is reported as "labels".
             e.customControls[1].lastValue = 64;
             e.customControls[1].highLabel = "Wide";
         },
         "algorithm, name, edit position 0→33, Soft Row 3 FF→1F, Custom Control 2 (value 0→64, labels)"},
    };
    for (const auto& c : cases) {
        PCMEffect changed = base;
        c.change(changed);
        EXPECT_EQ(presetDifferenceDescriptions(base, changed), c.expected);
    }
    // An unchanged control gives an empty text, whereas the whole-sound description says "no
    // field".
    EXPECT_EQ(controlChangeSummary(base.adjust, base.adjust), "");
}

} // namespace
} // namespace ostrel
