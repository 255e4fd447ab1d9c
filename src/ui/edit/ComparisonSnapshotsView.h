#pragma once

#include "editor/presentation/ComparisonSnapshotCardModel.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/ControlGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class ContentHost;
class EditorSessionView;
class MainQueue;
class Ostrel91AutomationMarker;
class UserDefaults;

// The Quick Snapshots strip: 24 positions that capture the edited sound when empty and recall it
// when filled (with the Snapshot Fade), a context menu per position for Recall, Overwrite, Rename
// and Clear, the fade menu, the set name and the set files (through the window's Open and Save
// Snapshot Set commands). The snapshots are the session's; the strip shows them and forwards each
// action. The owner calls refresh() when the session changed.
// Main thread only.
class ComparisonSnapshotsView final : public juce::Component {
public:
    // `host`: the window, for the rename sheet; none outside a window.
    ComparisonSnapshotsView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue,
                            ContentHost* host = nullptr);
    ~ComparisonSnapshotsView() override;

    void refresh();
    // In a plug-in the position grid tells the host that it stands for the snapshot parameter.
    void setCarriesAutomationMarker(bool carries);

    // The card of a position, and the actions its clicks and menu run.
    juce::Button& card(int position);
    // Where a card draws its state symbol, in the card's coordinates.
    juce::Rectangle<float> cardSymbolBounds(int position) const;
    ComparisonSnapshotCardModel cardModel(int position) const;
    void click(int position);
    juce::PopupMenu contextMenu(int position);
    juce::Button& fadeButton() { return fade_; }
    juce::PopupMenu fadeMenu();
    juce::TextEditor& setNameField() { return setName_; }
    juce::Button& saveSetButton() { return saveSet_; }
    void rename(int position);

    int getHeightForWidth(int width) const;
    void resized() override;

private:
    class Card;
    SnapshotFadeDuration fadeChoice() const;
    bool headerFits(int width) const;
    bool footerFits(int width) const;

    EditorSessionView& session_;
    UserDefaults& defaults_;
    ContentHost* host_ = nullptr;
    juce::Label title_;
    juce::Label subtitle_;
    // Fade, the set's name, Open Set and Save Set, in the header's trailing corner.
    ControlGroup headerControls_;
    juce::TextButton fade_;
    juce::TextEditor setName_;
    juce::TextButton openSet_{juce::String::fromUTF8("Open Set…")};
    juce::TextButton saveSet_{juce::String::fromUTF8("Save Set…")};
    std::vector<std::unique_ptr<Card>> cards_;
    juce::Component gridArea_; // behind the cards, for the plug-in's marker
    std::unique_ptr<Ostrel91AutomationMarker> marker_;
    juce::Label currentLegend_;
    juce::Label differentLegend_;
    juce::Label hint_;
    // The fade is a setting other views change too: the label and tooltips follow it.
    Subscription fadeChanged_;
    std::unique_ptr<CoalescedRefresh> refresh_;
};

} // namespace ostrel
