// The application's window as the X server and a window manager talk to it: events reach the
// program however it read them in, and its title is there for window lists.
#include "EmulatorWindow.h"
#include "X11Display.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

struct WindowEvents : test::EmulatorWindow {
    test::X11Display display;
    bool quitAsked = false;

    void SetUp() override
    {
        ASSERT_TRUE(display.isOpen());
        // A window offers the close protocol only once its atoms exist, as under a window manager.
        display.createWindowManagerAtoms();
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", 3);
        describeEveryParameter(device->currentEditBuffer);
        auto s = services();
        s.quit = [this] { quitAsked = true; };
        shell = std::make_unique<Ostrel91Shell>(std::move(s));
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->window().isShowing() && shell->window().getPeer(); }, 10.0));
    }
    unsigned long windowID() { return (unsigned long)shell->window().getPeer()->getNativeHandle(); }
};

// A close request that arrives while the program waits for an answer of the server (here, where
// the pointer is, as the toolkit's mouse tracking asks many times a second) is read in with that
// answer and leaves nothing on the connection to wake the program: the window still closes.
TEST_F(WindowEvents, ACloseReadInWithAServerAnswerClosesTheWindow)
{
    ASSERT_TRUE(display.offersDeleteWindow(windowID()));
    // The window has settled: the start-up read and the discovery that follows it are done and the
    // wire quiet, so no change of what it shows paints again and wakes the program meanwhile.
    ASSERT_TRUE(runMessageLoopUntil([&] { return session().effect().has_value(); }, 15.0));
    ASSERT_TRUE(awaitMetadataDiscovery());
    ASSERT_FALSE(quitAsked);
    display.sendDeleteWindow(windowID());
    juce::Desktop::getMousePosition();
    EXPECT_TRUE(runMessageLoopUntil([&] { return quitAsked; }, 3.0));
}

TEST_F(WindowEvents, TheWindowGivesItsTitleInUTF8ForWindowLists)
{
    EXPECT_EQ(display.netWMName(windowID()), "Ostrel 91");
    EXPECT_EQ(shell->window().getName(), "Ostrel 91");
}

} // namespace
} // namespace ostrel
