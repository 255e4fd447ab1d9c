#pragma once

#include "editor/documents/RegisterSlotSelection.h"
#include "editor/presentation/QuickLibraryModel.h"
#include "platform/UUID.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/LeadingSymbolButton.h"
#include "ui/library/LibraryViewCommon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
class IRPreviewControls;
class IRPreviewPlayer;
class EffectAboutPopover;
class MainQueue;
class PCM91QuickLibraryPresenceProbe;
class QuickLibrarySearchField;
class UserDefaults;

// The library as a keyboard-driven panel over the edit page: type to narrow, Up and Down move the
// highlight, Return loads it, Esc closes (the info first when it is open). It stays inside the
// window and is not modal, so the arrow keys keep working. Main thread only.
class QuickLibraryPopover final : public juce::Component {
public:
    static constexpr const char* scopeKey = "pcm91QuickLibraryScope";

    struct Callbacks {
        std::function<void(uint8_t bank, uint8_t program)> storeHere;
        std::function<void(const PCMLibraryPreset&)> copyToRegister;
        std::function<void(uint8_t bank, std::vector<uint8_t> programs)> storeRangeHere; // none: no range store
        std::function<void()> onLoaded;
        std::function<void()> dismiss;
        std::function<void(const std::filesystem::path&)> reveal;
    };

    QuickLibraryPopover(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults,
                        MainQueue& queue, bool showsReadStatus, Callbacks callbacks, std::string initialSearch = {});
    ~QuickLibraryPopover() override;

    QuickLibraryModel model() const;
    const std::optional<std::string>& highlightedID() const { return highlightedID_; }
    const std::optional<PCMLibraryPreset>& aboutPreset() const { return aboutPreset_; }
    // The About popover of a row while it is open.
    EffectAboutPopover* aboutPopover() { return aboutPreset_ ? about_.get() : nullptr; }
    QuickLibrarySearchField& searchField() { return *searchField_; }
    LeadingSymbolButton& searchHistoryButton() { return history_; }
    std::string countText() const;
    std::string readStatusText() const;
    juce::ToggleButton& rangeToggle() { return rangeToggle_; }

    bool handle(QuickLibraryKeyCommand command);
    void load(const QuickLibraryModel::Entry& entry);
    void select(const QuickLibraryModel::Entry& entry);
    void setScope(LibraryScope scope);
    void focusSearch();
    void cycleScope();
    bool dismissAbout();
    bool showHighlightedInfo();
    void slotClicked(const PCMLibraryPreset& preset, bool shift, bool ctrl);
    // The row menus as they would open now; item ids are their positions from 1.
    juce::PopupMenu presetRowMenu(const PCMLibraryPreset& preset);
    void choosePresetRowMenuItem(const PCMLibraryPreset& preset, int itemID);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    static constexpr int width = 610;
    static constexpr int height = 520;

private:
    class Row;
    struct Item;

    LibraryViewCommon::Actions actions();
    void refresh();
    void setHighlight(std::optional<std::string> id);
    void setAbout(std::optional<PCMLibraryPreset> preset);
    bool storeRangeAvailable() const;
    bool isSelectedForRangeStore(const PCMLibraryPreset& preset) const;
    bool isInStoreRange(const PCMLibraryPreset& preset) const;
    void showNativeMenu(const NativePresetLibraryItem& item);
    void showHistoryMenu();
    void appeared();
    void disappeared();

    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<UserDefaults> defaults_;
    MainQueue& queue_;
    bool showsReadStatus_;
    Callbacks callbacks_;
    std::string initialSearch_;
    std::shared_ptr<IRPreviewPlayer> preview_;
    LibraryViewCommon common_{session_, defaults_, preview_};

    std::string search_;
    std::optional<std::string> highlightedID_;
    std::optional<PCMLibraryPreset> aboutPreset_;
    int searchFocusToken_ = 0;
    bool rangeMode_ = false;
    std::optional<RegisterSlotSelection> storeSelection_;
    std::string lastScope_;
    bool appeared_ = false;
    const UUID escapeID_ = UUID::random();

    std::unique_ptr<PCM91QuickLibraryPresenceProbe> probe_;
    juce::Label title_;
    std::unique_ptr<IRPreviewControls> previewControls_;
    juce::Label count_;
    std::vector<std::unique_ptr<juce::TextButton>> scopeButtons_;
    std::unique_ptr<QuickLibrarySearchField> searchField_;
    juce::TextButton clear_;
    LeadingSymbolButton history_{{}, PCM91Theme::LeadingSymbol::clockWithArrow};
    juce::ToggleButton rangeToggle_{"Range"};
    juce::Label rangeText_;
    juce::TextButton rangeStore_;
    std::vector<Item> items_;
    // The list as the last refresh built it, for the rows to draw from: building it filters every
    // preset, too much to do for each row on each paint.
    std::optional<QuickLibraryModel> shown_;
    std::unique_ptr<juce::ListBoxModel> listModel_;
    std::unique_ptr<juce::ListBox> list_;
    juce::Label readStatus_;
    std::unique_ptr<EffectAboutPopover> about_;
    CoalescedRefresh refresh_;
    std::vector<Subscription> subscriptions_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
