/*
 * Feeds a sidebar state the zoom tiers of a window and the visibility asked for, and checks its
 * visibility and flags directly, with no window involved. The state tells hiding by adapt from
 * hiding by setVisibility, and only the first is undone at full size. A true result from
 * setVisibility means that the window has to grow first.
 */
#include "editor/presentation/PCM91SidebarPresentationState.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using V = PCM91SidebarVisibility;
using T = CantorelZoomTier;

TEST(PCM91SidebarPresentationState, GivesWayToSmallerWindowsAndComesBackWithFullSize)
{
    PCM91SidebarPresentationState state;
    state.adapt(T::reduced);
    EXPECT_EQ(state.visibility, V::detailOnly);
    EXPECT_TRUE(state.wasAutomaticallyHidden);
    state.adapt(T::compact);
    EXPECT_EQ(state.visibility, V::detailOnly);
    state.adapt(T::full);
    // Comparing with a fresh state also shows that the automatic flag was cleared, not just the
    // visibility restored.
    EXPECT_EQ(state, PCM91SidebarPresentationState{});
}

TEST(PCM91SidebarPresentationState, ASidebarTheUserHidStaysHidden)
{
    PCM91SidebarPresentationState state;
    EXPECT_FALSE(state.setVisibility(V::detailOnly, T::full));
    state.adapt(T::reduced);
    state.adapt(T::full);
    EXPECT_EQ(state.visibility, V::detailOnly);
    EXPECT_FALSE(state.wasAutomaticallyHidden);
}

TEST(PCM91SidebarPresentationState, ShowingItInASmallerWindowGrowsTheWindowFirst)
{
    PCM91SidebarPresentationState state;
    state.adapt(T::compact);
    EXPECT_TRUE(state.setVisibility(V::all, T::compact));
    EXPECT_TRUE(state.expansionIsPending);
    EXPECT_FALSE(state.wasAutomaticallyHidden);
    // The split view collapsing while the window grows is ignored, as are tiers short of full.
    EXPECT_FALSE(state.setVisibility(V::detailOnly, T::compact));
    state.adapt(T::reduced);
    EXPECT_EQ(state.visibility, V::all);
    state.adapt(T::full);
    EXPECT_EQ(state, PCM91SidebarPresentationState{});

    // In a full window nothing needs to grow; the visibility in force changes nothing.
    state.setVisibility(V::detailOnly, T::full);
    EXPECT_FALSE(state.setVisibility(V::all, T::full));
    EXPECT_FALSE(state.expansionIsPending);
    const auto before = state;
    // V::all is already in force, so even a reduced tier asks for no growth.
    EXPECT_FALSE(state.setVisibility(V::all, T::reduced));
    EXPECT_EQ(state, before);
}

} // namespace
} // namespace ostrel
