/*
 * Shows a searchable, scoped list of native preset files and library presets, and loads, stores
 * into or describes the row the user picks. Handlers change members such as search_,
 * highlightedID_ and storeSelection_, or the stored scope, and then call refresh, which builds a
 * new model, keeps it in shown_, rebuilds items_ and updates the rows from both. Session and
 * stored-scope changes reach the same refresh through refresh_. Once the popover is in a window,
 * appeared registers its key hooks, and the destructor has disappeared remove them.
 */
#include "ui/library/QuickLibraryPopover.h"

#include "editor/documents/NativePresetFolderGroup.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/LibraryCommandHooks.h"
#include "editor/presentation/LibraryPageModel.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"
#include "editor/preview/FavoritePresets.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/library/RegisterStore.h"
#include "platform/UnicodeText.h"
#include "platform/UserDefaults.h"
#include "ui/commands/PCM91QuickLibraryPresenceProbe.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/library/EffectAboutPopover.h"
#include "ui/library/LibraryLook.h"
#include "ui/library/LibraryViewCommon.h"
#include "ui/library/QuickLibrarySearchField.h"
#include "ui/library/RowComponentListModel.h"
#include "ui/preview/IRPreviewControls.h"

#include <fmt/format.h>

namespace ostrel {

using librarylook::text;

// One line of the list, flattened from the model by refresh. The kind decides which fields count:
// a header has a title but an empty id, a native row has the shared file, and a preset row has its
// own copy of the preset.
struct QuickLibraryPopover::Item {
    enum class Kind { header, native, preset };
    Kind kind = Kind::header;
    std::string id;
    std::string title;
    std::shared_ptr<const NativePresetLibraryItem> native; // one of the shared list's files
    PCMLibraryPreset preset;
};

// Draws one line of items_ and takes its clicks. A row keeps just an index into the owner's list,
// so show has to run again after items_ is rebuilt; otherwise its tooltip and component ID would
// still describe the old entry.
class QuickLibraryPopover::Row final : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit Row(QuickLibraryPopover& owner) : owner_(owner) {}
    void show(int index)
    {
        index_ = index;
        const auto& it = item();
        setComponentID(text(it.id));
        if (it.kind == Item::Kind::preset)
            setTooltip(text(owner_.shown_->rowHelpText(it.preset)));
        else
            setTooltip({});
        repaint();
    }
    // The index is not checked here: it must lie inside the current items_.
    const Item& item() const { return owner_.items_[size_t(index_)]; }
    void paint(juce::Graphics& g) override
    {
        const auto& it = item();
        auto area = getLocalBounds().reduced(8, 0);
        if (it.kind == Item::Kind::header) {
            g.setColour(librarylook::secondary);
            g.setFont(juce::Font(12.0f, juce::Font::bold));
            g.drawText(text(it.title), area, juce::Justification::centredLeft);
            return;
        }
        // highlightedID_ is optional, and an empty optional equals no string, so without a
        // highlight this is false for each row.
        const bool highlighted = owner_.highlightedID_ == it.id;
        if (it.kind == Item::Kind::native) {
            if (highlighted)
                g.fillAll(librarylook::blue.withAlpha(0.55f));
            const auto& preset = it.native->document.preset;
            g.setColour(juce::Colours::yellow);
            g.setFont(juce::Font(14.0f));
            g.drawText(text(preset.name), area.removeFromLeft(area.getWidth() * 2 / 3),
                       juce::Justification::centredLeft);
            g.setColour(librarylook::secondary);
            g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 11.0f, 0));
            g.drawText(text(PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram)), area,
                       juce::Justification::centredRight);
            return;
        }
        const auto& preset = it.preset;
        // A slot chosen for a range store is cyan even when it is also the highlighted row.
        if (owner_.isSelectedForRangeStore(preset))
            g.fillAll(librarylook::cyan.withAlpha(0.28f));
        else if (highlighted)
            g.fillAll(librarylook::blue.withAlpha(0.55f));
        g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::bold));
        g.setColour(librarylook::cyan);
        g.drawText(text(PCMLibraryPreset::locationLabel(preset.bank, preset.program)), area.removeFromLeft(62),
                   juce::Justification::centredLeft);
        area.removeFromLeft(10);
        // The comparison is made in offline mode alone; online, the name stays white and the NOT
        // IN PCM mark is left out.
        const bool differs =
            owner_.session_->offlineMode() && owner_.common_.library().offlineSlotDiffersFromPCM(preset.bank, preset.program);
        g.setFont(juce::Font(14.0f));
        g.setColour(differs ? librarylook::amber : juce::Colours::white);
        // The name takes half of what is left, and the star and the mark follow it inside that
        // half. With 472 px, 62 for the location and 10 for the gap leave 400, so the name half is
        // 200. A name 80 px wide takes 88, the star 16, and 96 remain for the mark; the algorithm
        // name has the other 200.
        auto nameArea = area.removeFromLeft(area.getWidth() / 2);
        const int nameWidth = std::min(nameArea.getWidth(), g.getCurrentFont().getStringWidth(text(preset.name)) + 8);
        g.drawText(text(preset.name), nameArea.removeFromLeft(nameWidth), juce::Justification::centredLeft);
        if (owner_.shown_->isFavorite(preset.id())) {
            g.setColour(juce::Colours::yellow);
            g.drawText(juce::String::fromUTF8("\xe2\x98\x85"), nameArea.removeFromLeft(16),
                       juce::Justification::centred);
        }
        if (differs) {
            g.setColour(librarylook::amber);
            g.setFont(juce::Font(11.0f, juce::Font::bold));
            g.drawText("NOT IN PCM", nameArea, juce::Justification::centredLeft);
        }
        g.setFont(juce::Font(12.0f));
        g.setColour(librarylook::secondary);
        g.drawText(text(preset.algorithmName), area, juce::Justification::centredRight);
    }
    void mouseUp(const juce::MouseEvent& event) override
    {
        // A copy, not a reference: the actions below can lead to a refresh that clears items_, and
        // the queued menu code needs the entry after this call has returned.
        const auto it = item();
        if (event.mods.isPopupMenu()) {
            // The menu opens from the queue, after the mouse event is over. By then the row may
            // show another entry or be gone, so the closure holds the owner, its lifetime token
            // and the copied item, but not the row itself.
            owner_.queue_.async([owner = &owner_, alive = std::weak_ptr<int>(owner_.lifetime_), it] {
                if (alive.expired())
                    return;
                if (it.kind == Item::Kind::preset)
                    owner->presetRowMenu(it.preset).showMenuAsync(
                        juce::PopupMenu::Options(), [owner, alive, preset = it.preset](int chosen) {
                            // The token is tested again, since the popover can close while the
                            // menu is open. A result of 0 means the menu was dismissed without a
                            // choice.
                            if (!alive.expired() && chosen > 0)
                                owner->choosePresetRowMenuItem(preset, chosen);
                        });
                else if (it.kind == Item::Kind::native)
                    owner->showNativeMenu(*it.native);
            });
            return;
        }
        // Releasing the button after a drag is no click, so it neither loads a preset nor changes
        // the range.
        if (!event.mouseWasClicked())
            return;
        // Headers match neither branch and ignore clicks. For presets, isCommandDown means Ctrl on
        // Windows and Linux and Cmd on macOS.
        if (it.kind == Item::Kind::native)
            owner_.load(QuickLibraryModel::Entry{*it.native});
        else if (it.kind == Item::Kind::preset)
            owner_.slotClicked(it.preset, event.mods.isShiftDown(), event.mods.isCommandDown());
    }

private:
    QuickLibraryPopover& owner_;
    int index_ = 0;
};

QuickLibraryPopover::QuickLibraryPopover(std::shared_ptr<EditorSessionView> session,
                                         std::shared_ptr<UserDefaults> defaults, MainQueue& queue, bool showsReadStatus,
                                         Callbacks callbacks, std::string initialSearch)
    : session_(std::move(session)), defaults_(std::move(defaults)), queue_(queue), showsReadStatus_(showsReadStatus),
      callbacks_(std::move(callbacks)), initialSearch_(std::move(initialSearch)), preview_(IRPreviewPlayer::shared()),
      refresh_(queue, [this] { refresh(); })
{
    setComponentID("quick-library");
    probe_ = std::make_unique<PCM91QuickLibraryPresenceProbe>();
    addAndMakeVisible(*probe_);
    title_.setText(juce::String::fromUTF8("Quick Library"), juce::dontSendNotification);
    title_.setFont(juce::Font(15.0f, juce::Font::bold));
    addAndMakeVisible(title_);
    // The shared player may be null; then no preview controls are made, and resized leaves their
    // space to the header.
    if (preview_) {
        previewControls_ = std::make_unique<IRPreviewControls>(preview_, true, [this] {
            // A new token goes to the search field with the next refresh, which is how this
            // callback asks for the keyboard focus to return there.
            ++searchFocusToken_;
            refresh();
        });
        addAndMakeVisible(*previewControls_);
    }
    librarylook::caption(count_);
    count_.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(count_);
    for (const auto scope : allLibraryScopes) {
        // The reference is to the button on the heap, not to the vector's element, so it stays
        // valid while later buttons make the vector grow.
        auto& button = *scopeButtons_.emplace_back(std::make_unique<juce::TextButton>(rawValue(scope)));
        button.setColour(juce::TextButton::buttonOnColourId, librarylook::blue);
        // A click on a scope must not take the keyboard from the search field; the other buttons
        // and the list are set up the same way.
        button.setWantsKeyboardFocus(false);
        button.onClick = [this, scope] { setScope(scope); };
        addAndMakeVisible(button);
    }
    QuickLibrarySearchField::Callbacks field;
    field.textChanged = [this](const std::string& t) {
        search_ = t;
        refresh();
    };
    field.command = [this](QuickLibraryKeyCommand c) { return handle(c); };
    searchField_ =
        std::make_unique<QuickLibrarySearchField>(queue_, "Name, algorithm or description", true, std::move(field));
    addAndMakeVisible(*searchField_);
    clear_.setButtonText(juce::String::fromUTF8("\xe2\x9c\x95"));
    clear_.setWantsKeyboardFocus(false);
    clear_.onClick = [this] {
        // search_ is the query the model filters by, so it is emptied along with the visible text.
        search_.clear();
        searchField_->replaceText(search_);
        refresh();
    };
    addChildComponent(clear_);
    history_.setTitle("Search history");
    history_.setTooltip(text("Search history \u00B7 a query is kept when it loads a preset"));
    history_.setWantsKeyboardFocus(false);
    history_.onClick = [this] { showHistoryMenu(); };
    addAndMakeVisible(history_);
    rangeToggle_.setTooltip(
        juce::String::fromUTF8("Click a slot, Shift-click to add a run, Ctrl-click to add or remove "
                               "one, then store the current edit into all of them."));
    rangeToggle_.setWantsKeyboardFocus(false);
    rangeToggle_.onClick = [this] {
        rangeMode_ = rangeToggle_.getToggleState();
        // Leaving range mode drops the chosen slots, so switching it on again starts with none.
        if (!rangeMode_)
            storeSelection_.reset();
        refresh();
    };
    addChildComponent(rangeToggle_);
    librarylook::caption(rangeText_);
    addChildComponent(rangeText_);
    rangeStore_.setWantsKeyboardFocus(false);
    rangeStore_.onClick = [this] {
        // Both are tested at click time: the selection is optional and is dereferenced in the
        // call, and the owner may have supplied no callback.
        if (storeSelection_ && callbacks_.storeRangeHere)
            callbacks_.storeRangeHere(storeSelection_->bank,
                                      {storeSelection_->programs.begin(), storeSelection_->programs.end()});
    };
    addChildComponent(rangeStore_);
    // The model asks for the row count through this closure each time, so it follows items_
    // without being told of a change; the rows it creates point back to this popover.
    listModel_ = std::make_unique<RowComponentListModel<Row>>([this] { return int(items_.size()); },
                                                              [this] { return std::make_unique<Row>(*this); });
    list_ = std::make_unique<juce::ListBox>("Quick Library", listModel_.get());
    list_->setRowHeight(26);
    list_->setWantsKeyboardFocus(false);
    list_->setColour(juce::ListBox::backgroundColourId, librarylook::darkestPanel.brighter(0.05f));
    addAndMakeVisible(*list_);
    librarylook::caption(readStatus_);
    readStatus_.setComponentID("quick-library.read-status");
    addChildComponent(readStatus_);
    about_ = std::make_unique<EffectAboutPopover>([this] { setAbout(std::nullopt); });
    addChildComponent(*about_);

    // Starts as the stored scope, so the first refresh does not see a change of scope.
    lastScope_ = defaults_->stringValue(scopeKey, "All");
    // Session changes and writes to the stored scope both go through refresh_ rather than calling
    // refresh directly.
    refresh_.observe(session_->objectWillChange());
    subscriptions_.push_back(common_.onStoredChange({scopeKey}, [this] { refresh_.schedule(); }));
    // A change of size calls resized, which uses the probe, the search field, the list and the
    // info panel without null checks. They must all exist before this line.
    setSize(width, height);
    refresh();
}

QuickLibraryPopover::~QuickLibraryPopover()
{
    if (appeared_)
        disappeared();
    // The list is destroyed here, while the model and the items_ its rows read still exist;
    // members are torn down only after this body ends.
    list_.reset();
}

QuickLibraryModel QuickLibraryPopover::model() const
{
    // Each call builds a new model from the current inputs, with the search text taken from
    // search_. Commands use such a fresh model, while the rows draw from the copy refresh left in
    // shown_.
    auto inputs = common_.modelInputs<QuickLibraryModel::Inputs>(scopeKey);
    inputs.search = search_;
    return QuickLibraryModel(std::move(inputs));
}

std::string QuickLibraryPopover::countText() const
{
    return count_.getText().toStdString();
}

std::string QuickLibraryPopover::readStatusText() const
{
    return readStatus_.getText().toStdString();
}

void QuickLibraryPopover::setScope(LibraryScope scope)
{
    // The scope lives in the user defaults, not in a member. refresh reads it back from there, so
    // a change written by another view takes the same path as a click here.
    defaults_->set(scopeKey, std::string(rawValue(scope)));
    refresh();
}

bool QuickLibraryPopover::storeRangeAvailable() const
{
    // Range storing needs a callback from the owner and a scope of exactly one register bank, R0
    // or R1; in other scopes the range controls are hidden.
    const auto s = libraryScope(defaults_->stringValue(scopeKey, "All"));
    return callbacks_.storeRangeHere && (s == LibraryScope::r0 || s == LibraryScope::r1);
}

bool QuickLibraryPopover::isSelectedForRangeStore(const PCMLibraryPreset& preset) const
{
    // The bank is compared as well as the program, because the same program number exists in more
    // than one bank.
    return rangeMode_ && storeRangeAvailable() && storeSelection_ && storeSelection_->bank == preset.bank &&
           storeSelection_->programs.contains(preset.program);
}

bool QuickLibraryPopover::isInStoreRange(const PCMLibraryPreset& preset) const
{
    // A single chosen slot does not count as a range. With slots 3 and 4 chosen, the menu on slot
    // 3 stores into both; with slot 3 alone, it is an ordinary store into that slot.
    return isSelectedForRangeStore(preset) && storeSelection_->programs.size() >= 2;
}

bool QuickLibraryPopover::handle(QuickLibraryKeyCommand command)
{
    switch (command) {
    case QuickLibraryKeyCommand::moveUp:
    case QuickLibraryKeyCommand::moveDown: setHighlight(model().movedHighlight(highlightedID_, command)); break;
    case QuickLibraryKeyCommand::load:
        if (const auto entry = model().entry(highlightedID_))
            load(*entry);
        break;
    case QuickLibraryKeyCommand::close:
        // Closing works in two steps: the first command shuts an open info panel, and the next one
        // dismisses the popover.
        if (aboutPreset_)
            setAbout(std::nullopt);
        else if (callbacks_.dismiss)
            callbacks_.dismiss();
        break;
    }
    // Returns true for each command, also when there was no highlighted entry to load.
    return true;
}

void QuickLibraryPopover::load(const QuickLibraryModel::Entry& entry)
{
    // The query is kept here, at the one point through which clicks and the load key both pass,
    // and not while it is being typed.
    common_.rememberSearch(search_);
    if (const auto* native = std::get_if<NativePresetLibraryItem>(&entry))
        common_.library().openNativePreset(native->document, callbacks_.onLoaded);
    else
        common_.library().loadLibraryPresetForEditing(std::get<PCMLibraryPreset>(entry), callbacks_.onLoaded);
}

void QuickLibraryPopover::select(const QuickLibraryModel::Entry& entry)
{
    const auto id = QuickLibraryModel::entryID(entry);
    // Read before the highlight is overwritten: a first selection shows the info, and selecting
    // the same preset again also asks for a preview.
    const bool wasHighlighted = highlightedID_ == id;
    highlightedID_ = id;
    if (const auto* native = std::get_if<NativePresetLibraryItem>(&entry)) {
        setAbout(LibraryPageModel::nativeInfoPreset(*native));
    } else {
        const auto& preset = std::get<PCMLibraryPreset>(entry);
        setAbout(preset);
        if (wasHighlighted)
            common_.previewIfFactory(preset);
    }
    refresh();
}

void QuickLibraryPopover::setHighlight(std::optional<std::string> id)
{
    // Without a change there is nothing to redraw, and an open info panel is not shown again.
    if (highlightedID_ == id)
        return;
    highlightedID_ = std::move(id);
    refresh();
    // refresh has just rebuilt items_, so the row number is looked up now; an index found earlier
    // could point at another entry. Headers have empty ids and are skipped.
    if (highlightedID_)
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].id == *highlightedID_ && items_[i].kind != Item::Kind::header)
                list_->scrollToEnsureRowIsOnscreen(int(i));
    // An open info panel follows the highlight as it moves; a closed one stays closed.
    if (aboutPreset_)
        showHighlightedInfo();
}

void QuickLibraryPopover::setAbout(std::optional<PCMLibraryPreset> preset)
{
    // Taken before the assignment, since showInfo is told both the new preset and whether the
    // panel was already open. An empty preset closes the panel.
    const bool wasOpen = aboutPreset_.has_value();
    aboutPreset_ = std::move(preset);
    common_.showInfo(*about_, escapeID_, aboutPreset_, wasOpen,
                     [this, alive = std::weak_ptr<int>(lifetime_)] { return !alive.expired() && dismissAbout(); });
    // The panel gets its bounds in resized, and only while it is visible, so the layout runs again
    // after each change.
    resized();
}

bool QuickLibraryPopover::showHighlightedInfo()
{
    const auto entry = model().entry(highlightedID_);
    if (!entry)
        return false;
    if (const auto* native = std::get_if<NativePresetLibraryItem>(&*entry)) {
        setAbout(LibraryPageModel::nativeInfoPreset(*native));
    } else {
        const auto& preset = std::get<PCMLibraryPreset>(*entry);
        setAbout(preset);
        common_.previewIfFactory(preset);
    }
    return true;
}

bool QuickLibraryPopover::dismissAbout()
{
    // False says that nothing was open, so the caller can tell this from an Esc that did close the
    // panel.
    if (!aboutPreset_)
        return false;
    setAbout(std::nullopt);
    return true;
}

void QuickLibraryPopover::focusSearch()
{
    setAbout(std::nullopt);
    // Raising the token does nothing alone; the refresh that follows passes it to the search
    // field.
    ++searchFocusToken_;
    refresh();
}

void QuickLibraryPopover::cycleScope()
{
    setScope(nextLibraryScope(model().scope()));
}

void QuickLibraryPopover::slotClicked(const PCMLibraryPreset& preset, bool shift, bool ctrl)
{
    // In range mode a click on a register slot edits the selection and loads nothing. Once the
    // mode is off, or the scope is neither R0 nor R1, the same click loads the preset.
    if (rangeMode_ && storeRangeAvailable() && isRegisterBank(preset.bank)) {
        LibraryViewCommon::chooseRangeSlot(storeSelection_, preset, shift, ctrl);
        refresh();
        return;
    }
    load(QuickLibraryModel::Entry{preset});
}

LibraryViewCommon::Actions QuickLibraryPopover::actions()
{
    return {[this] { refresh(); }, callbacks_.onLoaded, callbacks_.copyToRegister, callbacks_.reveal};
}

juce::PopupMenu QuickLibraryPopover::presetRowMenu(const PCMLibraryPreset& preset)
{
    juce::PopupMenu menu;
    common_.addLoadItems(menu, model().isFavorite(preset.id()));
    if (isRegisterBank(preset.bank)) {
        menu.addSeparator();
        // The title names the whole range when this row belongs to it, and choosePresetRowMenuItem
        // makes the same test to pick the callback. The two must agree, or the menu would promise
        // one store and do another.
        const auto title =
            isInStoreRange(preset)
                ? "Store Current Edit to " +
                      RegisterStore::slotListText(storeSelection_->bank,
                                                  {storeSelection_->programs.begin(), storeSelection_->programs.end()})
                : std::string("Store Current Edit Here");
        menu.addItem(7, text(title), common_.storeRule());
    }
    menu.addSeparator();
    menu.addItem(8, "Show Info");
    return menu;
}

void QuickLibraryPopover::choosePresetRowMenuItem(const PCMLibraryPreset& preset, int itemID)
{
    // The load items get the first look at the number, so 7 and 8 must stay different from the
    // numbers addLoadItems uses.
    if (common_.chooseLoadItem(preset, itemID, actions()))
        return;
    switch (itemID) {
    case 7:
        if (isInStoreRange(preset) && callbacks_.storeRangeHere)
            callbacks_.storeRangeHere(storeSelection_->bank,
                                      {storeSelection_->programs.begin(), storeSelection_->programs.end()});
        else if (callbacks_.storeHere)
            callbacks_.storeHere(preset.bank, preset.program);
        break;
    case 8: select(QuickLibraryModel::Entry{preset}); break;
    default: break;
    }
}

void QuickLibraryPopover::showNativeMenu(const NativePresetLibraryItem& item)
{
    common_.showNativeMenu(item, model().isFavorite(LibraryStoredLists::nativeRowID(item.url.string())), actions(),
                           [this, item] { select(QuickLibraryModel::Entry{item}); });
}

void QuickLibraryPopover::showHistoryMenu()
{
    common_.showHistoryMenu(history_, [this](const std::string& entry) {
        search_ = entry;
        searchField_->replaceText(entry);
        ++searchFocusToken_;
        refresh();
    });
}

void QuickLibraryPopover::refresh()
{
    const auto scopeText = defaults_->stringValue(scopeKey, "All");
    // The chosen slots belong to one bank, so a change of scope drops them: slots picked in R0
    // must not remain once R1 is shown. Range mode itself stays on.
    if (scopeText != lastScope_) {
        lastScope_ = scopeText;
        storeSelection_.reset();
    }
    // Rows read shown_ for their tooltips and stars, so it has to be replaced before they are
    // updated below.
    shown_.emplace(model());
    const auto& m = *shown_;
    for (size_t i = 0; i < scopeButtons_.size(); ++i)
        scopeButtons_[i]->setToggleState(allLibraryScopes[i] == m.scope(), juce::dontSendNotification);
    count_.setText(text(fmt::format("{} shown", m.shownCount())), juce::dontSendNotification);
    searchField_->update(search_, searchFocusToken_);
    clear_.setVisible(!search_.empty());
    const bool range = storeRangeAvailable();
    rangeToggle_.setVisible(range);
    rangeToggle_.setToggleState(rangeMode_, juce::dontSendNotification);
    rangeText_.setVisible(range);
    rangeText_.setText(rangeMode_ ? "Click, Shift-click, Ctrl-click slots" : "Store into several slots",
                       juce::dontSendNotification);
    // The selection is tested here because the button title dereferences it.
    const bool storeShown = range && rangeMode_ && storeSelection_;
    rangeStore_.setVisible(storeShown);
    if (storeShown)
        rangeStore_.setButtonText(
            text("Store Current Edit to " +
                 RegisterStore::slotListText(storeSelection_->bank,
                                             {storeSelection_->programs.begin(), storeSelection_->programs.end()}) +
                 "\u2026"));
    rangeStore_.setEnabled(common_.storeRule());
    readStatus_.setVisible(showsReadStatus_);
    const auto& status = session_->readStatus();
    readStatus_.setText(text(status ? *status : "Choose a preset to load it in VOR 91 and Edit."),
                        juce::dontSendNotification);

    // The list is built afresh: a header and its files for each native folder, then one header
    // with the filtered presets. The last header is added even if no preset matches, so items_ is
    // not empty afterwards.
    items_.clear();
    for (const auto& [folder, files] : NativePresetFolderGroup::groupedBy(
             m.filteredNativePresets(), [](const NativePresetLibraryItem* item) -> const std::string& { return item->folder; })) {
        items_.push_back({Item::Kind::header,
                          {},
                          folder.empty() ? "Native Presets" : "Native Presets \u00B7 " + nativePresetFolderTitle(folder),
                          nullptr,
                          {}});
        for (const auto* file : files)
            items_.push_back({Item::Kind::native, file->url.string(), {}, m.inputs().nativeFiles.share(*file), {}});
    }
    items_.push_back({Item::Kind::header, {}, "VOR 91", nullptr, {}});
    for (const auto& preset : m.filteredPresets())
        items_.push_back({Item::Kind::preset, preset.id(), {}, nullptr, preset});
    // items_ must be complete by now, since the list asks for its row count through the model.
    // Rows out of view have no component, so the cast gives null and they are passed over; visible
    // ones take over their new entry.
    list_->updateContent();
    for (int i = 0; i < int(items_.size()); ++i)
        if (auto* row = dynamic_cast<Row*>(list_->getComponentForRowNumber(i)))
            row->show(i);
    list_->repaint();
    // The clear button, range controls and read status may just have been shown or hidden, and the
    // layout depends on them.
    resized();
}

void QuickLibraryPopover::parentHierarchyChanged()
{
    // This is called for any change among the parents. The peer test waits until the popover is in
    // a real window, and appeared_ keeps the hooks from being registered twice.
    if (!appeared_ && getPeer() != nullptr)
        appeared();
}

void QuickLibraryPopover::appeared()
{
    appeared_ = true;
    session_->scanNativePresetFolder();
    // The initial search fills an empty field and does not overwrite a query that is already
    // there.
    if (search_.empty() && !initialSearch_.empty()) {
        search_ = initialSearch_;
        searchField_->replaceText(search_);
        refresh();
    }
    // The hooks are stored outside this object and can be called after it is gone, so each closure
    // tests the token before it touches a member.
    const std::weak_ptr<int> alive = lifetime_;
    auto& hooks = common_.fillCommandHooks<QuickLibraryCommandHooks>(*this, alive);
    hooks.dismissAbout = [this, alive] { return !alive.expired() && dismissAbout(); };
    hooks.showHighlightedInfo = [this, alive] { return !alive.expired() && showHighlightedInfo(); };
    common_.keyHooks().quickLibraryEscape = hooks.dismissAbout;
    // Esc closes the info first (an escape handler, asked before the presentations), then the
    // Quick Library itself.
    common_.keyHooks().pushDismissal(escapeID_, [this, alive] {
        if (!alive.expired() && callbacks_.dismiss)
            callbacks_.dismiss();
    });
}

void QuickLibraryPopover::disappeared()
{
    appeared_ = false;
    // The player is shared and can outlive the popover, so it has to be told to stop.
    if (preview_)
        preview_->stop();
    // Undoes what appeared and the info panel registered, so that later key presses no longer
    // reach this popover.
    QuickLibraryCommandHooks::of(common_.addressee()) = {};
    common_.keyHooks().quickLibraryEscape = nullptr;
    common_.keyHooks().removeDismissal(escapeID_);
    common_.keyHooks().escapeHandlers.erase(escapeID_);
}

void QuickLibraryPopover::paint(juce::Graphics& g)
{
    g.setColour(librarylook::darkestPanel);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 10.0f);
    g.setColour(librarylook::cyan.withAlpha(0.5f));
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(0.5f), 10.0f, 1.0f);
    g.setColour(librarylook::fieldBackground);
    // The popover paints the field's background, 8 px wider on each side and 6 px taller above and
    // below than the field. The field is 24 px high, so the box is 36 and reaches 3 px out of its
    // 30 px row, into the 10 px gaps.
    g.fillRoundedRectangle(searchField_->getBounds().toFloat().expanded(8.0f, 6.0f), 7.0f);
}

void QuickLibraryPopover::resized()
{
    auto area = getLocalBounds().reduced(14);
    probe_->setBounds(0, 0, 1, 1);
    auto header = area.removeFromTop(26);
    title_.setBounds(header.removeFromLeft(140));
    count_.setBounds(header.removeFromRight(90));
    if (previewControls_)
        previewControls_->setBounds(
            header.removeFromRight(std::min(header.getWidth(), previewControls_->preferredWidth())));
    area.removeFromTop(10);
    auto search = area.removeFromTop(30);
    auto scopes = search.removeFromLeft(300);
    // The division rounds down, so a few of the 300 px may stay free to the right of the last
    // button.
    const int w = scopes.getWidth() / int(scopeButtons_.size());
    for (auto& b : scopeButtons_)
        b->setBounds(scopes.removeFromLeft(w));
    search.removeFromLeft(16);
    history_.setBounds(search.removeFromRight(28));
    if (clear_.isVisible())
        clear_.setBounds(search.removeFromRight(24));
    searchField_->setBounds(search.reduced(0, 3));
    area.removeFromTop(10);
    // Hidden rows take no space. The list starts at y = 90 (14 + 26 + 10 + 30 + 10) without the
    // range row and at 126 with it; a visible read status takes 30 px from the bottom.
    if (rangeToggle_.isVisible()) {
        auto range = area.removeFromTop(26);
        rangeToggle_.setBounds(range.removeFromLeft(80));
        if (rangeStore_.isVisible())
            rangeStore_.setBounds(range.removeFromRight(260));
        rangeText_.setBounds(range);
        area.removeFromTop(10);
    }
    if (readStatus_.isVisible()) {
        readStatus_.setBounds(area.removeFromBottom(20));
        area.removeFromBottom(10);
    }
    list_->setBounds(area);
    // The info panel is placed against the whole popover, not the remaining area, so it lies over
    // the list instead of shrinking it.
    if (about_->isVisible())
        about_->setBounds(LibraryViewCommon::aboutBounds(getLocalBounds(), *about_));
}

} // namespace ostrel
