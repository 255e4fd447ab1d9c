/*
 * Drives expert drags on the session: beginDrag hands out a token, previewDrag and commitDrag
 * bring it back, and calls whose token has gone stale are dropped. The tests move time by hand
 * through the harness queue, then read the sent values, the undo entries, the pending display
 * values and the time until which hardware feedback is ignored.
 */
#include "LiveTestSupport.h"
#include "link/wired/LinkOf.h"
#include "metadata/wired/MetadataOf.h"
#include "reading/wired/ReadsOf.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

constexpr auto type1 = PCMParameterType::patchable;

// Keeps the sending order but drops the offsets, which is enough while a test drags just one
// parameter.
std::vector<uint16_t> sentNumbers(const LiveHarness& h)
{
    std::vector<uint16_t> values;
    for (const auto& m : h.sentValues())
        values.push_back(m.value.absoluteValue());
    return values;
}

// The drag's pacing, its commit and its undo steps are checked on the emulator
// (ExpertDragE2ETests); what stays here arranges or reads the session's own state.
TEST(ExpertDrag, TheLatestPreviewAwaitsItsDisplayText)
{
    LiveHarness h;
    auto& s = h.s();
    const auto gesture = partsOf(s).live.soundEdits().beginDrag(type1, 12);
    ASSERT_TRUE(gesture);
    // 21 previews, 5 ms apart, with values 30 to 50; the last one is the value expected below.
    for (int i = 0; i <= 20; ++i) {
        partsOf(s).live.soundEdits().previewDrag(type1, 12, plain(uint16_t(30 + i)), *gesture);
        h.queue.advance(0.005);
    }
    // Gives a preview that was held back by the pacing time to go out.
    h.queue.advance(0.1);
    EXPECT_EQ(DisplayRefreshOf(s).pendingValues().at({1, 12}), plain(50));
}

TEST(ExpertDrag, TwoDragsAreTwoStepsAndFeedbackIsHeldOff)
{
    LiveHarness h;
    auto& s = h.s();
    h.queue.advance(10.0);
    const auto first = partsOf(s).live.soundEdits().beginDrag(type1, 12);
    ASSERT_TRUE(first);
    partsOf(s).live.soundEdits().previewDrag(type1, 12, plain(40), *first);
    // The clock stands at 10.0, so a preview holds feedback off for 0.18 s and the commit below
    // stretches that to 0.35 s.
    EXPECT_DOUBLE_EQ(IngressOf(s).hardwareFeedbackIgnoredUntil(), 10.18);
    partsOf(s).live.soundEdits().commitDrag(type1, 12, plain(41), *first);
    EXPECT_DOUBLE_EQ(IngressOf(s).hardwareFeedbackIgnoredUntil(), 10.35);
    const auto second = partsOf(s).live.soundEdits().beginDrag(type1, 12);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    // A commit with no preview before it still sends its value and makes its own undo step.
    partsOf(s).live.soundEdits().commitDrag(type1, 12, plain(42), *second);
    ASSERT_EQ(partsOf(s).history.editHistory().undoEntries().size(), 2u);
    // The queue has not advanced since the first preview, so a commit goes out at once instead of
    // waiting for the preview interval.
    EXPECT_EQ(sentNumbers(h), (std::vector<uint16_t>{40, 41, 42}));
}

TEST(ExpertDrag, ANewEffectMakesTheDragStale)
{
    LiveHarness h;
    auto& s = h.s();
    const auto gesture = partsOf(s).live.soundEdits().beginDrag(type1, 12);
    ASSERT_TRUE(gesture);
    partsOf(s).live.soundEdits().previewDrag(type1, 12, plain(40), *gesture);
    partsOf(s).live.soundEdits().previewDrag(type1, 12, plain(41), *gesture); // waits for the interval
    // Copied after two previews, yet parameter 12 still reads 12 at the end: previews do not write
    // into the session's effect.
    PCMEffect replied = *s.effect();
    replied.name = "Replied";
    s.setEffect(replied); // a Current Edit Buffer reply
    h.queue.advance(0.1);
    partsOf(s).live.soundEdits().previewDrag(type1, 12, plain(45), *gesture);
    partsOf(s).live.soundEdits().commitDrag(type1, 12, plain(46), *gesture);
    h.queue.advance(0.5);
    // 41 was still waiting when the effect changed and is dropped with the gesture; 45 and 46
    // arrive with the stale token.
    EXPECT_EQ(sentNumbers(h), std::vector<uint16_t>{40});
    EXPECT_EQ(s.effect()->type1Parameters[12], plain(12));
    EXPECT_TRUE(partsOf(s).history.editHistory().undoEntries().empty());
}

TEST(ExpertDrag, ARunningReadGivesNoToken)
{
    LiveHarness h;
    auto& s = h.s();
    // A held read token is what marks a read as running; beginDrag then returns an empty optional.
    ReadsOf(s).setToken(s.makeToken());
    EXPECT_FALSE(partsOf(s).live.soundEdits().beginDrag(type1, 12));
}

} // namespace
} // namespace ostrel
