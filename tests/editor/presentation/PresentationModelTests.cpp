/*
 * Checks how the presentation model turns a window's size into an axis position, a zoom tier and a
 * view mode, and how it asks the window for a new frame. Two tests run static rules over tables of
 * numbers; the others use ModelFixture, with scratch settings, a manual queue and a FakeWindow.
 * Sizes reach the model through attach or updateForFrameSize. With a window attached, a requested
 * frame waits as the pending size until queue.runUntilIdle(), so tests look at the state before
 * and after that call; without a window the request takes effect at once.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// A window on a screen whose usable area the test chooses; it takes every frame it is given and
// tells the model after each change, as the window system's resize notification does.
struct FakeWindow : CantorelPresentationWindow {
    CantorelRect current{100, 50, 1440, 900};
    std::optional<CantorelRect> screen = CantorelRect{0, 0, 2560, 1415};
    // Filled by setFrame alone. Tests that write current directly leave no entry, so an empty list
    // means the model has not touched the window.
    std::vector<CantorelRect> framesSet;
    std::function<void()> onResize;

    CantorelRect frame() const override { return current; }
    void setFrame(const CantorelRect& frame) override
    {
        // The new frame is stored before onResize runs, because the callback may attach the window
        // again and the model then reads frame() from within this call.
        current = frame;
        framesSet.push_back(frame);
        if (onResize)
            onResize();
    }
    std::optional<CantorelRect> visibleScreenFrame() const override { return screen; }
    bool isFullScreen() const override { return false; }
};

struct ModelFixture : ::testing::Test {
    testsupport::ScratchFolder folder;
    UserDefaults defaults{folder.path() / "defaults.json"};
    ManualMainQueue queue;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();

    // Builds the model on first use and returns the same one afterwards, so a test can prepare the
    // settings or the window beforehand.
    CantorelPresentationModel& model()
    {
        if (!model_)
            model_ = std::make_unique<CantorelPresentationModel>(defaults, queue);
        return *model_;
    }
    // Changes only the size, leaving the origin at (100, 50), and bypasses setFrame, so neither
    // framesSet nor onResize is involved. Calling it again with the same window makes the model
    // take in the new size.
    void attachAt(CantorelSize size)
    {
        window->current.width = size.width;
        window->current.height = size.height;
        model().attach(window);
    }

private:
    // Declared last so that it is destroyed first, while the window, queue and settings it was
    // given still exist.
    std::unique_ptr<CantorelPresentationModel> model_;
};

TEST(CantorelPresentationModelLaws, AxisPositionAndTierFollowTheSizeBetweenCompactAndFull)
{
    using M = CantorelPresentationModel;
    struct Case {
        CantorelSize size;
        CantorelSize endpoint;
        double t;
        CantorelZoomTier tier;
    };
    // The position is the smaller of the width's and the height's progress from compact to the
    // endpoint, held between 0 and 1. For 1100 x 900 the width gives (1100 - 980) / (1440 - 980) =
    // 120 / 460 and the height gives 1, so the width decides; for 1300 x 780 the height decides
    // with 100 / 220. In the last row the endpoint leaves the width no distance to cover, and that
    // counts as full although the height has covered none of its 220 points.
    const Case cases[] = {
        {{980, 680}, M::fullSize, 0.0, CantorelZoomTier::compact},
        {{1440, 900}, M::fullSize, 1.0, CantorelZoomTier::full},
        {{1100, 900}, M::fullSize, 120.0 / 460, CantorelZoomTier::reduced},
        {{1300, 780}, M::fullSize, 100.0 / 220, CantorelZoomTier::reduced},
        {{2000, 1200}, M::fullSize, 1.0, CantorelZoomTier::full},
        {{900, 600}, M::fullSize, 0.0, CantorelZoomTier::compact},
        {{1280, 760}, {1280, 760}, 1.0, CantorelZoomTier::full},
        {{980, 680}, {980, 900}, 1.0, CantorelZoomTier::full}, // a screen narrower than compact
    };
    for (const auto& c : cases) {
        const double t = M::axisPositionOf(c.size.width, c.size.height, c.endpoint);
        EXPECT_NEAR(t, c.t, 1e-12) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(M::tier(t), c.tier) << c.size.width << " x " << c.size.height;
    }
    // Both thresholds belong to the upper tier: 0.68 is already full and 0.2 is already reduced.
    EXPECT_EQ(M::tier(0.68), CantorelZoomTier::full);
    EXPECT_EQ(M::tier(0.6799), CantorelZoomTier::reduced);
    EXPECT_EQ(M::tier(0.2), CantorelZoomTier::reduced);
    EXPECT_EQ(M::tier(0.1999), CantorelZoomTier::compact);
    // Halfway on both sides: 230 of 460 points in width and 110 of 220 in height.
    EXPECT_EQ(M::axisPositionFor({1210, 790}), 0.5);
}

TEST(CantorelPresentationModelLaws, TargetFramesStayOnTheScreenAndKeepTheirTopLeft)
{
    using M = CantorelPresentationModel;
    // The usable area starts at y = 30, below a panel, and ends at x = 1920 and y = 1080.
    const CantorelRect screen{0, 30, 1920, 1050};
    struct Case {
        CantorelSize size;
        CantorelRect reference;
        std::optional<CantorelRect> screen;
        CantorelRect expected;
    };
    // The size is first brought between compact and the screen, then the reference's top left
    // corner is moved only as far as needed. With x = 900 a width of 1440 would end at 2340, so x
    // becomes 1920 - 1440 = 480 while y stays 120. Without a screen the reference position is not
    // used and the frame starts at (0, 0).
    const Case cases[] = {
        {{1440, 900}, {100, 100, 980, 680}, screen, {100, 100, 1440, 900}},
        {{800, 500}, {100, 100, 1200, 800}, screen, {100, 100, 980, 680}},  // never below compact
        {{3000, 2000}, {100, 100, 980, 680}, screen, {0, 30, 1920, 1050}}, // never beyond the screen
        // Near the right edge: moved left just enough, top edge kept.
        {{1440, 900}, {900, 120, 980, 680}, screen, {480, 120, 1440, 900}},
        {{1440, 900}, {100, 10, 980, 680}, screen, {100, 30, 1440, 900}}, // under the top panel
        {{1440, 900}, {100, 100, 980, 680}, std::nullopt, {0, 0, 1440, 900}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::targetFrame(c.size, c.reference, c.screen), c.expected) << c.size.width;
}

TEST_F(ModelFixture, ThePreferredModeComesFromTheSettingsWordForWord)
{
    EXPECT_EQ(model().preferredViewMode.get(), CantorelViewMode::expert); // no entry
    // The match is case-sensitive: "Simple" is not recognised and gives expert, just as a missing
    // entry does.
    const std::pair<const char*, CantorelViewMode> stored[] = {
        {"simple", CantorelViewMode::simple}, {"Simple", CantorelViewMode::expert}, {"expert", CantorelViewMode::expert}};
    for (const auto& [word, mode] : stored) {
        defaults.set(CantorelPresentationModel::viewModeKey, word);
        // The stored word is read when a model is constructed, so each one needs a new model. With
        // no window attached, the effective mode equals the preferred one.
        CantorelPresentationModel fresh(defaults, queue);
        EXPECT_EQ(fresh.preferredViewMode.get(), mode) << word;
        EXPECT_EQ(fresh.effectiveViewMode.get(), mode) << word;
    }
}

TEST_F(ModelFixture, ACompactWindowShowsTheSimpleView)
{
    attachAt({980, 680});
    EXPECT_EQ(model().axisPosition.get(), 0.0);
    EXPECT_EQ(model().zoomTier.get(), CantorelZoomTier::compact);
    EXPECT_EQ(model().effectiveViewMode.get(), CantorelViewMode::simple);
    // The compact tier overrides only the effective mode. The preference survives, which is why
    // the expert view returns below as soon as the window reaches the reduced tier.
    EXPECT_EQ(model().preferredViewMode.get(), CantorelViewMode::expert);
    attachAt({1100, 900});
    EXPECT_EQ(model().zoomTier.get(), CantorelZoomTier::reduced);
    EXPECT_EQ(model().effectiveViewMode.get(), CantorelViewMode::expert);
}

TEST_F(ModelFixture, OnlyRealChangesArePublished)
{
    attachAt({1210, 790});
    int announcements = 0;
    auto subscription = model().objectWillChange().connect([&] { ++announcements; });
    model().updateForFrameSize({1210, 790});
    EXPECT_EQ(announcements, 0);
    // Moving the axis by 0.00005 (0.023 points wide) is not a change; the size still is.
    model().updateForFrameSize({1210.023, 790.1});
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(model().axisPosition.get(), 0.5);
}

TEST_F(ModelFixture, ASmallScreenIsFullWhenTheWindowFillsIt)
{
    window->screen = CantorelRect{0, 0, 1280, 760};
    attachAt({1280, 760});
    // The screen is smaller than the regular full size, so its own size becomes the endpoint and a
    // window filling it reaches position 1.
    EXPECT_EQ(model().fullAxisEndpoint(), (CantorelSize{1280, 760}));
    EXPECT_EQ(model().axisPosition.get(), 1.0);
    EXPECT_EQ(model().zoomTier.get(), CantorelZoomTier::full);
    // Without a screen the endpoint stays as it was.
    window->screen.reset();
    attachAt({1280, 760});
    EXPECT_EQ(model().fullAxisEndpoint(), (CantorelSize{1280, 760}));
}

TEST_F(ModelFixture, ChoosingExpertInACompactWindowGrowsItChoosingSimpleNeverResizes)
{
    // Lets the model see the frame it has just set; the effective mode and the tier checked at the
    // end depend on this report.
    window->onResize = [this] { model().attach(window); };
    attachAt({980, 680});
    model().setPreferredViewMode(CantorelViewMode::simple);
    queue.runUntilIdle();
    EXPECT_TRUE(window->framesSet.empty());
    EXPECT_EQ(defaults.stringValue(CantorelPresentationModel::viewModeKey), "simple");

    // The setting is written at once, but the resize waits in the queue, and the effective mode
    // follows the window's actual size rather than the request.
    model().setPreferredViewMode(CantorelViewMode::expert);
    EXPECT_EQ(defaults.stringValue(CantorelPresentationModel::viewModeKey), "expert");
    EXPECT_EQ(model().effectiveViewMode.get(), CantorelViewMode::simple); // until the window has grown
    queue.runUntilIdle();
    ASSERT_EQ(window->framesSet.size(), 1u);
    EXPECT_EQ(window->framesSet[0], (CantorelRect{100, 50, 1440, 900}));
    EXPECT_EQ(model().effectiveViewMode.get(), CantorelViewMode::expert);
    EXPECT_EQ(model().zoomTier.get(), CantorelZoomTier::full);
    EXPECT_EQ(model().frameApplicationRevision.get(), 1u);
}

TEST_F(ModelFixture, SeveralRequestsInOneTurnSetTheFrameOnceToTheLastSize)
{
    attachAt({1440, 900});
    model().zoom(CantorelZoomPoint::compact);
    model().requestFrame({1200, 800}, window);
    model().zoom(CantorelZoomPoint::full);
    // A later request replaces the pending size instead of adding a second frame. The frame is
    // applied once even though the window already has that size.
    EXPECT_EQ(model().pendingFrameSize(), CantorelPresentationModel::fullSize);
    EXPECT_TRUE(window->framesSet.empty());
    queue.runUntilIdle();
    EXPECT_EQ(window->framesSet, std::vector<CantorelRect>{(CantorelRect{100, 50, 1440, 900})});
    EXPECT_EQ(model().pendingFrameSize(), std::nullopt);
}

TEST_F(ModelFixture, AnotherWindowOrAVanishedOneDropsTheQueuedFrame)
{
    attachAt({1440, 900});
    model().zoom(CantorelZoomPoint::compact);
    auto other = std::make_shared<FakeWindow>();
    model().attach(other);
    // The generation counts changes of window, not calls to attach: the first window gives 1, the
    // other one 2, and attaching the same one again leaves it at 2.
    EXPECT_EQ(model().windowAttachmentGeneration(), 2u);
    model().attach(other);
    EXPECT_EQ(model().windowAttachmentGeneration(), 2u);
    queue.runUntilIdle();
    EXPECT_TRUE(window->framesSet.empty());
    EXPECT_TRUE(other->framesSet.empty());

    model().zoom(CantorelZoomPoint::compact);
    // Drops the test's only pointer to the attached window while a frame is queued; the pass must
    // still clear the pending size.
    other.reset();
    queue.runUntilIdle();
    EXPECT_EQ(model().pendingFrameSize(), std::nullopt);
}

TEST_F(ModelFixture, AFrameAskedForWhileTheModelSetsOneTakesAnotherPass)
{
    attachAt({1440, 900});
    bool asked = false;
    window->onResize = [&] {
        model().attach(window);
        // Asks only on the first resize; without the flag, the frame set for this request would
        // trigger another request, and runUntilIdle() would not come to rest.
        if (!asked) {
            asked = true;
            model().requestFrame({1200, 800}, window);
        }
    };
    model().zoom(CantorelZoomPoint::compact);
    queue.runUntilIdle();
    ASSERT_EQ(window->framesSet.size(), 2u);
    EXPECT_EQ(window->framesSet[0].size(), CantorelPresentationModel::compactSize);
    EXPECT_EQ(window->framesSet[1].size(), (CantorelSize{1200, 800}));
    EXPECT_EQ(model().frameApplicationRevision.get(), 2u);
}

TEST_F(ModelFixture, WithoutAWindowRequestsRecomputeAtOnce)
{
    model().zoom(CantorelZoomPoint::compact);
    EXPECT_EQ(model().frameSize.get(), CantorelPresentationModel::compactSize);
    EXPECT_EQ(model().zoomTier.get(), CantorelZoomTier::compact);
    model().expandToFullSize();
    EXPECT_EQ(model().frameSize.get(), CantorelPresentationModel::fullSize);
    // Larger than full on both sides, so the position is 1 and expanding must not shrink the
    // window back to 1440 x 900.
    model().updateForFrameSize({1600, 1000});
    model().expandToFullSize(); // already full: nothing
    EXPECT_EQ(model().frameSize.get(), (CantorelSize{1600, 1000}));
    model().updateForFrameSize({1100, 1000});
    model().expandToFullSize(); // grows, keeping what is already larger
    // Each side takes the larger of its current and full length: the width grows from 1100 to
    // 1440, the height stays 1000.
    EXPECT_EQ(model().frameSize.get(), (CantorelSize{1440, 1000}));
}

TEST_F(ModelFixture, AQueuedFrameOutlivingItsModelDoesNothing)
{
    attachAt({1440, 900});
    model().zoom(CantorelZoomPoint::compact);
    // A second model shares the window and the queue with the fixture's model, and both have a
    // frame queued when this one is destroyed.
    auto standalone = std::make_unique<CantorelPresentationModel>(defaults, queue);
    standalone->attach(window);
    standalone->zoom(CantorelZoomPoint::compact);
    standalone.reset();
    queue.runUntilIdle();
    // The one frame comes from the fixture's model, which is still alive; the destroyed model's
    // queued pass adds nothing.
    EXPECT_EQ(window->framesSet.size(), 1u);
}

} // namespace
} // namespace ostrel
