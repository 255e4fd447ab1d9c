/*
 * Counts the session's change announcements while setters are called with equal and with different
 * values, then checks which bank and program stay as the active factory base. The last part sets
 * an effect again and follows what that does to shown display texts and to a running parameter
 * gesture.
 */
#include "SessionTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

TEST(EditorSessionState, ChangeOnlyAccessorsAndEffectChangeNotes)
{
    SessionHarness h;
    auto session = h.injected();
    int announcements = 0;
    auto watch = session->objectWillChange().connect([&] { ++announcements; });
    const PCMLibraryPreset preset{0, 1, "Large Hall", "Halls"};
    partsOf(*session).identity.soundIdentity().setLoadedLibraryPreset(preset);
    // An equal preset is not announced again. The comparison covers the whole preset, so the new
    // name below counts as a change although the slot is still 0:1.
    partsOf(*session).identity.soundIdentity().setLoadedLibraryPreset(preset);
    EXPECT_EQ(announcements, 1);
    partsOf(*session).identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{0, 1, "Renamed", "Halls"});
    EXPECT_EQ(announcements, 2);
    // Adds nothing to the count: the step from 2 to 4 comes from the two status assignments.
    session->setIsDirty(false);
    session->setReadStatus("same");
    session->setReadStatus("same");
    EXPECT_EQ(announcements, 4); // the status is published on every assignment

    partsOf(*session).identity.soundIdentity().updateActiveFactoryBase(
        PCMLibraryPreset{8, 49, "Matrix Chmb", "Surround"});
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().activeFactoryBaseBank(), 8);
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().activeFactoryBaseProgram(), 49);
    // A register program is no factory base, so it clears the 8:49 set before instead of leaving
    // it in place.
    partsOf(*session).identity.soundIdentity().updateActiveFactoryBase(PCMLibraryPreset{9, 3, "x", "y"});
    EXPECT_FALSE(partsOf(*session).identity.soundIdentity().activeFactoryBaseBank());
    EXPECT_FALSE(partsOf(*session).identity.soundIdentity().activeFactoryBaseProgram());

    PCMEffect effect = effectNamed("Notes");
    session->setEffect(effect);
    DisplayTextsOf(*session).show({1, 7}, "1.2 s");
    partsOf(*session).live.edits().beginGesture({1, 7});
    session->setEffect(effect);
    EXPECT_EQ(DisplayTextsOf(*session).shown().size(), 1u);                              // nothing changed: texts kept
    EXPECT_TRUE(partsOf(*session).live.edits().state().expertParameterGestures.empty()); // the drag ended with it
    // One changed field in the parameters makes the effect different, and that is enough to drop
    // the shown texts.
    effect.type1Parameters[7].tempoMode = true;
    session->setEffect(effect);
    EXPECT_TRUE(DisplayTextsOf(*session).shown().empty());
}

} // namespace
} // namespace ostrel
