#pragma once

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/EffectEditorState.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/ContentUnavailableView.h"
#include "ui/controls/LayoutRegion.h"
#include "ui/controls/LeadingSymbolButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class CantorelPresentationModel;
class ComparisonSnapshotsView;
class ContentHost;
class ContentViewState;
class CreativeRandomControls;
class EditorSessionView;
class MainQueue;
class Ostrel91AutomationMarker;
class PCM91EffectInfoPopover;
class PCM91HeaderView;
class PCM91MetadataStatusStrip;
class PCM91ReadProgressBar;
class PCM91ReadStateDot;
class ProPagesView;
class SimpleSoftRowView;
class SoftRowControlCard;
class TempoPlainScalarObserver;
class UserDefaults;

// The Edit page: Go (ADJUST, the Soft Row, the snapshots) or, in the window's Expert view mode,
// Pro (the parameter pages), under the preset header and its action row, or under one summary row
// in the compact window. It serves the window's Effect Info and Quick Library requests and takes
// Esc for its popovers. Both pages, once built, stay built and keep their scroll positions.
// Main thread only.
class EffectEditorView final : public juce::Component {
public:
    struct Services {
        std::shared_ptr<EditorSessionView> session;
        std::shared_ptr<CantorelPresentationModel> presentation;
        std::shared_ptr<UserDefaults> defaults;
        MainQueue* mainQueue = nullptr;
        ContentViewState* window = nullptr; // holds the pending view request
        // The window's, which its file commands reset; none: one of the page's own.
        std::shared_ptr<TempoPlainScalarMemory> tempoMemory;
        // The window's sheets, Quick Library, documents and popover layer; none outside a window.
        ContentHost* host = nullptr;
    };

    explicit EffectEditorView(Services services);
    ~EffectEditorView() override;

    EffectEditorState& state() { return *state_; }
    void refresh();
    bool handleEscape();

    // What a test or the accessibility layer reads.
    bool isCompactChromeShown() const;
    PCM91HeaderView& header() { return *header_; }
    std::string compactTitle() const;
    std::string compactTooltip() const;
    CreativeRandomControls& creativeControls() { return *creative_; }
    PCM91MetadataStatusStrip& statusStrip() { return *strip_; }
    LeadingSymbolButton& quickLibraryButton() { return quickLibrary_; }
    // The compact row's Native Presets menu and what it offers now.
    juce::Button& nativePresetsButton() { return nativePresets_; }
    PCM91NativePresetMenuItems nativePresetMenuItems();
    juce::Button& modeButton(CantorelDetailMode mode);
    juce::Button& pageButton(int page) { return *pageButtons_[size_t(page)]; }
    juce::Button& refreshLabelsButton() { return refreshLabels_; }
    PCM91EffectInfoPopover* effectInfo() { return effectInfo_.get(); }
    SimpleSoftRowView& goPage() { return *go_; }
    juce::Viewport& goViewport() { return goViewport_; }
    ProPagesView* proPages() { return pro_.get(); }
    // The ADJUST card of the "Effect" page and the line under it; none before Pro is first shown.
    SoftRowControlCard* proAdjustCard();
    std::string proAdjustSummary() const;
    bool isPlaceholderShown() const { return noEffect_.isVisible(); }
    NoEffectView& noEffectView() { return noEffect_; }
    // The compact title's modification mark, drawn in its state's own colour; hidden when unmodified.
    juce::Label& compactMark() { return compactMark_; }

    // Closes the Quick Library, then runs `then` once the popover has gone: a store sheet opened
    // by it would otherwise appear under the closing popover.
    void closeQuickLibrary(std::function<void()> then);
    static constexpr double quickLibraryCloseDelay = 0.2;

    void resized() override;
    void paint(juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    class ProAdjustBlock;
    class OutsideClickCloser;
    void handleViewRequest();
    void appeared();
    void materializePro();
    void showEffectInfo(bool show);
    void settleQuickLibrary();
    void showQuickLibrary(bool show);
    juce::Rectangle<int> effectInfoAnchor();
    void layoutGo();
    // The widths the full row's parts need: the Pro pages' buttons (at their narrowest or at ease),
    // the switches at its end, the actions with a readable status before them.
    int pagesWidth(bool narrowest);
    int switchesWidth();
    int actionsWidth();
    void resetTempoMemory();
    bool carriesAutomationMarkers() const;

    Services services_;
    std::unique_ptr<EffectEditorState> state_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    bool quickLibraryOpenedHere_ = false;

    LayoutRegion actionsRegion_{"chrome.actions"}; // the row under the header
    NoEffectView noEffect_;
    std::unique_ptr<PCM91ReadStateDot> placeholderDot_;
    std::unique_ptr<PCM91ReadProgressBar> placeholderProgress_;
    std::unique_ptr<PCM91HeaderView> header_;
    std::unique_ptr<PCM91ReadStateDot> dot_;
    std::unique_ptr<PCM91MetadataStatusStrip> strip_;
    std::unique_ptr<CreativeRandomControls> creative_;
    LeadingSymbolButton quickLibrary_{"Quick Library", PCM91Theme::LeadingSymbol::none};
    juce::TextButton nativePresets_;
    juce::TextButton goButton_{"Go"};
    juce::TextButton proButton_{"Pro"};
    std::vector<std::unique_ptr<juce::TextButton>> pageButtons_;
    juce::TextButton refreshLabels_;
    juce::Label compactTitle_;
    juce::Label compactMark_;
    juce::Label compactDescription_;
    std::string compactTooltip_;

    juce::Viewport goViewport_;
    std::unique_ptr<SimpleSoftRowView> go_;
    std::unique_ptr<TempoPlainScalarObserver> goTempoObserver_;
    std::unique_ptr<ProPagesView> pro_;
    std::unique_ptr<Ostrel91AutomationMarker> proAdjustMarker_;
    std::unique_ptr<ProAdjustBlock> proAdjust_;
    std::unique_ptr<ComparisonSnapshotsView> proSnapshots_;
    std::unique_ptr<PCM91EffectInfoPopover> effectInfo_;
    std::unique_ptr<OutsideClickCloser> effectInfoCloser_;
    juce::Component::SafePointer<juce::Component> effectInfoParent_;

    bool wasProModeActive_ = false;
    int shownPage_ = -1;
    bool appeared_ = false;
    CoalescedRefresh refresh_;
    std::vector<Subscription> subscriptions_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
