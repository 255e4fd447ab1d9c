#include "PresentationTestSupport.h"

#include "editor/session/EditorSessionParts.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::SessionHarness;

TEST(LibrarySessionTexts, DescriptionsFallBackWithoutFactoryTexts)
{
    SessionHarness h;
    EditorSessionViewAdapter view(h.session);
    EXPECT_EQ(view.factoryPresetDescription(), "No preset loaded.");
    EXPECT_FALSE(view.factoryPresetAdjustDescription());

    // No detail material ships: a factory sound finds no texts and says so.
    PCMEffect effect;
    effect.name = "Deep Blue";
    h.session->setEffect(effect);
    h.session->parts().soundIdentity.setLoadedLibraryPreset(PCMLibraryPreset{0, 0, "Deep Blue", "Halls"});
    EXPECT_EQ(view.factoryPresetDescription(), "User or edited preset \u2014 no factory description is available.");
    EXPECT_FALSE(view.factoryPresetAdjustDescription());
}

TEST(LibrarySessionTexts, TheStoreNoteShowsOnlyForAnotherSlot)
{
    SessionHarness h;
    EditorSessionViewAdapter view(h.session);
    h.session->parts().registerStore.lastStored() = StoredRegisterNote{"0:3", "Medium Hall", "R0 1.2", "MY HALL"};
    EXPECT_FALSE(view.storedRegisterNoteForLoadedPreset()); // nothing loaded

    h.session->parts().soundIdentity.setLoadedLibraryPreset(PCMLibraryPreset{0, 3, "Medium Hall", "Halls"});
    ASSERT_TRUE(view.storedRegisterNoteForLoadedPreset());
    EXPECT_EQ(view.storedRegisterNoteForLoadedPreset()->name, "MY HALL");

    h.session->parts().soundIdentity.setLoadedLibraryPreset(
        PCMLibraryPreset{0, 4, "Small Hall", "Halls"}); // another base
    EXPECT_FALSE(view.storedRegisterNoteForLoadedPreset());

    h.session->parts().registerStore.lastStored() = StoredRegisterNote{"9:12", "MY HALL", "R0 1.2", "MY HALL"};
    h.session->parts().soundIdentity.setLoadedLibraryPreset(
        PCMLibraryPreset{9, 12, "MY HALL", "Halls"}); // stored into itself
    EXPECT_FALSE(view.storedRegisterNoteForLoadedPreset());
}

} // namespace
} // namespace ostrel
