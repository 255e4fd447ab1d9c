/*
 * Checks the built-in preset and bank tables, the location check and list lookup that work on
 * presets, and a few small value types, all against literal expected values. No session or
 * transport is involved: a test builds a value, calls one function and compares the result. The
 * last test covers the form an effect takes when stored in a register, where connected patches are
 * snapped to a coarser scale and unconnected ones are blanked.
 */
#include "editor/session/core/PCMLibraryBank.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/core/RawParameterValueText.h"
#include "editor/session/core/RegisterStorageForm.h"
#include "editor/session/core/SessionSendErrors.h"
#include "editor/session/presentation/SoftRowCatalogState.h"
#include "editor/session/core/StartupCreativeRandomDecision.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(BuiltInLibraryTables, FactoryPresetsRegistersAndBanks)
{
    const auto& factory = PCMLibraryPreset::builtInFactoryPresets();
    ASSERT_EQ(factory.size(), 450u);
    // Rows run bank by bank with 50 programs to a bank, so a row's index is bank * 50 + program:
    // 150 is bank 3, program 0, and 449 is bank 8, program 49.
    EXPECT_EQ(factory[0], (PCMLibraryPreset{0, 0, "Deep Blue", "Halls"}));
    EXPECT_EQ(factory[150], (PCMLibraryPreset{3, 0, "Cabin Fever", "Post"}));
    EXPECT_EQ(factory[449], (PCMLibraryPreset{8, 49, "Matrix Chmb", "Surround"}));
    EXPECT_EQ(factory[14].name, "Rise’n Hall");
    // Row 291 is bank 5, program 41. The curly quotes belong to the stored name, so a plain ASCII
    // apostrophe would not match.
    EXPECT_EQ(factory[5 * 50 + 41].name, "Brick n ‘Wood");
    EXPECT_EQ(factory[7 * 50].algorithmName, "Post");
    for (size_t i = 0; i < factory.size(); ++i)
        ASSERT_EQ(factory[i].program, i % 50) << i;

    const auto& registers = PCMLibraryPreset::registerPlaceholders();
    ASSERT_EQ(registers.size(), 100u);
    // The 100 register rows are banks 9 and 10, so index 50 is the first program of bank 10.
    EXPECT_EQ(registers[50], (PCMLibraryPreset{10, 0, "Register slot", "User register"}));
    // Comparing addresses shows that repeated calls hand out the same table and do not build a new
    // one.
    EXPECT_EQ(&registers, &PCMLibraryPreset::registerPlaceholders());

    const auto& banks = PCMLibraryBank::all();
    ASSERT_EQ(banks.size(), 11u);
    for (const auto& bank : banks) {
        EXPECT_EQ(bank.programCount, 50);
        EXPECT_EQ(bank.isReadOnly, bank.id < 9);
    }
    // The label splits the program into tens and units, so 12 reads 1.2, and register banks count
    // from zero again: bank 10 becomes R1.
    EXPECT_EQ(PCMLibraryPreset::locationLabel(0, 12), "P0 1.2");
    EXPECT_EQ(PCMLibraryPreset::locationLabel(10, 49), "R1 4.9");
    EXPECT_EQ((PCMLibraryPreset{9, 12, "", ""}).id(), "9:12");
}

TEST(BuiltInLibraryTables, PlacesASoundCanBeLoadedFromAndSlotsInAList)
{
    struct Case {
        PCMLibraryPreset preset;
        bool allowRegisters;
        std::optional<PCMLibraryPreset> place;
    };
    // The flag selects the kind of bank and does not just widen the range. With it, bank 9 passes
    // and bank 3 is refused; without it, bank 3 passes and bank 10 is refused.
    const Case cases[] = {
        {{9, 49, "a", "b"}, true, PCMLibraryPreset{9, 49, "a", "b"}},
        {{9, 50, "a", "b"}, true, std::nullopt}, // no program 50
        {{10, 1, "a", "b"}, false, std::nullopt},
        {{3, 12, "a", "b"}, true, std::nullopt},
        {{3, 12, "a", "b"}, false, PCMLibraryPreset::builtInFactoryPreset(3, 12)}, // the factory's own name
        {{11, 0, "a", "b"}, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validatedPresetLocation(c.preset, c.allowRegisters), c.place)
            << c.preset.id() << (c.allowRegisters ? " with registers" : "");

    const std::vector<PCMLibraryPreset> presets = {{0, 4, "a", ""}, {9, 4, "b", ""}, {9, 4, "c", ""}};
    EXPECT_EQ(presetNameInList(presets, 9, 4), 1u); // the first of that place
    EXPECT_EQ(presetNameInList(presets, 0, 4), 0u);
    // Bank comes before program: 9, 4 is in the list, but the swapped pair 4, 9 is not.
    EXPECT_FALSE(presetNameInList(presets, 4, 9));
    EXPECT_FALSE(presetNameInList({}, 0, 0));
}

TEST(SessionValueTypes, ErrorTextsAndSmallRecords)
{
    EXPECT_STREQ(ParameterDisplaySendConfirmationError(0.25).what(),
                 "The MIDI transport did not confirm the Parameter Display request within 0.25 s.");
    EXPECT_STREQ(ProgramSelectionSendConfirmationError(3).what(),
                 "The MIDI transport did not confirm Bank Select + Program Change within 3.00 s.");
    EXPECT_STREQ(VerboseSuppressionError(VerboseSuppressionError::Kind::sendTimedOut).what(),
                 "The MIDI transport did not confirm the verbose-mode command in time.");

    // Two unavailable states with different reasons are unequal, so a changed reason counts as a
    // changed state.
    EXPECT_NE(SoftRowCatalogState::unavailable("a"), SoftRowCatalogState::unavailable("b"));
    EXPECT_EQ(SoftRowCatalogState::idle(), SoftRowCatalogState::idle());
    EXPECT_NE(SoftRowCatalogState::idle(), SoftRowCatalogState::reading());

    EXPECT_EQ(parameterRandomizationIntensity("wild"), ParameterRandomizationIntensity::wild);
    EXPECT_EQ(parameterRandomizationIntensity("Wild"), std::nullopt);
    EXPECT_EQ(parameterRandomizationIntensity(""), std::nullopt);

    const UUID id = UUID::random();
    EXPECT_NE((StartupCreativeRandomDecision{id, "Random FX"}), (StartupCreativeRandomDecision{id, "Wild FX"}));

    EXPECT_EQ(rawParameterValueText(PCMParameterValue::fromAbsoluteValue(300)), "300");
    EXPECT_EQ(rawParameterValueText(PCMParameterValue::fromTempo(1, 4)), "1/4 tempo");
    EXPECT_EQ(rawParameterValueText(PCMParameterValue::fromTempo(3, 16)), "3/16 tempo");
}

TEST(RegisterStorageForm, SnapsConnectedPointsAndEmptiesUnconnectedPatches)
{
    PCMEffect effect = PCMEffect::emptyRegister();
    // The resize has to come before the references below are taken, as growing the vector later
    // could leave them dangling.
    effect.patches.resize(3);
    auto& plain = effect.patches[0];
    plain = {0, true, false, 3, 5, 7, 2, {{10, 512}, {20, 2000}, {30, 700}}};
    auto& loose = effect.patches[1];
    loose = {1, false, true, 3, 5, 7, 2, {{1, 1}, {2, 2}, {3, 3}}};
    auto& tempo = effect.patches[2];
    tempo = {2, true, true, 3, 5, 7, 2, {{10, 3000}, {20, 2000}}};

    const PCMEffect stored = normalizedForRegisterStorage(effect);
    // 512 snaps to 520 and 2000 is capped at 1024. The third point lies beyond the two in use and
    // is zeroed.
    EXPECT_EQ(stored.patches[0].points, (std::vector<PCMStoredPatchPoint>{{10, 520}, {20, 1024}, {0, 0}}));
    EXPECT_EQ(stored.patches[1], (PCMPatch{1, false, false, 255, 127, 127, 0, {{0, 0}, {0, 0}, {0, 0}}}));
    // The tempo patch comes back untouched, even with values above 1024.
    EXPECT_EQ(stored.patches[2], tempo);

    struct Case { uint16_t in, out; };
    // The inputs sit around the steps: 8 still falls to 0 while 9 rises to 16, and 1023 already
    // reaches the 1024 ceiling.
    for (const Case c : {Case{0, 0}, {8, 0}, {9, 16}, {512, 520}, {1000, 1008}, {1023, 1024}, {1024, 1024}, {5000, 1024}}) {
        PCMEffect one = PCMEffect::emptyRegister();
        one.patches.resize(1);
        one.patches[0] = {0, true, false, 0, 0, 0, 1, {{4, c.in}}};
        EXPECT_EQ(normalizedForRegisterStorage(one).patches[0].points[0].value, c.out) << c.in;
    }
}

} // namespace
} // namespace ostrel
