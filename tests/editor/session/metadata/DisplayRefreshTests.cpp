/*
 * Checks when a parameter's display text is asked for again, and when that request is held,
 * dropped or replaced. The fixture joins the refresh to real display reads and to a fake host that
 * records each request and confirms it through the manual queue, so time moves only when a test
 * advances it. Tests change the host or the sound between two advances and then compare the
 * offsets requested so far; that list is never cleared within a fixture, so later expectations
 * include earlier requests.
 */
#include "editor/session/metadata/DisplayRefresh.h"

#include "DisplayReadsAround.h"
#include "FakeMetadataHost.h"
#include "QueueContext.h"
#include "editor/session/metadata/ParameterDisplayReads.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

const PCMParameterKey five{1, 5};

// An edited sound of algorithm 1 whose values are the device's own, on the selected route.
struct Fixture {
    Fixture()
    {
        context.sound = PCMEffect{};
        context.sound->algorithmID = 1;
        around.texts.setValuesAreTheDevicesOwn(true);
        // Each offset from 0 to 7 gets a value holding its own number, so a request can be traced
        // to its key and offset 5 starts out with 5.
        for (int offset = 0; offset < 8; ++offset)
            editor.values[{1, offset}] = PCMParameterValue{false, uint8_t(offset), 0};
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeMetadataHost editor{queue};
    DisplayReadsAround around{context, queue};
    // The reads and the refresh refer to each other. The reads are built first and receive a
    // reference to a refresh that is not yet constructed, so their constructor may bind it but not
    // call it.
    ParameterDisplayReads reads{context, editor, editor, queue, around.around(refresh)};
    DisplayRefresh refresh{context, editor, editor, reads, around.texts, around.discovery()};
};

TEST(DisplayRefresh, AReplyHeavyReadDefersTheRefreshAndKeepsItsValue)
{
    Fixture f;
    f.editor.heavyRead = true;
    // The value 3 differs from the 5 the host holds for this key, so the expectation checked at
    // the end shows which of the two was used.
    f.refresh.refreshLater(five, PCMParameterValue{false, 3, 0});
    f.queue.advance(0.2);
    EXPECT_EQ(f.context.logLines,
              std::vector<std::string>{"Deferred parameter-display refresh during a reply-heavy PCM read"});
    EXPECT_TRUE(f.editor.sends.empty());
    EXPECT_TRUE(f.refresh.pendingValues().count(five));
    f.editor.heavyRead = false;
    // No second call is made: the deferred refresh tries again by itself once the heavy read is
    // over.
    f.queue.advance(0.2);
    EXPECT_EQ(f.editor.offsets(), std::vector<int>{5});
    EXPECT_FALSE(f.refresh.pendingValues().count(five));
    EXPECT_TRUE(f.reads.memory().hasExpectation({1, five, false, 3, 0})) << "the newest value is the one asked for";
}

TEST(DisplayRefresh, ARefreshIsHeldWhileTheWireIsBusyAndNeverAskedForATextTheDeviceMapKnows)
{
    struct Case {
        bool busy;
        bool offline;
        std::optional<bool> result;
        size_t sends;
    };
    // True means the refresh was held. False covers both a request that went out and a text
    // already known offline, so the number of sends is needed to tell these apart.
    const Case cases[] = {
        {false, false, false, 1},
        {true, false, true, 0},
        {false, true, false, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.editor.taken = c.busy;
        if (c.offline)
            f.editor.offlineTexts.insert(five);
        EXPECT_EQ(f.refresh.refresh(1, 5, PCMParameterValue{false, 9, 0}), c.result);
        EXPECT_EQ(f.editor.sends.size(), c.sends);
    }
}

TEST(DisplayRefresh, ANewerBatchStopsTheOlderAndAChangedAlgorithmStopsAFadesBatch)
{
    Fixture f;
    f.refresh.requestPriority({{1, 1}, {1, 2}}, f.editor.selected);
    // Long enough for the first key of the batch, too short for the second; offset 2 must then
    // never be requested.
    f.queue.advance(0.03);
    f.refresh.requestPriority({{1, 3}}, f.editor.selected);
    f.queue.advance(0.2);
    EXPECT_EQ(f.editor.offsets(), std::vector<int>({1, 3}));
    EXPECT_FALSE(f.refresh.priorityRuns());

    f.refresh.refreshAfterFade({{1, 4}, {1, 4}});
    f.context.sound->algorithmID = 2; // the fade's sound is gone before the device settled
    f.queue.advance(0.6);
    EXPECT_EQ(f.editor.offsets(), std::vector<int>({1, 3}));
    f.context.sound->algorithmID = 1;
    // The repeated key is asked for once, so three entries add only offsets 4 and 6.
    f.refresh.refreshAfterFade({{1, 4}, {1, 4}, {1, 6}});
    EXPECT_TRUE(f.refresh.fadeRefreshPending());
    f.queue.advance(0.6);
    EXPECT_EQ(f.editor.offsets(), std::vector<int>({1, 3, 4, 6}));
    EXPECT_FALSE(f.refresh.fadeRefreshPending());
}

TEST(DisplayRefresh, ABatchOfTheOwnerReportsItsStepsAndItsEndOrItsChangedRoute)
{
    for (const bool routeChanges : {false, true}) {
        Fixture f;
        std::vector<size_t> steps;
        int finished = 0;
        int changed = 0;
        auto batch = std::make_shared<ParameterDisplayBatch>();
        batch->keys = {{1, 0}, {1, 1}, {1, 2}};
        // At this gap the three keys need about 0.09, well within the 0.2 advanced below, while
        // the first 0.01 lets out only offset 0.
        batch->gap = 0.045;
        // Equal to the host's selected target until the test renames the output; the batch keeps
        // reporting this old route.
        const VerboseSuppressionRoute route{PCMProductID::pcm91, 0, "in", "out"};
        batch->route = [route] { return std::optional(route); };
        batch->stepped = [&](size_t index) { steps.push_back(index); };
        batch->finished = [&] { ++finished; };
        batch->routeChanged = [&] { ++changed; };
        batch->unencodable = [](const PCMParameterKey&) { FAIL() << "every key encodes"; };
        f.refresh.run(batch);
        f.queue.advance(0.01);
        if (routeChanges)
            f.editor.selected.destinationID = "another output";
        f.queue.advance(0.2);
        // A batch ends in one of two ways: a changed route stops the remaining keys and calls
        // routeChanged once, without finished; otherwise finished is called once, after a step for
        // each index.
        if (routeChanges) {
            EXPECT_EQ(f.editor.offsets(), std::vector<int>({0}));
            EXPECT_EQ(changed, 1);
            EXPECT_EQ(finished, 0);
        } else {
            EXPECT_EQ(f.editor.offsets(), std::vector<int>({0, 1, 2}));
            EXPECT_EQ(steps, std::vector<size_t>({0, 1, 2}));
            EXPECT_EQ(finished, 1);
            EXPECT_EQ(changed, 0);
        }
    }
}

} // namespace
} // namespace ostrel
