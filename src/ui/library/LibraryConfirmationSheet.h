#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// The layout the library's confirmation sheets share: a title with the warning sign, lines of
// text, an optional checkbox, then Cancel and the confirming button. 500 points wide.
class LibraryConfirmationSheet : public juce::Component {
public:
    struct Line {
        std::string text;
        juce::Colour colour;
        float size = 14.0f;
        bool bold = false;
    };
    struct Content {
        std::string title;
        juce::Colour titleColour = juce::Colours::orange;
        std::vector<Line> lines;
        std::optional<std::string> checkbox;
        std::string confirmTitle;
    };

    LibraryConfirmationSheet(Content content, std::function<void(bool checked)> confirm, std::function<void()> cancel);

    juce::TextButton& confirmButton() { return confirm_; }
    juce::TextButton& cancelButton() { return cancel_; }
    juce::ToggleButton& checkbox() { return checkbox_; }
    const Content& content() const { return content_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    Content content_;
    std::vector<std::unique_ptr<juce::Label>> labels_;
    juce::ToggleButton checkbox_;
    juce::TextButton cancel_{"Cancel"};
    juce::TextButton confirm_;
};

} // namespace ostrel
