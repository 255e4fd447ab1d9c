#pragma once

#include "ui/controls/WrappedLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// An alert over the dimmed window: a title, a message and its buttons, the first one the
// default (Return). Main thread only.
class AlertOverlay final : public juce::Component {
public:
    struct Choice {
        std::string title;
        std::function<void()> action;
        bool isCancel = false; // Esc
    };

    AlertOverlay(const std::string& title, std::vector<Choice> choices);

    // The panel's height follows the message: a new text lays the alert out again.
    void setMessage(const std::string& message);
    // A picture above the title: the application's icon in About.
    void setIcon(std::unique_ptr<juce::Drawable> icon);
    bool hasIcon() const { return icon_ != nullptr; }
    juce::Rectangle<int> iconBounds() const;
    void setTitle(const std::string& title);
    std::string title() const { return title_.getText().toStdString(); }
    std::string message() const { return message_.getText().toStdString(); }
    juce::Button* button(const std::string& title);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The alert is modal to its window: clicks beside it do nothing.
    void mouseDown(const juce::MouseEvent&) override {}

private:
    juce::Rectangle<int> panel() const;

    static constexpr int iconSide = 64;
    static constexpr int iconGap = 8;
    juce::Label title_;
    WordWrappingLabel message_;
    std::vector<std::unique_ptr<juce::TextButton>> buttons_;
    std::unique_ptr<juce::Drawable> icon_;
};

} // namespace ostrel
