#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMMatrixLayout.h"
#include "editor/catalog/TempoPlainScalarMemory.h"
#include "ui/CoalescedRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class EditorSessionView;
class MainQueue;
class ParameterSectionsView;
class RawParameterInspectorView;
class TempoPlainScalarObserver;
class UserDefaults;

// The Pro pages of the Edit section: "Effect" (the patchable parameters, in the device's edit
// matrix when it is known), "Tempo & modulation" (the non-patchable ones) and "Raw data" (the
// stored values), in a scroll view. It follows the session and rebuilds a page's matrix only when
// the page's parameters change. Main thread only.
class ProPagesView final : public juce::Component {
public:
    // The user-defaults key of the page shown (0-2).
    static constexpr const char* pageKey = "cantorelPage";
    static constexpr const char* offlineNoteText =
        "Offline, no parameter is described yet: the VOR 91 describes its parameters when it is connected. Go Online "
        "and read it to edit them here.";
    static constexpr const char* tempoCaption = "These parameters support tempo, thresholds and modulation sources. "
                                                "ADJUST and Custom Controls have their own page.";

    // `tempoMemory`: the window's, which its file commands reset; none: one of the page's own.
    ProPagesView(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults, MainQueue& queue,
                 std::shared_ptr<TempoPlainScalarMemory> tempoMemory = {});
    ~ProPagesView() override;

    void showPage(int page);
    // The Edit page shows the page picker in its own chrome.
    void setShowsPagePicker(bool shows);
    // Views the Edit page places on the pages: one above the "Effect" page's matrix, one below
    // every page, each with the height it wants at a width.
    struct Accessory {
        juce::Component* component = nullptr;
        std::function<int(int width)> height;
    };
    void setAccessories(Accessory aboveEffectPage, Accessory belowEveryPage);
    int page() const { return page_; }
    ParameterSectionsView* sections() { return sections_.get(); }
    const TempoPlainScalarMemory& tempoMemory() const { return *tempoMemory_; }
    RawParameterInspectorView* inspector() { return inspector_.get(); }
    juce::Viewport& viewport() { return viewport_; }
    juce::Button& pageButton(int page) { return *pageButtons_[size_t(page)]; }

    void refresh();
    void resized() override;
    void paint(juce::Graphics&) override;
    void visibilityChanged() override;

private:
    class Content;

    std::vector<EditorParameterMetadata> pageParameters() const;
    void layoutContent();
    // Lays the page's parts out one under the other in a content as wide as `contentWidth` (only
    // measures unless `place`) and returns the content's height.
    int stackContent(int contentWidth, bool place);
    void updateNavigatorScope();

    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<UserDefaults> defaults_;
    MainQueue& queue_;
    // The plain values that the tempo switches return to, kept in step with the sound edited.
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_ = std::make_shared<TempoPlainScalarMemory>();
    std::unique_ptr<TempoPlainScalarObserver> tempoObserver_;
    int page_ = 0;

    std::vector<std::unique_ptr<juce::TextButton>> pageButtons_;
    juce::Viewport viewport_;
    std::unique_ptr<Content> content_;
    std::unique_ptr<ParameterSectionsView> sections_;
    std::vector<EditorParameterMetadata> sectionsParameters_;
    std::optional<PCMMatrixLayout> sectionsLayout_;
    std::unique_ptr<RawParameterInspectorView> inspector_;
    juce::Label caption_;
    // Offline nothing describes the parameters: the page says so rather than staying empty.
    juce::Label offlineNote_;
    bool showsPagePicker_ = true;
    Accessory above_;
    Accessory below_;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
