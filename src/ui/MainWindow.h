#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// The application's one window, "Ostrel 91". Closing it (its close button, or the window
// manager's close) calls onClose; the application quits from there.
class MainWindow final : public juce::DocumentWindow {
public:
    static constexpr int defaultWidth = 980;
    static constexpr int defaultHeight = 680;

    explicit MainWindow(std::function<void()> onClose);

    void closeButtonPressed() override;

private:
    std::function<void()> onClose_;

    JUCE_DECLARE_NON_COPYABLE(MainWindow)
};

} // namespace ostrel
