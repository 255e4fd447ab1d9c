#pragma once

#include "ui/controls/PCM91Theme.h"
#include "toolkit/X11Events.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

// The application's one window, "Ostrel 91", framed by the desktop's window manager. Its content
// area is the editor's frame: never smaller than the compact layout. Closing it (its close
// button, or the window manager's close) calls onClose; the application quits from there. The
// window's theme draws its content.
class MainWindow final : public juce::DocumentWindow {
public:
    static constexpr int minimumWidth = 980;
    static constexpr int minimumHeight = 680;

    MainWindow(std::unique_ptr<juce::Component> content, std::function<void()> onClose);
    ~MainWindow() override;

    // After every move and resize the window system reports.
    std::function<void()> onFrameChanged;
    // The window became the active one again.
    std::function<void()> onBecameActive;

    void closeButtonPressed() override;
    void moved() override;
    void resized() override;
    void activeWindowStatusChanged() override;

private:
    // Outlives the content: the window lets the content go before its own members go.
    PCM91Theme theme_;
    std::function<void()> onClose_;
    x11::Utf8WindowName utf8Name_{*this};

    JUCE_DECLARE_NON_COPYABLE(MainWindow)
};

} // namespace ostrel
