#pragma once

#include "ui/CoalescedRefresh.h"
#include "ui/controls/ContentUnavailableView.h"
#include "ui/edit/PageTitleBand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace ostrel {

class ControlCard;
class EditorSessionView;
class MainQueue;
class PCM91HeaderView;
class UserDefaults;

// The Controls page: the preset header, the title bar with "Show unassigned", and a column of
// control cards: ADJUST first, the assigned Custom Controls, then, while "Show unassigned" is on,
// the others. Apart from the header the page edits nothing itself; the cards do. Main thread only.
class ControlsView final : public juce::Component {
public:
    ControlsView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue);
    ~ControlsView() override;

    // The preset header this page shows above its title bar, kept at its own height.
    void setHeader(std::unique_ptr<juce::Component> header);
    void refresh();

    // What a test reads and drives.
    PCM91HeaderView* presetHeader() { return presetHeader_; }
    juce::ToggleButton& showUnassignedToggle() { return band_.toggle(); }
    std::vector<ControlCard*> cards() const;
    bool showsNoEffect() const { return noEffect_.isVisible(); }

    void resized() override;

    static constexpr const char* title = "Performance Controls";
    static constexpr const char* subtitle = "ADJUST and the four preset-specific macro controls";

private:
    void layOutCards();
    // Stacks the cards at the column's `width`, placing them when `place`; returns the column's height.
    int stackCards(int width, bool place);

    EditorSessionView& session_;
    UserDefaults& defaults_;
    CoalescedRefresh refresh_;

    NoEffectView noEffect_;
    std::unique_ptr<juce::Component> header_;
    PCM91HeaderView* presetHeader_ = nullptr; // the header while it is this page's own
    PageTitleBand band_{title, "Show unassigned"};
    juce::Viewport viewport_;
    juce::Component column_;
    std::map<int, std::unique_ptr<ControlCard>> cards_; // by control index
    std::vector<int> order_;
};

} // namespace ostrel
