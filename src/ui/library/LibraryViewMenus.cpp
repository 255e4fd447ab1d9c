/*
 * Builds the menu for a preset or native row and maps a chosen item ID to its action, and runs the
 * in-row rename from start to end. A rename lives in renamingPresetID_ and renameText_:
 * beginRename sets them, refresh() lets the matching row put up its field, and commitRename or
 * endRename finishes. While a rename is open, the inlineRenameEscape hook routes Esc to
 * cancelRenameIfActive. Deferred rename work holds a weak_ptr to lifetime_ and does nothing once
 * the page has gone.
 */
#include "ui/library/LibraryView.h"

#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/LibraryPresetFiles.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UnicodeText.h"
#include "protocol/PCM91SysEx.h"
#include "ui/library/LibraryLook.h"
#include "ui/library/PCM91InlineNameField.h"

// The Library page's row menus, what their items run, and the rename of a register slot in its
// row.

namespace ostrel {

using librarylook::text;

void LibraryView::beginRename(const PCMLibraryPreset& preset)
{
    // A slot without a dumped effect can't be renamed, matching the disabled Rename item in
    // presetMenu.
    if (!common_.library().registerSlotHasDumpedEffect(preset.bank, preset.program))
        return;
    selectedRowID_ = LibraryStoredLists::presetRowID(preset.bank, preset.program);
    renameText_ = preset.name;
    renamingPresetID_ = preset.id();
    common_.keyHooks().inlineRenameEscape = [this, alive = std::weak_ptr<int>(lifetime_)] {
        return !alive.expired() && cancelRenameIfActive();
    };
    // Must come last: the rows read the ID and text set above when they decide whether to show a
    // field.
    refresh();
}

void LibraryView::commitRename(const PCMLibraryPreset& preset, int direction, const std::string& name)
{
    // A commit queued before the rename ended or moved to another slot is dropped here.
    if (renamingPresetID_ != preset.id())
        return;
    const auto newName = PCM91SysEx::sanitizedLexiconText(name, 12);
    std::optional<PCMLibraryPreset> next;
    // The neighbour is picked before the rename is sent, so the order is the one the list had
    // under the old name. The preset itself is let in without a dumped effect so that it can be
    // found. With direction 1 on the last of 5 slots, position is 5, next stays empty and the
    // rename ends.
    if (direction != 0) {
        const auto m = model();
        std::vector<PCMLibraryPreset> order;
        for (const auto& bank : common_.library().libraryBanks())
            for (const auto& p : m.visiblePresets(bank.id))
                if (p.id() == preset.id() || common_.library().registerSlotHasDumpedEffect(p.bank, p.program))
                    order.push_back(p);
        const auto found =
            std::ranges::find_if(order, [&](const PCMLibraryPreset& p) { return p.id() == preset.id(); });
        if (found != order.end()) {
            const auto position = (found - order.begin()) + direction;
            if (position >= 0 && position < std::ptrdiff_t(order.size()))
                next = order[size_t(position)];
        }
    }
    const auto trimmedNew = trimmingSpaces(newName);
    // A blank name, or one that differs just in outer spaces, sends nothing and keeps the old
    // name.
    if (!trimmedNew.empty() && trimmedNew != trimmingSpaces(preset.name))
        common_.library().renameRegisterPreset(preset, newName);
    if (next)
        beginRename(*next);
    else
        endRename(true);
}

void LibraryView::endRename(bool refocusList)
{
    if (!renamingPresetID_)
        return;
    // Cleared before refresh(), because a row drops its field when its preset no longer matches
    // this ID.
    renamingPresetID_.reset();
    common_.keyHooks().inlineRenameEscape = nullptr;
    refresh();
    if (refocusList && list_->isShowing())
        list_->grabKeyboardFocus();
}

bool LibraryView::cancelRenameIfActive()
{
    // False tells the hook that no rename was open, so Esc was not used here. Calling endRename
    // directly would also clear the hook while its own lambda may still be running.
    if (!renamingPresetID_)
        return false;
    // The field goes once the key that ended it is over.
    queue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired())
            endRename(true);
    });
    return true;
}

void LibraryView::exportRegisterPresetFile(const PCMLibraryPreset& preset)
{
    presetFiles_->save(preset);
}

void LibraryView::importRegisterPresetFile(const PCMLibraryPreset& destination)
{
    presetFiles_->load(destination);
}

LibraryViewCommon::Actions LibraryView::actions()
{
    // Filled by position, so the order must follow the members of LibraryViewCommon::Actions.
    return {[this] { refresh(); }, callbacks_.showEditor, callbacks_.copyToRegister, callbacks_.reveal};
}

juce::PopupMenu LibraryView::presetMenu(const PCMLibraryPreset& preset)
{
    juce::PopupMenu menu;
    // The IDs from here share one menu with 8 and 10 to 13 below, so they must not collide;
    // choosePresetMenuItem switches on the same numbers.
    common_.addLoadItems(menu, model().isFavorite(preset.id()));
    menu.addSeparator();
    menu.addItem(8, "Show Info");
    if (!isRegisterBank(preset.bank))
        return menu;
    menu.addSeparator();
    menu.addItem(10, juce::String::fromUTF8("Save Preset File\xe2\x80\xa6"),
                 common_.library().registerSlotInReceivedDump(preset.bank, preset.program));
    menu.addItem(11, juce::String::fromUTF8("Load Preset File Here\xe2\x80\xa6"), common_.destinationRule());
    const bool dumped = common_.library().registerSlotHasDumpedEffect(preset.bank, preset.program);
    // The hint to read the presets shows when online without a dump. Offline without one, the
    // plain label appears, still disabled.
    menu.addItem(12,
                 text(session_->offlineMode() || dumped ? "Rename\u2026" : "Rename\u2026 (Read all PCM presets first)"),
                 dumped);
    menu.addItem(13,
                 text(inStoreSelection(preset) ? "Store Current Edit to " + storeTargetText(preset.bank, preset.program)
                                               : std::string("Store Current Edit Here")),
                 common_.storeRule());
    return menu;
}

void LibraryView::choosePresetMenuItem(const PCMLibraryPreset& preset, int itemID)
{
    // The shared load items get the first look at the ID; the switch sees what they did not take.
    if (common_.chooseLoadItem(preset, itemID, actions()))
        return;
    switch (itemID) {
    case 8: showInfo(LibraryStoredLists::presetRowID(preset.bank, preset.program), preset, true); break;
    case 10: exportRegisterPresetFile(preset); break;
    case 11: importRegisterPresetFile(preset); break;
    case 12: beginRename(preset); break;
    case 13: storeCurrentEdit(preset.bank, preset.program); break;
    default: break;
    }
}

juce::PopupMenu LibraryView::nativeMenu(const NativePresetLibraryItem& item)
{
    const auto id = LibraryStoredLists::nativeRowID(item.url.string());
    // The lambda keeps its own copy of item, since the menu runs after this call has returned.
    return common_.nativeMenu(item, model().isFavorite(id), actions(),
                              [this, item, id] { showInfo(id, LibraryPageModel::nativeInfoPreset(item), false); });
}

void LibraryView::showNativeMenu(const NativePresetLibraryItem& item)
{
    nativeMenu(item).showMenuAsync(juce::PopupMenu::Options());
}

} // namespace ostrel
