#pragma once

#include "editor/presentation/CantorelKeyboardRouter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

namespace ostrel {

// The small display laid over the window's content that shows a snapshot number being typed
// and what was done with it: the text in the LCD cyan on a translucent capsule, near the bottom
// centre. It takes no mouse events and stays out of accessibility.
class PCM91SnapshotKeyEntryHUD final : public juce::Component {
public:
    explicit PCM91SnapshotKeyEntryHUD(CantorelKeyboardRouter& router);

    const std::optional<std::string>& text() const { return text_; }
    // Where the capsule is drawn within the bounds; empty without a text.
    juce::Rectangle<float> capsuleBounds() const;

    void paint(juce::Graphics& g) override;

private:
    juce::Font font() const;

    std::optional<std::string> text_;
    Subscription subscription_;
};

} // namespace ostrel
