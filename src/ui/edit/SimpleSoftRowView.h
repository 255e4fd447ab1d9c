#pragma once

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/SimpleSoftRowModel.h"
#include "platform/UUID.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/LayoutRegion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

class ComparisonSnapshotsView;
class ContentHost;
class EditorSessionView;
class MainQueue;
class NamedParameterCard;
class Ostrel91AutomationMarker;
class PCM91SubParameterStar;
class PCM91SymbolMark;
class SoftRowControlCard;
class UserDefaults;

// The Go page: ADJUST, then the preset's Soft Row entries as cards in the device's order, then
// the Quick Snapshots. It follows the session and rebuilds a card only when what its slot stands
// for changed; the cards send the edits themselves. Main thread only.
class SimpleSoftRowView final : public juce::Component {
public:
    struct Options {
        bool showsPresentationDetails = false;
        bool preservesCompactHeaderFootprint = false;
        // In a plug-in ADJUST, each Soft Row card and the snapshots tell the host which of its
        // parameters they stand for.
        bool carriesAutomationMarkers = false;
        friend bool operator==(const Options&, const Options&) = default;
    };

    // `host`: the window, for the snapshots' rename sheet; none outside a window.
    SimpleSoftRowView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue,
                      std::shared_ptr<TempoPlainScalarMemory> tempoMemory, std::function<void()> openExpert,
                      ContentHost* host = nullptr);
    ~SimpleSoftRowView() override;

    void setOptions(const Options& options);
    void refresh();

    // What a test or the accessibility layer reads.
    std::string countsText() const { return counts_.getText().toStdString(); }
    std::string sourceText() const { return source_.isVisible() ? source_.getText().toStdString() : std::string(); }
    std::string catalogueText() const
    {
        return catalogue_.isVisible() ? catalogue_.getText().toStdString() : std::string();
    }
    SoftRowControlCard* adjustCard() { return adjust_.get(); }
    const std::vector<SoftRowSlot>& slots() const { return slots_; }
    // The entry card of a slot, by its place in the list.
    juce::Component* entryCard(size_t index);
    // Where an entry's card is drawn, in the page: a control's or parameter's card under its
    // caption, the framed box of an entry that only explains itself.
    juce::Rectangle<int> entryCardFrame(size_t index);
    SoftRowControlCard* controlCard(size_t index);
    NamedParameterCard* parameterCard(size_t index);
    juce::Button* openProButton(size_t index);
    // The ✱ of a grouped entry's further parameters, and the warning or seal of an entry that only
    // explains itself; none where the card has none.
    PCM91SubParameterStar* subParameterStar(size_t index);
    PCM91SymbolMark* entryMark(size_t index);
    ComparisonSnapshotsView& snapshots() { return *snapshots_; }

    int getHeightForWidth(int width) const;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class EntryCard;
    void rebuildCards();
    void registerNavigation();
    int layout(int width, bool place);

    EditorSessionView& session_;
    UserDefaults& defaults_;
    MainQueue& queue_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    std::function<void()> openExpert_;
    Options options_;
    const UUID tabNavigationOwner_ = UUID::random();

    // The parts that layout measurements look up by component ID.
    LayoutRegion adjustRegion_{"simple.adjust"};
    LayoutRegion softRowTitleRegion_{"simple.soft-row-title"};
    LayoutRegion gridRegion_{"simple.soft-row-grid"};
    juce::Label adjustTitle_;
    juce::Label adjustCaption_;
    std::unique_ptr<SoftRowControlCard> adjust_;
    std::unique_ptr<Ostrel91AutomationMarker> adjustMarker_;
    juce::Label title_;
    juce::Label subtitle_;
    juce::Label counts_;
    juce::Label source_;
    juce::Label catalogue_;
    std::vector<SoftRowSlot> slots_;
    std::vector<SimpleSoftRowModel::Card> shownCards_;
    std::vector<std::unique_ptr<EntryCard>> cards_;
    std::unique_ptr<ComparisonSnapshotsView> snapshots_;
    std::vector<int> dividers_;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
