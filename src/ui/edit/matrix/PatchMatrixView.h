#pragma once

#include "ui/CoalescedRefresh.h"
#include "ui/controls/ContentUnavailableView.h"
#include "ui/edit/PageTitleBand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace ostrel {

class EditorSessionView;
class MainQueue;
class PatchCard;
class UserDefaults;

// The Patch Matrix: the effect's Dynamic MIDI patches as cards, the connected ones first and, with
// "Show unused" on, the others after them. The page edits nothing itself; the cards do. A card
// keeps its view state while its patch stays in its group. Main thread only.
class PatchMatrixView final : public juce::Component {
public:
    PatchMatrixView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue);
    ~PatchMatrixView() override;

    void refresh();

    // What a test reads and drives.
    juce::ToggleButton& showUnusedToggle() { return band_.toggle(); }
    std::vector<PatchCard*> cards() const;
    PatchCard* card(int index) const;
    // The patch is listed with the connected ones.
    bool listsAsConnected(int index) const;
    bool showsNoEffect() const { return noEffect_.isVisible(); }
    bool showsEmptyState() const { return empty_.isVisible(); }
    std::string subtitleText() const { return band_.subtitle(); }
    juce::Viewport& scroller() { return viewport_; }

    void resized() override;

    static constexpr const char* emptyTitle = "No connected patches";
    static constexpr const char* emptyDescription =
        "This preset has no active Dynamic MIDI routes. Turn on Show unused to create or inspect one.";

private:
    void layOutCards();
    // Stacks the cards at the column's `width`, placing them when `place`; returns the column's height.
    int stackCards(int width, bool place);

    EditorSessionView& session_;
    UserDefaults& defaults_;
    CoalescedRefresh refresh_;

    NoEffectView noEffect_;
    PageTitleBand band_{"Patch Matrix", "Show unused"};
    juce::Viewport viewport_;
    juce::Component column_;
    ContentUnavailableView empty_{emptyTitle, emptyDescription};
    // Cards by group (connected or unused) and patch index: a card moving between groups is new.
    std::map<std::pair<bool, int>, std::unique_ptr<PatchCard>> cards_;
    std::vector<std::pair<bool, int>> order_;
};

} // namespace ostrel
