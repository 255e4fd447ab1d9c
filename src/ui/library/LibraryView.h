#pragma once

#include "editor/documents/RegisterSlotSelection.h"
#include "editor/presentation/LibraryPageModel.h"
#include "editor/presentation/QuickLibraryKeyCommand.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/LayoutRegion.h"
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
class FilePanels;
class IRPreviewControls;
class IRPreviewPlayer;
class LibraryPresetFiles;
class EffectAboutPopover;
class PCM91InlineNameField;
class QuickLibrarySearchField;
class UserDefaults;

// The Library section: the 450 factory presets, the R0/R1 registers and the Native Preset files in
// one list, narrowed by scope and search. A click switches the device to a preset, a double click
// opens it for editing; the rows' menus load, copy, store, rename and exchange register slots
// with preset files. Views only: what it shows comes from the session, what it does goes
// through the session's commands and the window's callbacks. Main thread only.
class LibraryView final : public juce::Component {
public:
    struct Callbacks {
        std::function<void()> openNative;
        std::function<void()> didLoadPreset;
        std::function<void()> showEditor;
        std::function<void(uint8_t bank, uint8_t program)> storeHere;
        std::function<void(uint8_t bank, std::vector<uint8_t> programs)> storeRangeHere;
        std::function<void(const PCMLibraryPreset&)> copyToRegister;
        // The window's sheets, for the load-preset-file confirmation.
        std::function<void(std::unique_ptr<juce::Component>)> presentSheet;
        std::function<void()> closeSheet;
        std::shared_ptr<FilePanels> filePanels;
        // Reveals a file in the file manager.
        std::function<void(const std::filesystem::path&)> reveal;
    };

    LibraryView(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults, MainQueue& queue,
                Callbacks callbacks);
    ~LibraryView() override;

    // ---- What tests and the window read and drive
    LibraryPageModel model() const;
    std::vector<std::string> listedRowIDs() const;
    const std::optional<std::string>& selectedRowID() const { return selectedRowID_; }
    LibraryScope scope() const;
    void setScope(LibraryScope scope);
    QuickLibrarySearchField& searchField() { return *searchField_; }
    LeadingSymbolButton& searchHistoryButton() { return historyButton_; }
    juce::TextButton& readButton() { return readButton_; }
    juce::ToggleButton& rangeToggle() { return rangeToggle_; }
    juce::TextButton& rangeStoreButton() { return rangeStoreButton_; }
    std::string countText() const;
    // While the search leaves nothing listed: the sentence that says so, and its Clear Search.
    juce::String noMatchText() const { return noMatch_.isVisible() ? noMatch_.getText() : juce::String(); }
    juce::TextButton& noMatchClearButton() { return noMatchClear_; }
    // The page's own status line: the library's status, or why the last click did nothing.
    juce::String statusText() const { return libraryStatus_.getText(); }
    // The row component showing a row id, when it is on screen (scrolled there first).
    juce::Component* rowComponent(const std::string& rowID);
    PCM91InlineNameField* renameField() { return renameField_; }
    const std::optional<std::string>& renamingSlotID() const { return renamingPresetID_; }
    bool isInfoShown() const { return presetAbout_.has_value(); }
    // The info popover while it is open.
    EffectAboutPopover* infoPopover() { return presetAbout_ ? infoPopover_.get() : nullptr; }
    const std::optional<RegisterSlotSelection>& storeSelection() const { return storeSelection_; }
    // The row menus as they would open now; item ids are 1 + the position in their table.
    juce::PopupMenu presetMenu(const PCMLibraryPreset& preset);
    juce::PopupMenu nativeMenu(const NativePresetLibraryItem& item);
    // The list's section headers as they read, top to bottom: the title, the folder or bank line,
    // the count and, where there is one, the notice, joined by " | ".
    std::vector<std::string> sectionHeaders() const;
    void choosePresetMenuItem(const PCMLibraryPreset& preset, int itemID);

    // The page's operations.
    bool activateSelectedRow();
    // The list's Return: opens the selected row unless a rename has the key; false when nothing
    // was opened, so the window's own handling goes on.
    bool handleReturnKey();
    void moveSelection(int delta);
    void presetRowClicked(const PCMLibraryPreset& preset, bool doubleClick);
    void chooseRangeSlot(const PCMLibraryPreset& preset, bool shift, bool ctrl);
    void beginRename(const PCMLibraryPreset& preset);
    void showInfo(const std::string& rowID, const PCMLibraryPreset& preset, bool preview);
    void focusSearch();
    void cycleScope();
    bool showSelectedInfo();
    bool cancelRenameIfActive();

    void resized() override;
    void paint(juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    // The double-click time: a single click acts only once it has passed.
    static int doubleClickMilliseconds();

private:
    class Row;
    class ScopePicker;
    class KeyedList;
    struct Item;
    struct Section;

    void refresh();
    void rebuildItems();
    // The list's line `index` (0 ≤ index < lineCount_), and the line showing a row ID.
    Item line(int index) const;
    std::optional<int> lineOf(const std::string& rowID) const;
    void layoutRows(juce::Rectangle<int> area);
    LibraryViewCommon::Actions actions();
    void setSearch(const std::string& text);
    void clearSearch();
    void storeAndRefresh(const char* key, const std::string& value);
    bool handleSearchCommand(QuickLibraryKeyCommand command);
    bool inStoreSelection(const PCMLibraryPreset& preset) const;
    std::string storeTargetText(uint8_t bank, uint8_t program) const;
    void storeCurrentEdit(uint8_t bank, uint8_t program);
    void storeSelectedRange();
    void setSelectedRowID(std::optional<std::string> rowID);
    void followSelectionWithInfo();
    void setPresetAbout(std::optional<PCMLibraryPreset> preset);
    void commitRename(const PCMLibraryPreset& preset, int direction, const std::string& name);
    void endRename(bool refocusList);
    void exportRegisterPresetFile(const PCMLibraryPreset& preset);
    void importRegisterPresetFile(const PCMLibraryPreset& destination);
    void showNativeMenu(const NativePresetLibraryItem& item);
    void openNativeRow(const NativePresetLibraryItem& item, bool doubleClick);
    void showHistoryMenu();
    void showFavoriteSearchesMenu();
    void pageAppeared();
    void pageDisappeared();

    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<UserDefaults> defaults_;
    MainQueue& queue_;
    Callbacks callbacks_;
    std::unique_ptr<LibraryPresetFiles> presetFiles_; // Save Preset File…, Load Preset File Here…
    std::shared_ptr<IRPreviewPlayer> preview_;
    LibraryViewCommon common_{session_, defaults_, preview_};

    // View state, afresh each time the page is built.
    bool rangeMode_ = false;
    std::optional<RegisterSlotSelection> storeSelection_;
    std::optional<std::string> renamingPresetID_;
    std::string renameText_;
    std::optional<PCMLibraryPreset> presetAbout_;
    std::optional<std::string> selectedRowID_;
    bool searchFocused_ = false;
    int searchFocusToken_ = 0;
    std::string lastScope_;
    bool appeared_ = false;
    bool storingOwnChange_ = false;

    // Header, status, search, range and help rows.
    juce::TextButton readButton_;
    juce::Label listeningLabel_;
    juce::TextButton openNativeButton_{juce::String::fromUTF8("Open Native Preset\u2026")};
    juce::Label libraryStatus_;
    // Why a click loaded nothing, shown until the library's own status changes.
    struct ClickRefusal {
        std::string text;
        std::string over;
    };
    std::optional<ClickRefusal> clickRefusal_;
    LayoutRegion primaryActionsRegion_{"library.primary-actions"}; // the first action row
    double progress_ = 0.0;
    juce::ProgressBar progressBar_{progress_};
    juce::Label snapshotStatus_;
    std::unique_ptr<IRPreviewControls> previewControls_;
    std::unique_ptr<ScopePicker> scopePicker_;
    std::unique_ptr<QuickLibrarySearchField> searchField_;
    juce::TextButton clearSearchButton_;
    LeadingSymbolButton historyButton_{{}, PCM91Theme::LeadingSymbol::clockWithArrow};
    juce::TextButton favoriteSearchesButton_;
    juce::ToggleButton fullTextToggle_{"Full text"};
    juce::Label countLabel_;
    juce::ToggleButton rangeToggle_{"Range"};
    juce::Label rangeText_;
    juce::TextButton rangeStoreButton_;
    juce::Label helpText_;
    juce::Label dumpText_;
    juce::Label emptyTitle_;
    juce::Label emptyDescription_;
    juce::TextButton emptyReadButton_{"Read all PCM presets"};
    juce::Label noMatch_;
    juce::TextButton noMatchClear_{"Clear Search"};

    // The list's sections as the last refresh built them, with the listing their files are of.
    std::vector<Section> sections_;
    int lineCount_ = 0;
    NativePresetFileList listedFiles_;
    // The page's list as the last refresh built it, for the rows to draw from: building it filters
    // every preset, too much to do for each row on each paint.
    std::optional<LibraryPageModel> shown_;
    std::unique_ptr<juce::ListBoxModel> listModel_;
    std::unique_ptr<juce::ListBox> list_;
    PCM91InlineNameField* renameField_ = nullptr; // owned by its row
    std::unique_ptr<EffectAboutPopover> infoPopover_;

    std::optional<WorkItem> pendingClick_;
    CoalescedRefresh refresh_;
    std::vector<Subscription> subscriptions_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
