#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/controls/PCM91SubParameterStarController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;

// The small "✱" button of a parameter cell that holds more parameters than it shows. A click
// unfolds them in a popover below the star; a second click, Esc, a click elsewhere or leaving the
// page folds them again. The logic lives in PCM91SubParameterStarController.
class PCM91SubParameterStar final : public juce::Component, public juce::TooltipClient, private juce::Timer {
public:
    // Builds the popover's content, the hidden parameters' own controls, each time it unfolds.
    using ContentBuilder = std::function<std::unique_ptr<juce::Component>()>;

    static constexpr int size = 22;    // room for the hover growth and the glow
    static constexpr int hitSize = 16; // the padded symbol, which takes the clicks

    PCM91SubParameterStar(const MainQueue& clock, std::string cellName, std::vector<std::string> others,
                          bool marksChange, ContentBuilder content,
                          PCM91OpenStarRegistry& registry = PCM91OpenStarRegistry::shared());
    ~PCM91SubParameterStar() override;

    // From the page that holds the cell: whether that page is the one shown.
    void setPageIsActive(bool active) { controller_.setPageIsActive(active); }
    void setMarksChange(bool marksChange);
    // Whether the star of these hidden parameters marks a change: one of them differs from the
    // loaded preset.
    static bool othersDiffer(EditorSessionView& session, const std::vector<EditorParameterMetadata>& others);

    PCM91SubParameterStarController& controller() { return controller_; }
    // The open popover, for the tests and the keyboard routing; null while folded.
    juce::CallOutBox* popover() const { return popover_.get(); }

    juce::String getTooltip() override;
    void paint(juce::Graphics&) override;
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void timerCallback() override;
    void unfoldedChanged(bool unfolded);
    void showPopover();
    void closePopover();

    PCM91SubParameterStarController controller_;
    ContentBuilder content_;
    std::unique_ptr<juce::Component> popoverContent_;
    std::unique_ptr<juce::CallOutBox> popover_;
    // Tells a late dismissal of an earlier popover from one of the popover shown now.
    int popoverGeneration_ = 0;
    bool hadParent_ = false;
};

} // namespace ostrel
