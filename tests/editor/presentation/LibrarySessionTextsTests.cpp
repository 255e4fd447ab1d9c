#include "PresentationTestSupport.h"

#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::SessionHarness;

// A Native Preset saved over factory program 0.`program`, named as that preset.
PCM91NativePreset nativePresetOver(uint8_t program, const std::string& name)
{
    PCM91NativePreset preset;
    preset.name = name;
    preset.baseFactoryProgram = program;
    preset.baseFactoryName = name;
    preset.effect = VOR91Emulator::makeEffect(name, 1);
    return preset;
}

TEST(LibrarySessionTexts, DescriptionsFallBackWithoutFactoryTexts)
{
    SessionHarness h;
    auto& view = *h.view;
    EXPECT_EQ(view.factoryPresetDescription(), "No preset loaded.");
    EXPECT_FALSE(view.factoryPresetAdjustDescription());

    // No detail material ships: a factory sound finds no texts and says so.
    view.setOfflineMode(true);
    view.openNativePreset(nativePresetOver(0, "Deep Blue"), {});
    ASSERT_EQ(view.presetFacts().loadedLibraryPreset->id(), "0:0");
    EXPECT_EQ(view.factoryPresetDescription(), "User or edited preset \u2014 no factory description is available.");
    EXPECT_FALSE(view.factoryPresetAdjustDescription());
}

TEST(LibrarySessionTexts, TheStoreNoteShowsOnlyForAnotherSlot)
{
    SessionHarness h;
    auto& view = *h.view;
    view.setOfflineMode(true);
    // The sound of P0 0.3, stored (offline) into R0 1.2 under a name of its own.
    const auto mediumHall = nativePresetOver(3, "Medium Hall");
    view.openNativePreset(mediumHall, {});
    view.storeInRegister(9, 12, "MY HALL");
    ASSERT_TRUE(view.storedRegisterNoteForLoadedPreset()) << h.session->readStatus().value_or("");
    EXPECT_EQ(view.storedRegisterNoteForLoadedPreset()->name, "MY HALL");

    view.openNativePreset(nativePresetOver(4, "Small Hall"), {}); // another base
    EXPECT_FALSE(view.storedRegisterNoteForLoadedPreset());

    view.openOfflinePreset(PCM91PresetDocument{.effect = VOR91Emulator::makeEffect("Imported", 1)});
    ASSERT_FALSE(view.presetFacts().loadedLibraryPreset);
    EXPECT_FALSE(view.storedRegisterNoteForLoadedPreset()); // nothing loaded
    view.openNativePreset(mediumHall, {});
    EXPECT_TRUE(view.storedRegisterNoteForLoadedPreset()) << "the note outlives other sounds";

    // R0 1.2 opened and stored into itself.
    view.loadLibraryPresetForEditing(PCMLibraryPreset{9, 12, "MY HALL", "Halls"}, {});
    h.queue.runUntilIdle();
    ASSERT_EQ(view.presetFacts().loadedLibraryPreset->id(), "9:12") << h.session->readStatus().value_or("");
    view.storeInRegister(9, 12, "MY HALL");
    // The store is noted for the loaded preset, but names its own slot.
    ASSERT_TRUE(view.presetFacts().storedRegisterNote) << h.session->readStatus().value_or("");
    EXPECT_EQ(view.presetFacts().storedRegisterNote->location, "R0 1.2");
    EXPECT_FALSE(view.storedRegisterNoteForLoadedPreset());
}

} // namespace
} // namespace ostrel
