// GoogleTest before the X headers, whose macros (None, Bool) its names would meet.
#include <gtest/gtest.h>

// The toolkit's X11 classes are declared only with the X headers: this test reads the window's own
// connection to count what it asks the server.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "X11Display.h"

#include "ui/window/MainWindow.h"

#include <memory>
#include <optional>

namespace ostrel::test {
namespace {

unsigned long nextRequest()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return XNextRequest(juce::XWindowSystem::getInstance()->getDisplay());
}

// Every event the server has sent the window's connection so far has been read.
void syncWithServer()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync(juce::XWindowSystem::getInstance()->getDisplay(), False);
}

// The window's WM_STATE as the toolkit reads it, through its own table of Xlib calls: whether the
// window manager has it iconified, none when the window has no such property.
std::optional<bool> iconicAsTheToolkitReadsIt(unsigned long window)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto state = XInternAtom(display, "WM_STATE", False);
    juce::XWindowSystemUtilities::GetXProperty property(display, window, state, 0, 64, false, state);
    if (!property.success || property.actualType != state || property.numItems == 0)
        return std::nullopt;
    return *reinterpret_cast<const long*>(property.data) == IconicState;
}

// Views that move in a shown window ask whether it is minimised: the server is asked nothing for
// it, here where no window manager had made WM_STATE when the toolkit started.
TEST(WindowState, ViewsMovingInAShownWindowAskTheServerNothing)
{
    auto content = std::make_unique<juce::Component>();
    juce::Component view;
    content->addAndMakeVisible(view);
    MainWindow window(std::move(content), [] {});
    window.setSize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    window.setVisible(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.isShowing(); }, 10.0));
    syncWithServer();
    EXPECT_TRUE(view.isShowing());

    const auto before = nextRequest();
    for (int step = 1; step <= 50; ++step)
        view.setBounds(step, step, 100 + step, 40 + step);
    EXPECT_TRUE(view.isShowing());
    EXPECT_EQ(nextRequest(), before) << "requests sent while 50 views moved";
}

// Under a window manager: the window's state is read from the server once, kept, and read again
// as soon as the window manager changes it.
TEST(WindowState, TheKeptStateFollowsEachChangeTheWindowManagerMakes)
{
    X11Display manager;
    ASSERT_TRUE(manager.isOpen());
    MainWindow window(std::make_unique<juce::Component>(), [] {});
    window.setSize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    window.setVisible(true);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto handle = reinterpret_cast<unsigned long>(peer->getNativeHandle());
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.isShowing(); }, 10.0));
    syncWithServer();

    EXPECT_EQ(iconicAsTheToolkitReadsIt(handle), std::nullopt);
    const auto before = nextRequest();
    for (int read = 0; read < 20; ++read)
        EXPECT_EQ(iconicAsTheToolkitReadsIt(handle), std::nullopt);
    EXPECT_EQ(nextRequest(), before) << "requests sent for a state that did not change";

    manager.setWindowManagerState(handle, true);
    EXPECT_TRUE(runMessageLoopUntil([&] { return iconicAsTheToolkitReadsIt(handle) == true; }, 10.0));
    manager.setWindowManagerState(handle, false);
    EXPECT_TRUE(runMessageLoopUntil([&] { return iconicAsTheToolkitReadsIt(handle) == false; }, 10.0));
}

} // namespace
} // namespace ostrel::test
