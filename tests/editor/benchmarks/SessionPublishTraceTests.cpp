/*
 * Follows publishes through the trace on a hand-driven queue. A publish emits a begin mark at
 * once, and its end mark and count wait for the queue to run.
 */
#include "editor/benchmarks/SessionPublishTrace.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SessionPublishTrace, EachPublishIsOneIntervalEndedByTheQueuesNextTurnAndOnlyTheTrackedSessionCounts)
{
    ManualMainQueue queue;
    std::vector<SessionPublishTrace::Mark> marks;
    auto trace = SessionPublishTrace::create(queue, [&](const SessionPublishTrace::Mark& m) { marks.push_back(m); });
    // Just the addresses matter; they stand for two sessions.
    int tracked = 0, other = 0;

    // Before tracking: intervals, no count.
    trace->recordPublish(&tracked);
    queue.runUntilIdle();
    EXPECT_EQ(trace->sessionPublishCount(), 0);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks[0].begins);
    EXPECT_FALSE(marks[1].begins);
    EXPECT_EQ(marks[0].id, marks[1].id);

    // Tracking that starts between a publish and its turn still counts that publish.
    trace->recordPublish(&tracked);
    trace->beginTracking(&tracked);
    trace->recordPublish(&other);
    EXPECT_EQ(trace->sessionPublishCount(), 0) << "not ended before the queue comes round";
    queue.advance(0.25);
    EXPECT_EQ(trace->sessionPublishCount(), 1) << "the other session's interval is not counted";
    // Two marks remain from the first publish; then come both begins, followed by both ends in the
    // same order.
    ASSERT_EQ(marks.size(), 6u);
    EXPECT_NE(marks[2].id, marks[3].id);
    EXPECT_EQ(marks[2].id, marks[4].id) << "begin and end share their identifier";
    EXPECT_EQ(marks[3].id, marks[5].id);

    // Tracking the same session again also clears the count.
    trace->beginTracking(&tracked);
    EXPECT_EQ(trace->sessionPublishCount(), 0) << "tracking starts from zero";
}

} // namespace
} // namespace ostrel
