#include "LiveTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include "editor/session/live/Live.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// The other control tests are on the emulator (e2e/LiveControlE2ETests.cpp) and in live/. This
// one stays on the session: a moved control marks the display texts of the parameters its patches
// drive for a refresh, but on the emulator nothing of that reaches the wire or the view, so only
// the pending refresh and the value's generation show it.
TEST(ControlValues, AMovedControlRefreshesTheParametersItsPatchesDrive)
{
    LiveHarness h({measured(1, 12, 100, "Level", 0, 3, 7), measured(1, 20, 100, "Size", 0, 3, 8)});
    auto& s = h.s();
    PCMEffect e = *s.effect();
    e.patches[0].isConnected = true;
    e.patches[0].sourceIndex = 159; // custom control 2
    e.patches[0].destinationListID = 3;
    e.patches[0].destinationListIndex = 7;
    e.patches[1] = e.patches[0];
    e.patches[1].isConnected = false; // disconnected: skipped
    e.patches[1].destinationListIndex = 8;
    s.setEffect(e);
    DisplayRefreshOf(s).stop();
    const auto generations = [&](int offset) {
        const auto& all = DisplayTextsOf(s).memory().valueGenerations();
        const auto it = all.find({e.algorithmID, PCMParameterKey{1, offset}});
        return it == all.end() ? 0 : it->second;
    };
    const int before = generations(12);
    partsOf(s).live.soundEdits().sendControlValue(1, 40);
    EXPECT_EQ(generations(12), before + 1);
    EXPECT_EQ(DisplayRefreshOf(s).pendingValues().size(), 1u);
    EXPECT_EQ(DisplayRefreshOf(s).pendingValues().at({1, 12}), e.type1Parameters[12]);
    partsOf(s).live.soundEdits().applyControlValue(0, 5); // custom control 1 drives nothing
    EXPECT_EQ(DisplayRefreshOf(s).pendingValues().size(), 1u);
}

} // namespace
} // namespace ostrel
