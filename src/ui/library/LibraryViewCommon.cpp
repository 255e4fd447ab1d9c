/*
 * Works out what the session allows at the moment, builds the row menus from those answers and
 * carries out the items chosen. The rules, the preset list and the stored strings are read again
 * on each call, so views that share a session and user defaults work from the same state. Changes
 * to the favourites and the search history are written to the defaults, where onStoredChange()
 * listens; loads go to the session's library, with follow-up steps taken from the caller's
 * Actions.
 */
#include "ui/library/LibraryViewCommon.h"

#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/LibraryPageModel.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "editor/preview/FavoritePresets.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/library/EffectAboutPopover.h"
#include "ui/library/LibraryLook.h"

#include <algorithm>

namespace ostrel {

using librarylook::text;

LibraryViewCommon::LibraryViewCommon(std::shared_ptr<EditorSessionView> session,
                                     std::shared_ptr<UserDefaults> defaults, std::shared_ptr<IRPreviewPlayer> preview)
    : session_(std::move(session)), defaults_(std::move(defaults)), preview_(std::move(preview))
{
}

EditorSessionLibraryView& LibraryViewCommon::library() const
{
    return *EditorSessionLibraryView::of(*session_);
}

SessionCommandKey LibraryViewCommon::addressee() const
{
    return session_->commandKey();
}

CantorelKeyHooks& LibraryViewCommon::keyHooks() const
{
    return CantorelKeyHooks::of(addressee());
}

const NativePresetFileList& LibraryViewCommon::nativePresetFiles() const
{
    return session_->nativePresetFiles();
}

std::vector<PCMLibraryPreset> LibraryViewCommon::listedPresets() const
{
    const auto& presets = library().libraryPresets();
    return session_->offlineMode() ? offlineLibraryPresets(presets, library().offlineRegisterBanks()) : presets;
}

bool LibraryViewCommon::destinationRule() const
{
    return session_->hasMIDIDestination() || session_->offlineMode();
}

// Online, both directions are needed: with a destination but no source, destinationRule() holds
// and this does not, so a preset can be sent to the device but not opened from it. Offline needs
// neither port.
bool LibraryViewCommon::fullRouteRule() const
{
    return session_->offlineMode() || (session_->hasMIDIDestination() && library().hasMIDISource());
}

bool LibraryViewCommon::storeRule() const
{
    return session_->effect().has_value() && !library().isStoreRangeRunning() && destinationRule();
}

void LibraryViewCommon::chooseRangeSlot(std::optional<RegisterSlotSelection>& selection,
                                        const PCMLibraryPreset& preset, bool shift, bool ctrl)
{
    // With nothing selected there is no slot to extend from, so Shift and Ctrl are ignored: a
    // first Shift click on program 7 selects 7 alone.
    if (!selection)
        selection = RegisterSlotSelection::make(preset.bank, {preset.program});
    else
        selection->select(preset.bank, preset.program, shift, ctrl);
}

// Adds the two shared lists so that a view names only its own keys. The listener is told which key
// changed and filters by this list, which it owns because it outlives the call.
Subscription LibraryViewCommon::onStoredChange(std::vector<std::string> keys, std::function<void()> changed) const
{
    keys.push_back(LibraryStoredLists::favoritesKey);
    keys.push_back(LibraryStoredLists::searchHistoryKey);
    return defaults_->onChange([keys = std::move(keys), changed = std::move(changed)](const std::string& key) {
        if (std::ranges::find(keys, key) != keys.end())
            changed();
    });
}

std::string LibraryViewCommon::stored(const char* key, const std::string& fallback) const
{
    return defaults_->stringValue(key, fallback);
}

void LibraryViewCommon::store(const char* key, const std::string& value) const
{
    defaults_->set(key, value);
}

void LibraryViewCommon::toggleFavorite(const std::string& favoriteID) const
{
    store(LibraryStoredLists::favoritesKey,
          togglingFavoritePreset(favoriteID, stored(LibraryStoredLists::favoritesKey)));
}

void LibraryViewCommon::rememberSearch(const std::string& query) const
{
    const auto history = stored(LibraryStoredLists::searchHistoryKey);
    const auto next = LibraryStoredLists::rememberingQuery(history, query);
    // An unchanged list is not written back, so repeating a query that leaves the history as it
    // was sets off no refresh.
    if (next != history)
        store(LibraryStoredLists::searchHistoryKey, next);
}

void LibraryViewCommon::previewIfFactory(const PCMLibraryPreset& preset) const
{
    if (preview_ && preview_->isEnabled() && !isRegisterBank(preset.bank))
        preview_->preview(preset.bank, preset.program);
}

// The ids must match the cases of chooseLoadItem(), where id 2 counts as unhandled. The enabled
// flags are settled as the menu is built; item 5 has no condition and stays enabled without a
// device.
void LibraryViewCommon::addLoadItems(juce::PopupMenu& menu, bool favorite) const
{
    menu.addItem(1, favorite ? "Remove from Favorites" : "Add to Favorites");
    menu.addSeparator();
    menu.addItem(3, "Load in PCM", destinationRule());
    menu.addItem(4, "Load in PCM and Open in Editor", fullRouteRule());
    menu.addItem(5, "Open Offline in Editor");
    menu.addItem(6, juce::String::fromUTF8("Copy Preset to Register Bank\xe2\x80\xa6"), destinationRule());
}

// True means the id was one of these, even when its callback is empty. Only ids 4 and 5 pass on
// afterLoad.
bool LibraryViewCommon::chooseLoadItem(const PCMLibraryPreset& preset, int itemID, const Actions& actions) const
{
    switch (itemID) {
    case 1:
        toggleFavorite(preset.id());
        if (actions.favoritesChanged)
            actions.favoritesChanged();
        return true;
    case 3: library().loadPresetInPCM(preset); return true;
    case 4: library().loadLibraryPresetForEditing(preset, actions.afterLoad); return true;
    case 5: library().loadLibraryPreset(preset, actions.afterLoad); return true;
    case 6:
        if (actions.copyToRegister)
            actions.copyToRegister(preset);
        return true;
    default: return false;
    }
}

void LibraryViewCommon::showNativeMenu(const NativePresetLibraryItem& item, bool favorite, const Actions& actions,
                                       std::function<void()> showInfo) const
{
    nativeMenu(item, favorite, actions, std::move(showInfo)).showMenuAsync(juce::PopupMenu::Options());
}

// The items carry their own actions, so there are no ids to match up as in the preset menu. The
// menu outlives this call, which is why the actions hold copies of the item, the row ID and the
// callbacks.
juce::PopupMenu LibraryViewCommon::nativeMenu(const NativePresetLibraryItem& item, bool favorite,
                                              const Actions& actions, std::function<void()> showInfo) const
{
    const auto id = LibraryStoredLists::nativeRowID(item.url.string());
    juce::PopupMenu menu;
    menu.addItem(favorite ? "Remove from Favorites" : "Add to Favorites",
                 [this, id, changed = actions.favoritesChanged] {
                     toggleFavorite(id);
                     if (changed)
                         changed();
                 });
    menu.addSeparator();
    menu.addItem("Open Native Preset", destinationRule(), false,
                 [this, item, afterLoad = actions.afterLoad] { library().openNativePreset(item.document, afterLoad); });
    menu.addItem("Show in File Manager", [item, reveal = actions.reveal] {
        if (reveal)
            reveal(item.url);
    });
    menu.addSeparator();
    menu.addItem("Show Info", std::move(showInfo));
    return menu;
}

void LibraryViewCommon::showHistoryMenu(juce::Component& button, std::function<void(const std::string&)> choose) const
{
    const auto history = LibraryStoredLists::entries(stored(LibraryStoredLists::searchHistoryKey));
    juce::PopupMenu menu;
    if (history.empty()) {
        menu.addItem("No search history", false, false, [] {});
    } else {
        juce::PopupMenu remove;
        for (const auto& entry : history) {
            menu.addItem(text(entry), [choose, entry] { choose(entry); });
            // Removal works on the list as stored when the item is chosen, not on the one the menu
            // was built from, so a query remembered meanwhile is kept.
            remove.addItem(text(entry), [this, entry] {
                store(LibraryStoredLists::searchHistoryKey,
                      LibraryStoredLists::removingEntry(stored(LibraryStoredLists::searchHistoryKey), entry));
            });
        }
        menu.addSeparator();
        menu.addSubMenu("Remove from History", remove);
        menu.addItem("Clear Search History", [this] { store(LibraryStoredLists::searchHistoryKey, ""); });
    }
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&button));
}

// The escape handlers belong to the window's key hooks, and escapeID names this view's entry:
// showing another preset replaces the handler, hiding erases it.
void LibraryViewCommon::showInfo(EffectAboutPopover& popover, const UUID& escapeID,
                                 const std::optional<PCMLibraryPreset>& preset, bool wasOpen,
                                 std::function<bool()> escape) const
{
    if (preset) {
        popover.setPreset(*preset);
        popover.setVisible(true);
        popover.toFront(false);
        keyHooks().escapeHandlers[escapeID] = std::move(escape);
    } else {
        popover.setVisible(false);
        keyHooks().escapeHandlers.erase(escapeID);
        // When the popover was already closed, a preview started by other means is left playing.
        if (wasOpen && preview_)
            preview_->stop();
    }
}

// The page caps both sizes. On a page 1000 by 600, a popover 300 wide and 400 high would span 690
// to 990 across, leaving 10 at the right, and 100 to 500 down; one 800 high is cut to 600.
juce::Rectangle<int> LibraryViewCommon::aboutBounds(juce::Rectangle<int> page, const EffectAboutPopover& popover)
{
    const int width = std::min(EffectAboutPopover::width, page.getWidth());
    const int height = std::min(popover.preferredHeight(), page.getHeight());
    return page.withTrimmedRight(10).removeFromRight(width).withSizeKeepingCentre(width, height);
}

} // namespace ostrel
