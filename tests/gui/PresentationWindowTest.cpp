/*
 * Runs the presentation classes in real JUCE windows with a running message loop: the model and
 * window frame following each other, key routing, overlay presence and the zoom corner. The
 * fixture supplies a session on a fake transport and a model whose defaults live in a scratch
 * folder. Each test then builds its own window around the fixture's content or plain components.
 * Direct effects are checked at once, while later ones are awaited with runMessageLoopUntil.
 */
#include "MessageLoop.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/CantorelCommandCenter.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "midi/FakePCM91Transport.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/commands/CantorelKeyboardMonitor.h"
#include "ui/commands/PCM91QuickLibraryPresenceProbe.h"
#include "ui/commands/PCM91SnapshotKeyEntryHUD.h"
#include "ui/window/PCM91WindowPresentationBridge.h"
#include "ui/window/PCM91ZoomCornerControl.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ostrel {
namespace {

using test::runMessageLoopFor;
using test::runMessageLoopUntil;

// A window like the editor's: content with a text field, the bridge, the zoom corner and the
// snapshot number display.
struct EditorLikeWindow : juce::DocumentWindow {
    // The last base argument keeps the window off the desktop during construction, so that its
    // title bar, content and bounds are set before addToDesktop creates the native peer.
    explicit EditorLikeWindow(juce::Component& content)
        : juce::DocumentWindow("Presentation test", juce::Colours::black, 0, false)
    {
        setUsingNativeTitleBar(false);
        setTitleBarHeight(0);
        setResizable(true, false);
        // The window sizes the content, not the reverse, and the content stays the caller's. It
        // must therefore outlive the window, as the fixture's member does for a window local to a
        // test.
        setContentNonOwned(&content, false);
        // This is the starting frame that the tests measure from: position 60, 60 and size 1440 by
        // 900.
        setBounds(60, 60, 1440, 900);
        addToDesktop(0);
        setVisible(true);
    }
};

// Gives the window a field that can take keyboard focus, so key routing can be tested against real
// text input.
struct Content : juce::Component {
    juce::TextEditor text;
    Content() { addAndMakeVisible(text); }
    void resized() override { text.setBounds(10, 10, 200, 24); }
};

// The order of the members matters, because they are initialised from top to bottom: makeSession
// reads home, queue and fake, so session has to come after them. The session environment also
// holds a plain pointer to queue, which being declared earlier is destroyed later than the
// fixture's reference to the session.
struct PresentationWindow : ::testing::Test {
    testsupport::ScratchFolder home{"presentation"};
    JuceMainQueue queue;
    UserDefaults defaults{home.path() / "defaults.json"};
    std::shared_ptr<FakePCM91Transport> fake = FakePCM91Transport::create(queue, true);
    std::shared_ptr<EditorSession> session = makeSession();
    std::shared_ptr<CantorelPresentationModel> model = std::make_shared<CantorelPresentationModel>(defaults, queue);
    Content content;
    // Stands in for the chrome setting of an editor; the bridge reads and writes it through the
    // two callbacks it is given.
    bool chromeVisible = true;

    std::shared_ptr<EditorSession> makeSession()
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.paths = AppPaths::underRoot(home.path());
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        return EditorSession::create(env, fake);
    }

    PresentationWindow()
    {
        // Both objects are shared beyond one fixture, so anything an earlier test installed in
        // them is cleared before this one starts.
        CantorelKeyHooks::shared() = {};
        PCM91DisplayFieldNavigator::shared() = {};
    }
};

TEST_F(PresentationWindow, TheBridgeFollowsTheWindowAndKeepsItsFrameWhenTheChromeGoes)
{
    PCM91WindowPresentationBridge bridge(
        model, {[this] { return chromeVisible; }, [this](bool visible) { chromeVisible = visible; }});
    content.addAndMakeVisible(bridge);
    EditorLikeWindow window(content);
    // The bridge joined the content before any window existed, so it has to notice the window when
    // the content is placed in it later.
    ASSERT_TRUE(bridge.attachedWindow());
    EXPECT_EQ(model->frameSize.get(), (CantorelSize{1440, 900}));

    // A resize by the window system reaches the model at once.
    window.setSize(1100, 900);
    // No message loop has run since setSize, so the model must have been updated within that call.
    // At a width of 1100 the tier is reduced, but the chrome is still shown.
    EXPECT_EQ(model->zoomTier.get(), CantorelZoomTier::reduced);
    EXPECT_TRUE(chromeVisible);

    // Zooming to compact sets the frame on a later turn; the chrome follows on the next.
    model->zoom(CantorelZoomPoint::compact);
    ASSERT_TRUE(runMessageLoopUntil([&] { return !chromeVisible; }, 5.0));
    // The result of this wait is ignored on purpose: after a timeout the comparison below prints
    // the actual bounds.
    runMessageLoopUntil([&] { return window.getBounds() == juce::Rectangle<int>(60, 60, 980, 680); }, 5.0);
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(60, 60, 980, 680));
    EXPECT_EQ(model->zoomTier.get(), CantorelZoomTier::compact);
    EXPECT_FALSE(bridge.showsTopChrome());

    // Full brings back 1440 by 900, not the width of 1100 that was set just before compact.
    model->zoom(CantorelZoomPoint::full);
    ASSERT_TRUE(runMessageLoopUntil([&] { return chromeVisible; }, 5.0));
    runMessageLoopUntil([&] { return window.getBounds() == juce::Rectangle<int>(60, 60, 1440, 900); }, 5.0);
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(60, 60, 1440, 900));
}

TEST_F(PresentationWindow, KeysReachTheRouterBeforeTheFocusedField)
{
    auto view = std::make_shared<EditorSessionViewAdapter>(session);
    CantorelKeyboardRouter router(view, queue);
    PCM91SnapshotKeyEntryHUD hud(router);
    content.addAndMakeVisible(hud);
    EditorLikeWindow window(content);
    hud.setBounds(content.getLocalBounds());
    CantorelKeyboardMonitor monitor(router, content);
    monitor.start();
    // The second start must not register the monitor twice; the count of one posted command after
    // Ctrl+R checks that.
    monitor.start();

    std::vector<CantorelCommand> posted;
    // The command centre is shared, so only commands addressed to this session's key are
    // collected.
    auto subscription = CantorelCommandCenter::shared().observe(
        [&](SessionCommandKey to, const CantorelCommand& command) {
            if (to == session->commandKey())
                posted.push_back(command);
        });

    content.text.grabKeyboardFocus();
    // Focus can depend on an answer from the window system, so the test waits for it before
    // sending keys.
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.text.hasKeyboardFocus(false); }, 5.0));
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);

    // Typing goes to the field; the editor's shortcut goes to the editor, not into the text.
    peer->handleKeyPress(juce::KeyPress('a', juce::ModifierKeys(), 'a'));
    // The true result means the key was consumed. The text staying "a" shows that the field did
    // not take it as input.
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress('r', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(content.text.getText(), "a");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], *CantorelCommand::plain(CantorelCommand::Kind::randomFX));

    // Ctrl+Z undoes the typing first, then the editor.
    runMessageLoopFor(0.1);
    // The field uses up this undo: its text becomes empty and no further command is posted.
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(content.text.getText(), "");
    EXPECT_EQ(posted.size(), 1u);

    // Ctrl+Alt and a digit address a snapshot and show it.
    const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress('5', ctrlAlt, 0)));
    ASSERT_EQ(posted.size(), 2u);
    // Snapshots count from zero in the command and from one on screen, so digit 5 posts index 4
    // and displays "Recall Snapshot 5".
    EXPECT_EQ(posted[1], CantorelCommand::recallSnapshot(4));
    EXPECT_EQ(hud.text(), "Recall Snapshot 5");
    EXPECT_FALSE(hud.capsuleBounds().isEmpty());
    // The capsule is given in the display's own coordinates, so it is moved by the display's
    // position before being compared with bounds in the parent.
    EXPECT_TRUE(hud.getBounds().contains(hud.capsuleBounds().toNearestInt().translated(hud.getX(), hud.getY())));

    // Stopped, the router sees nothing.
    monitor.stop();
    EXPECT_FALSE(peer->handleKeyPress(juce::KeyPress('r', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(PresentationWindow, TheQuickLibraryIsVisibleOnlyWhileItsWindowIsAndOnlyToThatWindow)
{
    // Two editor windows; the Quick Library is an overlay inside the first one's content.
    juce::Component window, content, overlay, otherWindow;
    for (auto* w : {&window, &otherWindow})
        w->setBounds(100, 100, 300, 200);
    window.addAndMakeVisible(content);
    EXPECT_FALSE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(content));
    {
        PCM91QuickLibraryPresenceProbe probe;
        overlay.addAndMakeVisible(probe);
        content.addAndMakeVisible(overlay);
        EXPECT_FALSE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(content)); // not in a window yet
        // Both windows go on the desktop, so the false answer for otherWindow below depends on
        // which window holds the overlay and not on it being hidden.
        for (auto* w : {&window, &otherWindow}) {
            w->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            w->setVisible(true);
        }
        EXPECT_TRUE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(content));
        EXPECT_FALSE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(otherWindow)) << "another editor's";
        window.setVisible(false); // ordered out, never reported closed
        EXPECT_FALSE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(content));
        window.setVisible(true);
        EXPECT_TRUE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(content));
    }
    // The probe ended with the inner scope while overlay is still in the visible window, so the
    // answer follows the probe's lifetime and not the overlay's.
    EXPECT_FALSE(PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(content)); // its view released
}

TEST_F(PresentationWindow, TheZoomCornerDragsTheWindowAndOffersFullAndCompact)
{
    PCM91WindowPresentationBridge bridge(model);
    PCM91ZoomCornerControl corner(model);
    content.addAndMakeVisible(bridge);
    content.addAndMakeVisible(corner);
    EditorLikeWindow window(content);
    // Content has its size only once the window exists, so the corner is placed after that, at the
    // bottom right.
    corner.setTopLeftPosition(content.getWidth() - corner.getWidth(), content.getHeight() - corner.getHeight());
    EXPECT_EQ(corner.getTooltip(), "Drag to resize continuously; click for Full or Compact.");

    // The menu is inspected without being opened. Section headers are skipped, leaving the choices
    // with their ticks; at 1440 by 900 the tick is on Full.
    const auto menu = corner.zoomMenu();
    std::vector<std::pair<juce::String, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSectionHeader)
            items.emplace_back(it.getItem().text, it.getItem().isTicked);
    EXPECT_EQ(items, (std::vector<std::pair<juce::String, bool>>{{"Full", true}, {"Compact", false}}));

    // A drag of 200 points left and 100 up from the full size.
    const auto start = corner.localPointToGlobal(juce::Point<float>(15, 15));
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // Takes screen points and converts them to the corner's coordinates on each call. The press
    // position always comes from start, so the drag distance stays right even if the corner has
    // moved.
    const auto event = [&](juce::Point<float> at) {
        return juce::MouseEvent(mouse, corner.getLocalPoint(nullptr, at), juce::ModifierKeys::leftButtonModifier,
                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &corner, &corner, juce::Time::getCurrentTime(),
                                corner.getLocalPoint(nullptr, start), juce::Time::getCurrentTime(), 1, true);
    };
    corner.mouseDown(event(start));
    corner.mouseDrag(event(start.translated(-200, -100)));
    // 1440 less 200 gives 1240, and 900 less 100 gives 800. The top left corner must stay at 60,
    // 60.
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.getWidth() == 1240; }, 5.0));
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(60, 60, 1240, 800));
}

} // namespace
} // namespace ostrel
