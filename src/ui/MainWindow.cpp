#include "ui/MainWindow.h"

#include <memory>

namespace ostrel {

MainWindow::MainWindow(std::function<void()> onClose)
    : juce::DocumentWindow(
          "Ostrel 91",
          juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
          juce::DocumentWindow::allButtons),
      onClose_(std::move(onClose))
{
    // The desktop's window manager draws the frame, as for every other program on Linux.
    setUsingNativeTitleBar(true);
    auto content = std::make_unique<juce::Component>();
    content->setSize(defaultWidth, defaultHeight);
    setContentOwned(content.release(), true);
    setResizable(true, false);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
}

void MainWindow::closeButtonPressed()
{
    if (onClose_)
        onClose_();
}

} // namespace ostrel
