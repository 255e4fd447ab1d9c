/*
 * Checks how a received sound is traced back to the factory preset it modifies, and how long that
 * finding counts. The tests hand received sounds to recordReceived and read the result from
 * found(), current() and the identity's active factory base. found() answers for the last reply
 * alone, while current() also needs the identity's loaded baseline to be the sound the origin was
 * found in.
 */
#include "../FakeSessionContext.h"
#include "FakeIdentityHost.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/SoundIdentity.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Origin {
    FakeSessionContext context;
    FakeIdentityHost editor;
    ObservableObject owner;
    // Identity and origin refer to each other. The origin is constructed after the identity, so
    // SoundIdentity's constructor may bind this reference but must not use it.
    SoundIdentity identity{context, editor, editor, origin, owner};
    FactoryOrigin origin{context, identity, owner};
    PCMEffect factory;
    PCMEffect modified;

    Origin()
    {
        context.map = testsupport::sharedCompleteMap();
        factory = *context.map->factoryEffect(3, 7);
        modified = factory;
        // A single changed value makes the modification. 999 has to differ from what the map's
        // preset holds there, or modified would equal factory.
        modified.type1Parameters[3] = PCMParameterValue::fromAbsoluteValue(999);
    }
};

TEST(FactoryOrigin, AReceivedModificationNamesItsFactoryPresetAndTheBaseWhenNoneIsSet)
{
    Origin o;
    o.origin.recordReceived(o.modified, true);
    ASSERT_TRUE(o.origin.found());
    EXPECT_EQ(o.origin.found()->preset.id(), "3:7");
    EXPECT_EQ(o.origin.found()->factory, o.factory);
    EXPECT_EQ(o.origin.found()->baseline, o.modified);
    EXPECT_EQ(o.identity.activeFactoryBasePreset()->id(), "3:7");
    EXPECT_TRUE(o.context.logged("The PCM holds a modification of factory preset " +
                                 PCMLibraryPreset::locationLabel(3, 7) + " " + o.origin.found()->preset.name));

    Origin based;
    based.identity.updateActiveFactoryBase(PCMLibraryPreset::builtInFactoryPreset(0, 0));
    based.origin.recordReceived(based.modified, true);
    ASSERT_TRUE(based.origin.found());
    EXPECT_EQ(based.identity.activeFactoryBasePreset()->id(), "0:0") << "a base already set stays";
}

TEST(FactoryOrigin, NoOriginIsKnownWithoutASearchOrAModification)
{
    struct Case {
        const char* name;
        bool searching;
        bool unchanged;
    };
    for (const auto& c :
         {Case{"not searched (no VOR 91 reply)", false, false}, Case{"the unchanged factory preset", true, true}}) {
        SCOPED_TRACE(c.name);
        Origin o;
        // An origin is found first, so that the empty result below shows the second reply cleared
        // it.
        o.origin.recordReceived(o.modified, true);
        ASSERT_TRUE(o.origin.found());
        o.origin.recordReceived(c.unchanged ? o.factory : o.modified, c.searching);
        EXPECT_FALSE(o.origin.found()) << "an earlier origin does not outlive the next reply";
    }
}

TEST(FactoryOrigin, TheOriginHoldsWhileTheBaselineIsTheSoundItWasFoundIn)
{
    Origin o;
    o.origin.recordReceived(o.modified, true);
    EXPECT_FALSE(o.origin.current()) << "nothing loaded yet";
    o.identity.setLoadedEffectBaseline(o.modified);
    ASSERT_TRUE(o.origin.current());
    EXPECT_EQ(o.origin.current()->preset.id(), "3:7");

    // With the base cleared, false leaves it empty and true brings 3:7 back from the current
    // origin.
    o.identity.updateActiveFactoryBase(std::nullopt);
    o.origin.refreshActiveFactoryBase(false);
    EXPECT_FALSE(o.identity.activeFactoryBasePreset());
    o.origin.refreshActiveFactoryBase(true);
    EXPECT_EQ(o.identity.activeFactoryBasePreset()->id(), "3:7");

    // The origin was found in the modified sound, so even the factory preset itself as baseline
    // ends it, and refreshing has no base to set.
    o.identity.setLoadedEffectBaseline(o.factory);
    EXPECT_FALSE(o.origin.current()) << "another sound was loaded since";
    o.identity.updateActiveFactoryBase(std::nullopt);
    o.origin.refreshActiveFactoryBase(true);
    EXPECT_FALSE(o.identity.activeFactoryBasePreset());
}

} // namespace
} // namespace ostrel
