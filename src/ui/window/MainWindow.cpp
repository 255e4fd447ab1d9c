#include "ui/window/MainWindow.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

MainWindow::MainWindow(std::unique_ptr<juce::Component> content, std::function<void()> onClose)
    : juce::DocumentWindow("Ostrel 91", PCM91Theme::colour(PCM91Palette::backgroundDeep),
                           juce::DocumentWindow::allButtons, false),
      onClose_(std::move(onClose))
{
    // A live resize moves every view of the window, and each move would ask the X server whether
    // the window is minimised.
    x11::keepWindowStatesUntilChanged();
    // The desktop's window manager draws the frame, as for every other program on Linux.
    setUsingNativeTitleBar(true);
    content->setLookAndFeel(&theme_);
    setContentOwned(content.release(), false);
    setResizable(true, false);
    setResizeLimits(minimumWidth, minimumHeight, 16384, 16384);
    // Only now on the desktop: every change of frame above, made there, would have put up a new
    // window of its own and shown it for a moment.
    addToDesktop();
}

MainWindow::~MainWindow()
{
    // The content goes while its theme is still there.
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    if (onClose_)
        onClose_();
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    if (onFrameChanged)
        onFrameChanged();
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (onFrameChanged)
        onFrameChanged();
}

void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (isActiveWindow() && onBecameActive)
        onBecameActive();
}

} // namespace ostrel
