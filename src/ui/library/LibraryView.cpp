/*
 * Runs the preset library page as a loop around stored values: the scope, the search text and the
 * full-text flag are kept outside the page, model() builds a page model from them, and refresh()
 * carries the result into the controls, the list and the layout. User actions change a stored
 * value or a member such as selectedRowID_ and then refresh, while announcements from the session
 * and the store arrive through refresh_. The list, the search field and the info popover work on
 * the same selectedRowID_. Command hooks are filled once the page is in a window and emptied again
 * when it goes.
 */
#include "ui/library/LibraryView.h"
#include "ui/window/PCM91ZoomCornerControl.h"

#include "editor/documents/NativePresetFolderGroup.h"
#include "editor/documents/SnapshotFadeDuration.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/LibraryCommandHooks.h"
#include "editor/presentation/LibraryPresetFiles.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"
#include "editor/preview/FavoritePresets.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/library/RegisterStore.h"
#include "platform/UnicodeText.h"
#include "platform/UserDefaults.h"
#include "protocol/PCM91SysEx.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/library/EffectAboutPopover.h"
#include "ui/library/LibraryLook.h"
#include "ui/library/LibraryViewCommon.h"
#include "ui/library/LibraryViewRows.h"
#include "ui/library/LoadPresetFileSheet.h"
#include "ui/library/PCM91InlineNameField.h"
#include "ui/library/QuickLibrarySearchField.h"
#include "ui/library/RowComponentListModel.h"
#include "ui/preview/IRPreviewControls.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

using librarylook::text;

namespace {

// The page's stored state lives under these three keys. The constructor also watches them, so a
// value changed elsewhere brings a refresh here too.
constexpr const char* scopeKey = "pcm91LibraryScope";
constexpr const char* searchKey = "pcm91LibrarySearch";
constexpr const char* fullTextKey = "pcm91LibraryFullTextSearch";

} // namespace

int LibraryView::doubleClickMilliseconds()
{
    return juce::MouseEvent::getDoubleClickTimeout();
}

// ---- The page

LibraryView::LibraryView(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults,
                         MainQueue& queue, Callbacks callbacks)
    : session_(std::move(session)), defaults_(std::move(defaults)), queue_(queue), callbacks_(std::move(callbacks)),
      preview_(IRPreviewPlayer::shared()), refresh_(queue, [this] { refresh(); })
{
    // The host shows and closes the sheet: the page builds it and passes it on, and the sheet's
    // own close action goes back through closeSheet. A host that sets no presentSheet gets no
    // sheet.
    presetFiles_ = std::make_unique<LibraryPresetFiles>(
        session_, callbacks_.filePanels, [this](const PCMLibraryPreset& destination, PresetFileDocument document) {
            if (callbacks_.presentSheet)
                callbacks_.presentSheet(
                    std::make_unique<LoadPresetFileSheet>(session_, destination, std::move(document), [this] {
                        if (callbacks_.closeSheet)
                            callbacks_.closeSheet();
                    }));
        });
    // The page covers itself (paint): the window's background is not drawn under it.
    setOpaque(true);
    PCM91Theme::setProminent(readButton_, true);
    // The argument is worked out at the click, not here: true under the all scope, false under
    // factory, the other scope in which refresh() shows this button.
    readButton_.onClick = [this] { common_.library().readLibrary(scope() == LibraryScope::all); };
    addAndMakeVisible(readButton_);
    // Children added with addChildComponent start hidden; refresh() decides from the scope whether
    // this label or the read button is seen.
    addChildComponent(listeningLabel_);
    openNativeButton_.onClick = [this] {
        if (callbacks_.openNative)
            callbacks_.openNative();
    };
    addAndMakeVisible(openNativeButton_);
    librarylook::caption(libraryStatus_);
    libraryStatus_.setMinimumHorizontalScale(1.0f); // wraps onto a second line rather than squeezing
    addAndMakeVisible(libraryStatus_);
    addChildComponent(primaryActionsRegion_);
    addChildComponent(progressBar_);
    librarylook::caption(snapshotStatus_);
    addAndMakeVisible(snapshotStatus_);
    // Without a shared player previewControls_ stays null, which is why resized() tests it before
    // giving it room.
    if (preview_) {
        previewControls_ = std::make_unique<IRPreviewControls>(preview_, false, [this] {
            // Using the preview moves the keyboard to the list, unless the user is typing a search.
            if (!searchFocused_ && list_)
                list_->grabKeyboardFocus();
        });
        addAndMakeVisible(*previewControls_);
    }

    scopePicker_ = std::make_unique<ScopePicker>([this](LibraryScope s) { setScope(s); });
    addAndMakeVisible(*scopePicker_);
    QuickLibrarySearchField::Callbacks field;
    field.textChanged = [this](const std::string& t) { setSearch(t); };
    field.command = [this](QuickLibraryKeyCommand c) { return handleSearchCommand(c); };
    field.focusChanged = [this](bool focused) {
        searchFocused_ = focused;
        repaint();
    };
    searchField_ = std::make_unique<QuickLibrarySearchField>(queue_, "Search presets", false, std::move(field));
    addAndMakeVisible(*searchField_);
    clearSearchButton_.setButtonText(juce::String::fromUTF8("\xe2\x9c\x95"));
    clearSearchButton_.setTooltip("Clear search");
    clearSearchButton_.onClick = [this] { clearSearch(); };
    addChildComponent(clearSearchButton_);
    historyButton_.setTitle("Search history");
    historyButton_.setTooltip(text("Search history \u00B7 press Return in the search field to remember a query"));
    historyButton_.onClick = [this] { showHistoryMenu(); };
    addAndMakeVisible(historyButton_);
    favoriteSearchesButton_.setTooltip("Favorite searches");
    favoriteSearchesButton_.onClick = [this] { showFavoriteSearchesMenu(); };
    addAndMakeVisible(favoriteSearchesButton_);
    fullTextToggle_.setTooltip("Also search the factory preset descriptions and ADJUST text.");
    fullTextToggle_.onClick = [this] {
        // The flag is written first because model(), called within refresh(), reads it back from
        // defaults_ and not from the toggle.
        defaults_->set(fullTextKey, fullTextToggle_.getToggleState());
        refresh();
    };
    addAndMakeVisible(fullTextToggle_);
    librarylook::caption(countLabel_);
    countLabel_.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(countLabel_);

    rangeToggle_.setTooltip("Store the current edit into several slots at once.");
    rangeToggle_.onClick = [this] {
        rangeMode_ = rangeToggle_.getToggleState();
        // Leaving range mode forgets the chosen slots, so turning it on again starts with none.
        if (!rangeMode_)
            storeSelection_.reset();
        refresh();
    };
    addChildComponent(rangeToggle_);
    librarylook::caption(rangeText_);
    addChildComponent(rangeText_);
    rangeStoreButton_.onClick = [this] { storeSelectedRange(); };
    addChildComponent(rangeStoreButton_);

    librarylook::caption(helpText_);
    helpText_.setText(text("Read all PCM presets reads every name, then the complete R0 and R1 banks (about 2 minutes "
                           "each over Bluetooth "
                           "MIDI). A front-panel dump works too: Control 3.8 \u2192 MIDI Dump \u2192 Bank R0 or Bank "
                           "R1, then Store; the "
                           "app listens automatically."),
                      juce::dontSendNotification);
    helpText_.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(helpText_);
    librarylook::caption(dumpText_, librarylook::cyan);
    addAndMakeVisible(dumpText_);

    emptyTitle_.setText("VOR 91 preset library", juce::dontSendNotification);
    emptyTitle_.setFont(juce::Font(18.0f, juce::Font::bold));
    emptyTitle_.setJustificationType(juce::Justification::centred);
    addChildComponent(emptyTitle_);
    librarylook::caption(emptyDescription_);
    emptyDescription_.setText("Read the names of every factory preset and R0/R1 register, then the complete R0 and R1 "
                              "banks.",
                              juce::dontSendNotification);
    emptyDescription_.setJustificationType(juce::Justification::centred);
    addChildComponent(emptyDescription_);
    emptyReadButton_.onClick = [this] { common_.library().readLibrary(true); };
    addChildComponent(emptyReadButton_);
    noMatch_.setFont(juce::Font(15.0f));
    noMatch_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.75f));
    noMatch_.setJustificationType(juce::Justification::centred);
    noMatch_.setMinimumHorizontalScale(1.0f);
    noMatchClear_.onClick = [this] { clearSearch(); };

    // The list asks lineCount_ for its length and makes its row components through the second
    // callback; a row gets its content later, by line number. The last callback does nothing
    // during a rename, so that the preset being renamed is not opened by accident.
    listModel_ = std::make_unique<RowComponentListModel<Row>>([this] { return lineCount_; },
                                                              [this] { return std::make_unique<Row>(*this); },
                                                              [this] {
                                                                  if (!renamingPresetID_)
                                                                      activateSelectedRow();
                                                              });
    list_ = std::make_unique<KeyedList>("Library", listModel_.get(), [this](const juce::KeyPress& key) {
        // The arrows walk the listed presets (not the bank headers between them), as the search
        // field's do; Return and the keypad's Enter open the selected one.
        if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey)) {
            // Up is -1 and down is +1, the same steps that handleSearchCommand() takes, so both
            // keyboards walk the list alike.
            moveSelection(key.isKeyCode(juce::KeyPress::upKey) ? -1 : 1);
            return true;
        }
        if (key.isKeyCode(juce::KeyPress::returnKey) || key.getTextCharacter() == 3)
            return handleReturnKey();
        return false;
    });
    list_->setRowHeight(rowHeight);
    list_->setColour(juce::ListBox::backgroundColourId, listBackground);
    list_->setWantsKeyboardFocus(true);
    addAndMakeVisible(*list_);
    // Over the list, which they stand in for.
    addChildComponent(noMatch_);
    addChildComponent(noMatchClear_);

    // Added last, so it lies in front of the list and the other controls it covers. Its close
    // action goes through setPresetAbout(), which keeps presetAbout_ and the popover in step.
    infoPopover_ = std::make_unique<EffectAboutPopover>([this] { setPresetAbout(std::nullopt); });
    addChildComponent(*infoPopover_);

    // Taken before the first refresh(), which would otherwise see a change of scope where there
    // was none.
    lastScope_ = common_.stored(scopeKey, "All");
    refresh_.observe(session_->objectWillChange());
    subscriptions_.push_back(
        common_.onStoredChange({LibraryStoredLists::favoriteSearchesKey, scopeKey, searchKey, fullTextKey},
                               [this] {
                                   // The flag is up while storeAndRefresh() is inside store(), so
                                   // the guard covers announcements delivered during that call.
                                   if (!storingOwnChange_)
                                       refresh_.schedule();
                               }));
    refresh();
}

LibraryView::~LibraryView()
{
    // A page that did not reach a window has filled no hooks and has nothing to undo.
    if (appeared_)
        pageDisappeared();
    // The list holds a bare pointer to listModel_ and its rows refer back to this page, so it is
    // destroyed here, while both are still whole.
    list_.reset();
}

// Builds a new model from the values as they are now. Callers with several questions keep one
// result, as moveSelection() does, so that the answers agree; refresh() keeps its own in shown_.
LibraryPageModel LibraryView::model() const
{
    auto inputs = common_.modelInputs<LibraryPageModel::Inputs>(scopeKey);
    inputs.banks = common_.library().libraryBanks();
    inputs.search = common_.stored(searchKey);
    inputs.fullTextSearch = defaults_->boolValue(fullTextKey, false);
    return LibraryPageModel(std::move(inputs));
}

// Ids from a model built at the call, which can be newer than the lines the list drew at its last
// refresh.
std::vector<std::string> LibraryView::listedRowIDs() const
{
    return model().visibleRowIDs();
}

LibraryScope LibraryView::scope() const
{
    return libraryScope(common_.stored(scopeKey, "All"));
}

void LibraryView::setScope(LibraryScope s)
{
    storeAndRefresh(scopeKey, rawValue(s));
}

void LibraryView::storeAndRefresh(const char* key, const std::string& value)
{
    // This page refreshes at once for its own change: the stored value's announcement need not
    // bring a second refresh on the next turn.
    storingOwnChange_ = true;
    common_.store(key, value);
    storingOwnChange_ = false;
    refresh();
}

// Reads the label back, so it gives the count as of the last refresh().
std::string LibraryView::countText() const
{
    return countLabel_.getText().toStdString();
}

// A selection covers slots of a single bank, so the bank is compared as well: with programs 3 and
// 4 of bank 9 chosen, program 3 of bank 10 is not in it.
bool LibraryView::inStoreSelection(const PCMLibraryPreset& preset) const
{
    return rangeMode_ && storeSelection_ && storeSelection_->bank == preset.bank &&
           storeSelection_->programs.contains(preset.program);
}

// Names what a store at this slot would write to. With 3, 4 and 5 chosen in range mode, program 4
// of that bank gives the list of three slots, while program 8 gives its own label.
std::string LibraryView::storeTargetText(uint8_t bank, uint8_t program) const
{
    if (rangeMode_ && storeSelection_ && storeSelection_->bank == bank && storeSelection_->programs.contains(program))
        return RegisterStore::slotListText(bank, {storeSelection_->programs.begin(), storeSelection_->programs.end()});
    return PCMLibraryPreset::locationLabel(bank, program);
}

// A store on a chosen slot goes to the whole selection, but only from two slots up: with 3 and 4
// chosen, program 3 calls storeRangeHere for both; with 3 alone it falls through to storeHere.
// Once the range case applies there is no fallback, so a host without storeRangeHere stores
// nothing rather than a single slot.
void LibraryView::storeCurrentEdit(uint8_t bank, uint8_t program)
{
    if (rangeMode_ && storeSelection_ && storeSelection_->programs.size() >= 2 && storeSelection_->bank == bank &&
        storeSelection_->programs.contains(program)) {
        if (callbacks_.storeRangeHere)
            callbacks_.storeRangeHere(bank, {storeSelection_->programs.begin(), storeSelection_->programs.end()});
        return;
    }
    if (callbacks_.storeHere)
        callbacks_.storeHere(bank, program);
}

// Behind the range button. Unlike storeCurrentEdit() it accepts a selection of one slot and sends
// that through storeRangeHere as well.
void LibraryView::storeSelectedRange()
{
    if (storeSelection_ && callbacks_.storeRangeHere)
        callbacks_.storeRangeHere(storeSelection_->bank,
                                  {storeSelection_->programs.begin(), storeSelection_->programs.end()});
}

// The field's text and the stored text are two copies, so both are emptied. The raised token
// reaches the field when refresh() passes it to update(), the path focusSearch() takes too; the
// refresh is therefore needed even if setSearch() returned early.
void LibraryView::clearSearch()
{
    searchField_->replaceText("");
    setSearch("");
    ++searchFocusToken_;
    refresh();
}

// An unchanged text costs nothing, so callers can replace the field's text and then call this,
// whether or not the field has reported the change itself.
void LibraryView::setSearch(const std::string& text)
{
    if (common_.stored(searchKey) == text)
        return;
    storeAndRefresh(searchKey, text);
}

// The result tells the field whether the page took the command. Closing is left to the field:
// there is nothing for the page to close here.
bool LibraryView::handleSearchCommand(QuickLibraryKeyCommand command)
{
    switch (command) {
    case QuickLibraryKeyCommand::moveUp: moveSelection(-1); return true;
    case QuickLibraryKeyCommand::moveDown: moveSelection(1); return true;
    case QuickLibraryKeyCommand::load: {
        common_.rememberSearch(common_.stored(searchKey));
        const auto m = model();
        // If the model does not find the selected row, the first listed one is taken: with rows a,
        // b and c and no selection, a is selected and then opened. With no rows the selection is
        // emptied and nothing opens, yet the command still counts as handled.
        if (!m.selectedRow(selectedRowID_)) {
            const auto rows = m.visibleRowIDs();
            setSelectedRowID(rows.empty() ? std::nullopt : std::optional<std::string>(rows.front()));
        }
        activateSelectedRow();
        return true;
    }
    case QuickLibraryKeyCommand::close: return false;
    }
    return false;
}

// The order matters: refresh() rebuilds the lines, and lineOf() can then find the new row to
// scroll to. An open info popover follows last. Choosing the row that is already selected does
// none of this.
void LibraryView::setSelectedRowID(std::optional<std::string> rowID)
{
    if (selectedRowID_ == rowID)
        return;
    selectedRowID_ = std::move(rowID);
    refresh();
    if (selectedRowID_)
        if (const auto at = lineOf(*selectedRowID_))
            list_->scrollToEnsureRowIsOnscreen(*at);
    followSelectionWithInfo();
}

void LibraryView::moveSelection(int delta)
{
    const auto m = model();
    if (m.visibleRowIDs().empty())
        return;
    // The model works out the neighbour, also when nothing is selected yet; the empty list was
    // ruled out above.
    setSelectedRowID(m.movedSelection(selectedRowID_, delta));
}

bool LibraryView::handleReturnKey()
{
    // During a rename the name field takes its own Return.
    if (renamingPresetID_)
        return false;
    return activateSelectedRow();
}

// A row is either a native document or a PCM preset, and each kind has its own way of opening.
// Both report through didLoadPreset. False means that the model found no selected row, which lets
// handleReturnKey() pass the key on.
bool LibraryView::activateSelectedRow()
{
    const auto row = model().selectedRow(selectedRowID_);
    if (!row)
        return false;
    if (const auto* native = std::get_if<NativePresetLibraryItem>(&*row))
        common_.library().openNativePreset(native->document, callbacks_.didLoadPreset);
    else
        common_.library().loadLibraryPresetForEditing(std::get<PCMLibraryPreset>(*row), callbacks_.didLoadPreset);
    return true;
}

// One click selects the row and loads the preset in the PCM; a double click loads it for editing
// and then shows the editor. The middle case applies only outside offline mode with no MIDI
// destination, and replaces the load with a message on the page.
void LibraryView::presetRowClicked(const PCMLibraryPreset& preset, bool doubleClick)
{
    setSelectedRowID(LibraryStoredLists::presetRowID(preset.bank, preset.program));
    if (doubleClick) {
        common_.library().loadLibraryPresetForEditing(preset, callbacks_.showEditor);
    } else if (!session_->offlineMode() && !session_->hasMIDIDestination()) {
        // Browsing without a device must not raise an alert at every click: the page says once
        // why nothing was loaded, and what to do.
        // What to do comes first: the cause can be long, and the tooltip holds it whole.
        clickRefusal_ = ClickRefusal{"Choose the VOR 91's MIDI output under Device, or import a .syx dump. The preset "
                                     "was not loaded in the PCM because " +
                                         session_->routeUnavailableReason(false, true) + ".",
                                     common_.library().libraryStatus()};
        // Nothing else announces this message, so the page refreshes itself. It was saved together
        // with the status it covers, which is how refresh() knows when to drop it.
        refresh();
    } else {
        common_.library().loadPresetInPCM(preset);
    }
}

// Sets the selection directly instead of through setSelectedRowID(): the clicked row needs no
// scrolling, and an open popover is left as it is. Both kinds of click open the document and
// differ in the callback that runs afterwards.
void LibraryView::openNativeRow(const NativePresetLibraryItem& item, bool doubleClick)
{
    selectedRowID_ = LibraryStoredLists::nativeRowID(item.url.string());
    common_.library().openNativePreset(item.document, doubleClick ? callbacks_.showEditor : callbacks_.didLoadPreset);
    refresh();
}

void LibraryView::chooseRangeSlot(const PCMLibraryPreset& preset, bool shift, bool ctrl)
{
    selectedRowID_ = LibraryStoredLists::presetRowID(preset.bank, preset.program);
    // Changes storeSelection_ in place according to the modifier keys; the refresh then brings the
    // store button's text up to date.
    LibraryViewCommon::chooseRangeSlot(storeSelection_, preset, shift, ctrl);
    refresh();
}

// Opens, changes or, given nullopt, closes the popover.
void LibraryView::setPresetAbout(std::optional<PCMLibraryPreset> preset)
{
    // Read before the assignment below, since showInfo() needs both the old and the new state.
    const bool wasOpen = presetAbout_.has_value();
    presetAbout_ = std::move(preset);
    static const UUID escapeID = UUID::random();
    // This callback can outlive the page, so it looks at the weak pointer before touching a
    // member. False reports that there was nothing to close.
    common_.showInfo(*infoPopover_, escapeID, presetAbout_, wasOpen, [this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.expired() || !presetAbout_)
            return false;
        setPresetAbout(std::nullopt);
        return true;
    });
    // resized() places the popover only while it is visible, so a popover that has just opened
    // gets its bounds here.
    resized();
}

void LibraryView::showInfo(const std::string& rowID, const PCMLibraryPreset& preset, bool preview)
{
    // Compared before the selection is overwritten. Asking again for the info of the same row
    // opens the popover without starting its preview a second time.
    const bool changed = selectedRowID_ != rowID;
    selectedRowID_ = rowID;
    list_->grabKeyboardFocus();
    setPresetAbout(preset);
    if (preview && changed)
        common_.previewIfFactory(preset);
    refresh();
}

void LibraryView::followSelectionWithInfo()
{
    // With the popover closed, moving the selection neither opens it nor starts a preview. With it
    // open, an arrow key changes its text and may preview the new preset.
    if (presetAbout_)
        showSelectedInfo();
}

bool LibraryView::showSelectedInfo()
{
    const auto row = model().selectedRow(selectedRowID_);
    if (!row)
        return false;
    // The popover takes a PCM preset, so a native document is turned into one for display.
    // Previews are asked for in the other branch only.
    if (const auto* native = std::get_if<NativePresetLibraryItem>(&*row)) {
        setPresetAbout(LibraryPageModel::nativeInfoPreset(*native));
    } else {
        setPresetAbout(std::get<PCMLibraryPreset>(*row));
        common_.previewIfFactory(std::get<PCMLibraryPreset>(*row));
    }
    return true;
}

void LibraryView::focusSearch()
{
    // The info popover closes first, then the raised token goes to the search field with the
    // refresh.
    setPresetAbout(std::nullopt);
    ++searchFocusToken_;
    refresh();
}

void LibraryView::cycleScope()
{
    setScope(nextLibraryScope(scope()));
}

// ---- Menus (the row menus and the rename are in LibraryViewMenus.cpp)

void LibraryView::showHistoryMenu()
{
    common_.showHistoryMenu(historyButton_, [this](const std::string& entry) {
        searchField_->replaceText(entry);
        setSearch(entry);
        // The token is raised after setSearch(), so the refresh below is what delivers it, even
        // when the chosen entry equals the current search.
        ++searchFocusToken_;
        refresh();
    });
}

void LibraryView::showFavoriteSearchesMenu()
{
    const auto favorites = LibraryStoredLists::entries(common_.stored(LibraryStoredLists::favoriteSearchesKey));
    const auto search = common_.stored(searchKey);
    juce::PopupMenu menu;
    menu.addItem("Add Current Search to Favorites", !trimmingWhitespaceAndNewlines(search).empty(), false, [this] {
        // The menu is asynchronous and the stored values may have changed since it was built, so
        // both are read again when the item is chosen.
        const auto query = common_.stored(searchKey);
        const auto current = common_.stored(LibraryStoredLists::favoriteSearchesKey);
        const auto next = LibraryStoredLists::addingFavoriteSearch(current, query);
        // An unchanged list means there is nothing to add, and then the query is not put into the
        // history either.
        if (next == current)
            return;
        common_.store(LibraryStoredLists::favoriteSearchesKey, next);
        common_.rememberSearch(query);
        refresh();
    });
    if (!favorites.empty()) {
        menu.addSeparator();
        juce::PopupMenu remove;
        for (const auto& favorite : favorites) {
            // The actions hold their own copy of the favorite, because the vector is gone by the
            // time the user chooses. One loop fills both the main menu and the removal submenu,
            // which keeps them in the same order.
            menu.addItem(text(favorite), [this, favorite] {
                searchField_->replaceText(favorite);
                setSearch(favorite);
                common_.rememberSearch(favorite);
                ++searchFocusToken_;
                refresh();
            });
            remove.addItem(text(favorite), [this, favorite] {
                common_.store(LibraryStoredLists::favoriteSearchesKey,
                      LibraryStoredLists::removingEntry(common_.stored(LibraryStoredLists::favoriteSearchesKey), favorite));
                refresh();
            });
        }
        menu.addSeparator();
        menu.addSubMenu("Remove Favorite", remove);
    }
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&favoriteSearchesButton_));
}

// ---- On screen

void LibraryView::parentHierarchyChanged()
{
    // This is called for changes at different levels of the parent chain. The page counts as
    // appeared from the first call that finds a native window, and appeared_ keeps later calls
    // from running the setup again.
    if (!appeared_ && getPeer() != nullptr)
        pageAppeared();
}

void LibraryView::pageAppeared()
{
    appeared_ = true;
    session_->scanNativePresetFolder();
    const std::weak_ptr<int> alive = lifetime_;
    auto& hooks = common_.fillCommandHooks<LibraryCommandHooks>(*this, alive);
    // A hook can be called after the page is gone; the expired check comes first, so that no
    // member is reached then.
    hooks.showSelectedInfo = [this, alive] { return !alive.expired() && showSelectedInfo(); };
    // Taking the keyboard waits for the next turn of the queue, when the window change that led
    // here is over. By then the page may be gone or the list hidden, and both are checked.
    queue_.async([this, alive] {
        if (!alive.expired() && list_->isShowing())
            list_->grabKeyboardFocus();
    });
}

// Undoes pageAppeared(): the preview falls silent, the hooks stop pointing at this page, and a
// rename in progress is dropped together with its Escape handler.
void LibraryView::pageDisappeared()
{
    appeared_ = false;
    if (preview_)
        preview_->stop();
    LibraryCommandHooks::of(common_.addressee()) = {};
    renamingPresetID_.reset();
    common_.keyHooks().inlineRenameEscape = nullptr;
}

// ---- Refresh and layout (the list's lines are made in LibraryViewLines.cpp)

void LibraryView::refresh()
{
    // Works from the stored values outward: header and status first, then search, range controls
    // and empty states, and last the list's lines and the layout. It sets toggles and labels with
    // dontSendNotification, so that showing a value does not count as the user changing it.
    const auto s = scope();
    const auto scopeText = common_.stored(scopeKey, "All");
    // Slots chosen under one scope mean nothing under the next. Comparing the stored text also
    // catches a scope that was changed elsewhere.
    if (scopeText != lastScope_) {
        lastScope_ = scopeText;
        storeSelection_.reset();
    }
    const bool offline = session_->offlineMode();
    const bool scanning = common_.library().isScanningLibrary();

    // The read button and the listening label exclude each other, and resized() relies on that
    // when it gives them the same place.
    const bool readable = s == LibraryScope::all || s == LibraryScope::factory;
    readButton_.setVisible(readable);
    readButton_.setButtonText(s == LibraryScope::factory ? "Read factory names" : "Read all PCM presets");
    readButton_.setEnabled(!scanning && !offline);
    readButton_.setTooltip(offline ? "Offline mode: reading the PCM is off." : readButton_.getButtonText());
    listeningLabel_.setVisible(!readable);
    if (offline) {
        listeningLabel_.setText(text(std::string("\u25CF Offline ") + rawValue(s)), juce::dontSendNotification);
        listeningLabel_.setColour(juce::Label::textColourId, librarylook::amber);
        listeningLabel_.setTooltip(
            text("Offline mode: these slots are the offline R0/R1. Store fills them; slots marked NOT "
                 "IN PCM differ from what the PCM held when R0/R1 were last read; Send R0/R1 to "
                 "PCM\u2026 writes them."));
    } else {
        listeningLabel_.setText(text(std::string("Listening for manual ") + rawValue(s) + " dump"),
                                juce::dontSendNotification);
        listeningLabel_.setColour(juce::Label::textColourId, librarylook::cyan);
        listeningLabel_.setTooltip({});
    }
    const auto& status = common_.library().libraryStatus();
    // The click message stays as long as the status is the one it was shown over. If that was
    // "Ready" and the library now reports "Reading", the message is dropped and the new status is
    // seen.
    if (clickRefusal_ && clickRefusal_->over != status)
        clickRefusal_.reset();
    libraryStatus_.setText(text(clickRefusal_ ? clickRefusal_->text : status), juce::dontSendNotification);
    // The label may be too narrow for a long message; the tooltip holds the full text.
    libraryStatus_.setTooltip(libraryStatus_.getText());
    progress_ = common_.library().libraryProgress();
    progressBar_.setVisible(scanning);
    snapshotStatus_.setText(text(common_.library().snapshotStatus()), juce::dontSendNotification);

    scopePicker_->show(s);
    const auto search = common_.stored(searchKey);
    searchField_->update(search, searchFocusToken_);
    clearSearchButton_.setVisible(!search.empty());
    const auto favoriteSearches = LibraryStoredLists::entries(common_.stored(LibraryStoredLists::favoriteSearchesKey));
    // The sign tells whether the present search is a favorite. The match is exact: "hall" in the
    // list does not cover "hall 2".
    favoriteSearchesButton_.setButtonText(juce::String::fromUTF8(
        std::ranges::find(favoriteSearches, search) != favoriteSearches.end() ? "\xe2\x98\x85" : "\xe2\x98\x86"));
    fullTextToggle_.setToggleState(defaults_->boolValue(fullTextKey, false), juce::dontSendNotification);
    // Built after the scope check and kept in shown_ beyond this call. The count and the no-match
    // text come from this one model, so they cannot contradict each other.
    shown_.emplace(model());
    const auto& m = *shown_;
    countLabel_.setText(text(fmt::format("{} shown", m.shownCount())), juce::dontSendNotification);

    const bool registers = s == LibraryScope::r0 || s == LibraryScope::r1;
    rangeToggle_.setVisible(registers);
    rangeToggle_.setToggleState(rangeMode_, juce::dontSendNotification);
    rangeText_.setVisible(registers);
    rangeText_.setText(rangeMode_ ? "Click a slot, Shift-click to add a run, Ctrl-click to add or remove one: Store "
                                    "Current Edit Here writes into all of them, the names numbered in ascending order."
                                  : "Store the current edit into several slots at once.",
                       juce::dontSendNotification);
    // Includes the test for a selection, so the code below may dereference storeSelection_ when
    // this is true.
    const bool storeShown = registers && rangeMode_ && storeSelection_.has_value();
    rangeStoreButton_.setVisible(storeShown);
    if (storeShown)
        rangeStoreButton_.setButtonText(
            text("Store Current Edit to " +
                 RegisterStore::slotListText(storeSelection_->bank,
                                             {storeSelection_->programs.begin(), storeSelection_->programs.end()}) +
                 "\u2026"));
    rangeStoreButton_.setEnabled(common_.storeRule());
    dumpText_.setText(text(common_.library().lastMIDIDumpText()), juce::dontSendNotification);

    // Two kinds of nothing are kept apart: a library without presets shows the title and a read
    // button in place of the list, while a library whose presets are filtered out keeps the list
    // and lays the no-match text over it.
    const bool empty = common_.library().libraryPresets().empty();
    emptyTitle_.setVisible(empty);
    emptyDescription_.setVisible(empty);
    emptyReadButton_.setVisible(empty);
    emptyReadButton_.setEnabled(!scanning && !offline);
    list_->setVisible(!empty);
    // A search kept from before (another scope, an earlier run) can leave the list blank: the page
    // says so, with the way out, instead of an empty list under "0 shown".
    const auto noMatch = empty ? std::nullopt : m.noMatchText();
    noMatch_.setVisible(noMatch.has_value());
    noMatchClear_.setVisible(noMatch.has_value());
    if (noMatch)
        noMatch_.setText(text(*noMatch), juce::dontSendNotification);

    // The lines are rebuilt before the list is told, because it reads its length from lineCount_.
    rebuildItems();
    list_->updateContent();
    // Row components are reused, so the existing ones are told to show their line again. Lines out
    // of view have no component; the cast then gives null and they are skipped.
    for (int i = 0; i < lineCount_; ++i)
        if (auto* row = dynamic_cast<Row*>(list_->getComponentForRowNumber(i)))
            row->show(i);
    // Showing or hiding a control does not change the page's size, so the layout has to be asked
    // for here.
    resized();
    repaint();
}

juce::Component* LibraryView::rowComponent(const std::string& rowID)
{
    const auto at = lineOf(rowID);
    if (!at)
        return nullptr;
    // The list has components only for lines in or near view, so the row is scrolled in before its
    // component is fetched. An unknown id gives null.
    list_->scrollToEnsureRowIsOnscreen(*at);
    return list_->getComponentForRowNumber(*at);
}

void LibraryView::paint(juce::Graphics& g)
{
    // The constructor declared the page opaque, which obliges it to fill its whole area.
    g.fillAll(listBackground);
    // The frame belongs to the page, not to the field. It reaches 6 points past the field's sides,
    // within the 7 that resized() leaves free there.
    if (searchField_) {
        g.setColour(searchFocused_ ? librarylook::blue : librarylook::secondary.withAlpha(0.38f));
        g.drawRoundedRectangle(searchField_->getBounds().toFloat().expanded(6.0f, 1.0f), 5.0f, 1.0f);
    }
}

void LibraryView::resized()
{
    // Strips are cut from the top in order, and what is left goes to the list. The fixed ones take
    // 44 + 30 + 44 + 48 + 1 = 167 points; with the range controls shown it is 201, so the list
    // starts 34 points lower under R0 and R1.
    auto area = getLocalBounds();
    auto header = area.removeFromTop(44).reduced(12, 8);
    primaryActionsRegion_.place(header);
    if (readButton_.isVisible())
        readButton_.setBounds(header.removeFromLeft(170));
    else
        listeningLabel_.setBounds(header.removeFromLeft(240));
    header.removeFromLeft(12);
    openNativeButton_.setBounds(header.removeFromLeft(170));
    header.removeFromLeft(12);
    if (progressBar_.isVisible())
        progressBar_.setBounds(header.removeFromRight(180));
    // The status gets what the buttons and the progress bar leave over, so it is placed last.
    libraryStatus_.setBounds(header);

    auto status = area.removeFromTop(30).reduced(12, 3);
    if (previewControls_)
        previewControls_->setBounds(
            status.removeFromRight(std::min(status.getWidth() / 2, previewControls_->preferredWidth())));
    snapshotStatus_.setBounds(status);

    auto search = area.removeFromTop(44).reduced(12, 10);
    // The picker takes a third of the row up to 330 points. On a page 1200 wide the row is 1176, a
    // third is 392, and the limit applies; at 900 it gets 292.
    scopePicker_->setBounds(search.removeFromLeft(std::min(330, search.getWidth() / 3)));
    search.removeFromLeft(12);
    countLabel_.setBounds(search.removeFromRight(80));
    fullTextToggle_.setBounds(search.removeFromRight(90));
    favoriteSearchesButton_.setBounds(search.removeFromRight(28));
    search.removeFromRight(4);
    historyButton_.setBounds(search.removeFromRight(28));
    search.removeFromRight(12);
    if (clearSearchButton_.isVisible())
        clearSearchButton_.setBounds(search.removeFromRight(22));
    // The field takes the rest. On the 1200-point page 592 remain after the picker and the
    // right-hand controls, giving a field 578 wide, or 556 once the clear button takes its 22.
    searchField_->setBounds(search.reduced(7, 0));

    if (rangeToggle_.isVisible()) {
        auto range = area.removeFromTop(34).reduced(12, 4);
        rangeToggle_.setBounds(range.removeFromLeft(80));
        // The store button may use half of the row at most, so the explanation beside it keeps
        // some room on a narrow page.
        if (rangeStoreButton_.isVisible())
            rangeStoreButton_.setBounds(range.removeFromRight(std::min(range.getWidth() / 2, 340)));
        rangeText_.setBounds(range);
    }
    auto help = area.removeFromTop(48).reduced(12, 2);
    helpText_.setBounds(help.removeFromTop(30));
    dumpText_.setBounds(help);
    area.removeFromTop(1);

    // The window's zoom corner stands over the page's bottom right: the list ends above it, so
    // that its last row stays reachable.
    list_->setBounds(area.withTrimmedBottom(PCM91ZoomCornerControl::side + 8));
    // Centred in the space below the strips: 120 points hold the title, the description and the
    // button, with 20 left under them.
    auto empty = area.withSizeKeepingCentre(std::min(area.getWidth(), 560), 120);
    emptyTitle_.setBounds(empty.removeFromTop(30));
    emptyDescription_.setBounds(empty.removeFromTop(40));
    emptyReadButton_.setBounds(empty.removeFromTop(30).withSizeKeepingCentre(200, 28));
    // Centred on the list's own bounds, since this text stands in front of the list.
    auto noMatch = list_->getBounds().withSizeKeepingCentre(std::min(list_->getWidth(), 560), 80);
    noMatch_.setBounds(noMatch.removeFromTop(40));
    noMatchClear_.setBounds(noMatch.removeFromTop(32).withSizeKeepingCentre(130, 28));

    if (infoPopover_->isVisible())
        infoPopover_->setBounds(LibraryViewCommon::aboutBounds(getLocalBounds(), *infoPopover_));
}

} // namespace ostrel
