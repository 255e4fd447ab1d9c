#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The guide text of one preset as a small read-only panel: its name with the slot beside it, the
// algorithm line where there is one, the description (selectable, wrapped to the panel's width),
// a divider, what the ADJUST knob does, and a footer with "Done". Effect Info and the library's
// About popover both lay themselves out this way. Main thread only.
class PresetGuidePanel : public juce::Component {
public:
    struct Content {
        std::string name;
        std::optional<std::string> location;
        std::optional<std::string> algorithm;
        std::string description;
        std::string adjust;
        std::string footer;
        int rowSpacing = 12;
        friend bool operator==(const Content&, const Content&) = default;
    };

    static constexpr int width = 430;
    static constexpr const char* adjustLabel = "ADJUST knob";

    explicit PresetGuidePanel(std::function<void()> done);

    const Content& content() const { return content_; }
    std::string descriptionText() const { return description_.getText().toStdString(); }
    std::string adjustText() const { return content_.adjust; }
    juce::Button& doneButton() { return done_; }

    int preferredHeight() const;
    void paint(juce::Graphics&) override;
    void resized() override;

protected:
    void setContent(Content content);

private:
    int descriptionHeight() const;

    Content content_;
    juce::TextEditor description_;
    juce::TextButton done_{"Done"};
};

} // namespace ostrel
