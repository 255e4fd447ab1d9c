/*
 * Plays presses, moves and releases on a window corner, and picks from its menus, then checks
 * where the new size goes. With no window the model's frame size changes at once, with a window
 * the request waits for the main queue, and with a host callback only the callback hears of it.
 * Moves are measured from the press and the size at that moment, not from the previous move, and a
 * release counts as a click only if no drag began.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/presentation/PCM91ZoomCornerGesture.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Item = PCM91ZoomCornerGesture::MenuItem;

struct ZoomCorner : ::testing::Test {
    // Members are built in this order: the model is constructed from the defaults and the queue,
    // and the gesture from the model.
    testsupport::ScratchFolder folder;
    UserDefaults defaults{folder.path() / "defaults.json"};
    ManualMainQueue queue;
    std::shared_ptr<CantorelPresentationModel> model = std::make_shared<CantorelPresentationModel>(defaults, queue);
    PCM91ZoomCornerGesture gesture{model};
};

TEST_F(ZoomCorner, AShortMoveIsStillAClick)
{
    model->updateForFrameSize({1000, 700});
    gesture.mouseDown(500, 500);
    // Both axes count together: sqrt(1.5² + 1.3²) stays just under 2, while the 3 points of the
    // next test already resize.
    gesture.mouseDragged(501.5, 501.3); // 1.98 points
    EXPECT_TRUE(gesture.mouseUp());
    EXPECT_EQ(model->frameSize.get(), (CantorelSize{1000, 700}));
    EXPECT_FALSE(gesture.mouseUp()); // no press, no click
}

TEST_F(ZoomCorner, DraggingResizesFromTheTopLeftNeverBelowCompact)
{
    model->updateForFrameSize({1000, 700});
    gesture.mouseDown(500, 500);
    gesture.mouseDragged(503, 500);
    EXPECT_EQ(model->frameSize.get(), (CantorelSize{1003, 700}));
    gesture.mouseDragged(650, 620); // right widens, down heightens
    EXPECT_EQ(model->frameSize.get(), (CantorelSize{1150, 820}));
    // The offset from the press would give 900 by 650, so each side is held at its own minimum.
    gesture.mouseDragged(400, 450); // 100 left of a 1000-wide window
    EXPECT_EQ(model->frameSize.get(), (CantorelSize{980, 680}));
    gesture.mouseDragged(400.5, 450); // back within the slop of the press: still a drag
    EXPECT_FALSE(gesture.mouseUp());
}

TEST_F(ZoomCorner, WithAWindowTheDragIsAFrameRequest)
{
    struct Window : CantorelPresentationWindow {
        CantorelRect current{10, 20, 1000, 700};
        CantorelRect frame() const override { return current; }
        void setFrame(const CantorelRect& frame) override { current = frame; }
        // Large enough for the 1200 by 800 frame at (10, 20), so fitting to the screen has no
        // reason to alter the result.
        std::optional<CantorelRect> visibleScreenFrame() const override { return CantorelRect{0, 0, 2000, 1200}; }
        bool isFullScreen() const override { return false; }
    };
    auto window = std::make_shared<Window>();
    model->attach(window);
    gesture.mouseDown(0, 0);
    gesture.mouseDragged(200, 100);
    // The size is 1000 by 700 plus the drag. It is still pending here; the window is checked after
    // the queue has run, and its origin must not move.
    EXPECT_EQ(model->pendingFrameSize(), (CantorelSize{1200, 800}));
    queue.runUntilIdle();
    EXPECT_EQ(window->current, (CantorelRect{10, 20, 1200, 800}));
}

TEST_F(ZoomCorner, TheMenuChecksThePointTheWindowIsAt)
{
    struct Case {
        CantorelSize size;
        bool full;
        bool compact;
    };
    // The first case has the height of the full size but not its width, so one matching side is
    // not enough for a check mark.
    for (const auto& c : {Case{{1100, 900}, false, false}, Case{{1440, 900}, true, false}, Case{{980, 680}, false, true}}) {
        model->updateForFrameSize(c.size);
        EXPECT_EQ(PCM91ZoomCornerGesture::menuItems(model.get()),
                  (std::vector<Item>{{"Full", "full", c.full}, {"Compact", "compact", c.compact}}))
            << c.size.width;
    }
    EXPECT_EQ(PCM91ZoomCornerGesture::menuItems(nullptr),
              (std::vector<Item>{{"Full", "full", true}, {"Compact", "compact", false}}));

    PCM91ZoomCornerGesture::select(model.get(), "compact");
    EXPECT_EQ(model->frameSize.get(), CantorelPresentationModel::compactSize);
    // Selection goes by the identifier, not the title, and an unknown one leaves the size alone.
    PCM91ZoomCornerGesture::select(model.get(), "Full");
    EXPECT_EQ(model->frameSize.get(), CantorelPresentationModel::compactSize);
    PCM91ZoomCornerGesture::select(model.get(), "full");
    EXPECT_EQ(model->frameSize.get(), CantorelPresentationModel::fullSize);
    PCM91ZoomCornerGesture::select(nullptr, "compact");
}

TEST_F(ZoomCorner, AGestureOutlivingItsModelAsksForNothing)
{
    gesture.mouseDown(0, 0);
    // The press came while the model was alive. The later drag must still be recorded, or the
    // release would pass for a click.
    model.reset();
    gesture.mouseDragged(100, 100);
    EXPECT_TRUE(gesture.didDrag());
    EXPECT_FALSE(gesture.mouseUp());
}

TEST_F(ZoomCorner, InAPluginTheHostIsAskedForScaledEditorSizes)
{
    std::vector<CantorelSize> asked;
    model->hostResizeRequest = [&](CantorelSize size) { asked.push_back(size); };
    model->updateForFrameSize({980, 680});
    gesture.mouseDown(500, 500);
    // The stronger relative move sets one scale for both sides: 98 / 980 = 0.1 gives 1.1 × 980 =
    // 1078 and 1.1 × 680 = 748.
    gesture.mouseDragged(598, 510); // right by 0.1 of the width outweighs down by 0.015 of the height
    gesture.mouseDragged(505, 568); // down by 0.1 of the height outweighs right by 0.005
    // Strength is compared by magnitude: -49 / 980 = -0.05 beats no vertical move, and 0.95 × 980
    // = 931.
    gesture.mouseDragged(451, 500); // left shrinks
    EXPECT_FALSE(gesture.mouseUp());
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NEAR(asked[0].width, 1078, 1e-9);
    EXPECT_NEAR(asked[0].height, 748, 1e-9);
    EXPECT_NEAR(asked[1].width, 1078, 1e-9);
    EXPECT_NEAR(asked[2].width, 931, 1e-9);
    EXPECT_EQ(model->frameSize.get(), (CantorelSize{980, 680})) << "the host resizes, not the gesture";

    // The Size menu and the zoom points ask the host too.
    asked.clear();
    ASSERT_EQ(PCM91ZoomCornerGesture::sizeMenuItems().front(), (std::pair<std::string, int>{"75 %", 75}));
    ASSERT_EQ(PCM91ZoomCornerGesture::sizeMenuItems().back(), (std::pair<std::string, int>{"200 %", 200}));
    PCM91ZoomCornerGesture::selectScale(model.get(), 150);
    PCM91ZoomCornerGesture::select(model.get(), "full");
    EXPECT_EQ(asked, (std::vector<CantorelSize>{{1470, 1020}, {1440, 900}}));
}

} // namespace
} // namespace ostrel
