/*
 * Translates between the presentation model's double rectangles and a JUCE window's integer
 * bounds. Each call looks the window up again, so none relies on it still existing. Reading uses
 * screen coordinates while setBounds() is relative to a parent, so the two agree for a window
 * placed directly on the desktop.
 */
#include "ui/window/JucePresentationWindow.h"

#include <cmath>

namespace ostrel {

CantorelRect JucePresentationWindow::frame() const
{
    auto* window = window_.getComponent();
    if (window == nullptr)
        return {};
    const auto bounds = window->getScreenBounds();
    return {double(bounds.getX()), double(bounds.getY()), double(bounds.getWidth()), double(bounds.getHeight())};
}

void JucePresentationWindow::setFrame(const CantorelRect& frame)
{
    if (auto* window = window_.getComponent())
        window->setBounds(int(std::lround(frame.x)), int(std::lround(frame.y)), int(std::lround(frame.width)),
                          int(std::lround(frame.height)));
}

std::optional<CantorelRect> JucePresentationWindow::visibleScreenFrame() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    if (auto* window = window_.getComponent())
        display = displays.getDisplayForRect(window->getScreenBounds());
    // A window that is gone falls back to the primary display; nullopt is left for a desktop with
    // none.
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return std::nullopt;
    const auto area = display->userArea;
    return CantorelRect{double(area.getX()), double(area.getY()), double(area.getWidth()), double(area.getHeight())};
}

bool JucePresentationWindow::isFullScreen() const
{
    // A component that is not a ResizableWindow counts as not full screen.
    auto* window = dynamic_cast<juce::ResizableWindow*>(window_.getComponent());
    return window != nullptr && (window->isFullScreen() || window->isKioskMode());
}

} // namespace ostrel
