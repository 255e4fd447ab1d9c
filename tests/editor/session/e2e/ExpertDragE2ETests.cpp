#include "SnapshotStage.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {
using namespace e2e;

constexpr auto type1 = PCMParameterType::patchable;

// The values of Size (Type 1, offset 1) the device heard since `from`.
std::vector<uint16_t> sizesHeard(const SnapshotStage& stage, size_t from)
{
    std::vector<uint16_t> values;
    for (const auto& [at, m] : stage.valueWrites(from))
        if (m.offset == 1)
            values.push_back(m.value.absoluteValue());
    return values;
}

// The loaded Hall with what the device heard and the undo steps so far counted: a drag's sends
// and steps are those that follow.
struct DragStage : SnapshotStage {
    size_t heard = h.heard().size();
    int steps = int(v.editHistorySteps().size());
    std::vector<uint16_t> sizes() const { return sizesHeard(*this, heard); }
    int newSteps() const { return int(v.editHistorySteps().size()) - steps; }
};

// A slider drag's previews reach the device at a paced rate, ending on the latest value, and
// change neither the sound nor the history; the commit is one undo step.
TEST(ExpertDragE2E, PreviewsAreThrottledToTheLatestValue)
{
    DragStage stage;
    auto& v = stage.v;
    const auto gesture = v.beginExpertParameterGesture(type1, 1);
    ASSERT_TRUE(gesture);
    for (int i = 0; i <= 20; ++i) { // every 5 ms for 100 ms
        v.previewExpertParameter(type1, 1, plain(uint16_t(30 + i)), *gesture);
        stage.h.advance(0.005);
    }
    stage.h.advance(0.1);
    const auto values = stage.sizes();
    ASSERT_LE(values.size(), 4u);
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), 30);
    EXPECT_EQ(values.back(), 50);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[1], plain(50));
    EXPECT_EQ(v.effect()->type1Parameters[1], plain(20)) << "the drag is not yet an edit";
    EXPECT_EQ(stage.newSteps(), 0);

    v.commitExpertParameterDrag(type1, 1, plain(50), *gesture);
    EXPECT_EQ(v.effect()->type1Parameters[1], plain(50));
    EXPECT_EQ(stage.newSteps(), 1);
}

// A commit right after the last preview sends nothing more; later, it sends the value again. The
// committed drag is over, and the next is a step of its own.
TEST(ExpertDragE2E, ACommitRightAfterTheLastPreviewIsNotSentTwice)
{
    for (const double wait : {0.1, 0.3}) {
        SCOPED_TRACE(wait);
        DragStage stage;
        auto& v = stage.v;
        const auto gesture = v.beginExpertParameterGesture(type1, 1);
        ASSERT_TRUE(gesture);
        v.previewExpertParameter(type1, 1, plain(60), *gesture);
        stage.h.advance(wait);
        v.commitExpertParameterDrag(type1, 1, plain(60), *gesture);
        stage.h.advance(0.5);
        EXPECT_EQ(v.effect()->type1Parameters[1], plain(60));
        EXPECT_EQ(stage.newSteps(), 1);
        EXPECT_EQ(stage.sizes().size(), wait < 0.25 ? 1u : 2u);
        v.previewExpertParameter(type1, 1, plain(70), *gesture);
        stage.h.advance(0.5);
        EXPECT_EQ(stage.sizes().back(), 60) << "the committed drag is over";

        const auto second = v.beginExpertParameterGesture(type1, 1);
        ASSERT_TRUE(second);
        EXPECT_NE(*gesture, *second);
        v.commitExpertParameterDrag(type1, 1, plain(62), *second);
        stage.h.advance(0.5);
        EXPECT_EQ(stage.newSteps(), 2);
        EXPECT_EQ(stage.sizes().back(), 62);
    }
}

// A parameter without a range gives no drag; ending a drag with a commit writes the sound's value
// once, and a drag ended without one sends nothing.
TEST(ExpertDragE2E, RefusedParametersGiveNoTokenAndEndingWithCommitWritesOnce)
{
    DragStage stage;
    auto& v = stage.v;
    EXPECT_FALSE(v.beginExpertParameterGesture(type1, 40));
    EXPECT_EQ(v.readStatus(), "This parameter is read-only until the measured device map or PCM 0x16 provides its "
                              "range and active flags.");
    const auto gesture = v.beginExpertParameterGesture(type1, 1);
    ASSERT_TRUE(gesture);
    v.endExpertParameterGesture(*gesture, true);
    stage.h.advance(0.5);
    EXPECT_EQ(stage.sizes(), std::vector<uint16_t>{20});
    v.endExpertParameterGesture(*gesture, true); // already gone
    const auto other = v.beginExpertParameterGesture(type1, 1);
    ASSERT_TRUE(other);
    v.endExpertParameterGesture(*other, false);
    stage.h.advance(0.5);
    EXPECT_EQ(stage.sizes().size(), 1u);
}

} // namespace
} // namespace ostrel
