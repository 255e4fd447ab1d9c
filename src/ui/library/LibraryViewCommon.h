#pragma once

#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/RegisterSlotSelection.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "editor/session/PCMFactoryPresetDetail.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionCommandKey.h"
#include "platform/Published.h"
#include "platform/UUID.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class CantorelKeyHooks;
class EditorSessionLibraryView;
class EditorSessionView;
class IRPreviewPlayer;
class EffectAboutPopover;
class UserDefaults;

// What the Library page and the Quick Library do alike: they read the same session and stored
// lists, offer the same row menus and show a row's info the same way. Each view keeps one.
// Main thread only.
class LibraryViewCommon {
public:
    // Where the row menus' actions go on: the view's refresh after a favourite changed, after a
    // load, and the window's own sheets and file manager.
    struct Actions {
        std::function<void()> favoritesChanged;
        std::function<void()> afterLoad;
        std::function<void(const PCMLibraryPreset&)> copyToRegister;
        std::function<void(const std::filesystem::path&)> reveal;
    };

    LibraryViewCommon(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults,
                      std::shared_ptr<IRPreviewPlayer> preview);

    EditorSessionLibraryView& library() const;
    // The session the keys of the view's window address.
    SessionCommandKey addressee() const;
    // The Esc owners of the window the view is in.
    CantorelKeyHooks& keyHooks() const;
    // The window's command hooks of the view (LibraryCommandHooks or QuickLibraryCommandHooks), its
    // search and scope commands set to reach `view` while `alive` holds.
    template <class Hooks, class View> Hooks& fillCommandHooks(View& view, const std::weak_ptr<int>& alive) const
    {
        auto& hooks = Hooks::of(addressee());
        hooks.focusSearch = [&view, alive] {
            if (!alive.expired())
                view.focusSearch();
        };
        hooks.cycleScope = [&view, alive] {
            if (!alive.expired())
                view.cycleScope();
        };
        return hooks;
    }
    // What both views' models read alike: the listed presets, the Native Preset files, the scope
    // stored under `scopeKey`, the favourites and the factory presets' details.
    template <class Inputs> Inputs modelInputs(const char* scopeKey) const
    {
        Inputs inputs;
        inputs.presets = listedPresets();
        inputs.nativeFiles = nativePresetFiles();
        inputs.scopeRaw = stored(scopeKey, "All");
        inputs.favorites = stored(LibraryStoredLists::favoritesKey);
        inputs.details = &PCMFactoryPresetDetail::detailsBySlot();
        return inputs;
    }
    const NativePresetFileList& nativePresetFiles() const;
    // The library's presets, the registers as the offline banks hold them while offline.
    std::vector<PCMLibraryPreset> listedPresets() const;
    // A load can reach the device (or the offline sound).
    bool destinationRule() const;
    // A load can reach the device and be read back into the editor.
    bool fullRouteRule() const;
    // The current edit can be stored into a register now.
    bool storeRule() const;

    // A register slot clicked in Range mode joins the slots to store into: Shift adds a run, Ctrl
    // adds or removes one, a plain click starts again.
    static void chooseRangeSlot(std::optional<RegisterSlotSelection>& selection, const PCMLibraryPreset& preset,
                                bool shift, bool ctrl);

    // Calls `changed` when the favourites, the search history or a value under one of `keys` change.
    Subscription onStoredChange(std::vector<std::string> keys, std::function<void()> changed) const;
    std::string stored(const char* key, const std::string& fallback = {}) const;
    void store(const char* key, const std::string& value) const;
    void toggleFavorite(const std::string& favoriteID) const;
    // Keeps a query in the search history when it is new there.
    void rememberSearch(const std::string& query) const;
    void previewIfFactory(const PCMLibraryPreset& preset) const;

    // A preset row's menu begins with these: ids 1 (favourite) and 3 to 6 (the three loads and the
    // copy to a register bank).
    void addLoadItems(juce::PopupMenu& menu, bool favorite) const;
    // Runs one of those items; false for any other id.
    bool chooseLoadItem(const PCMLibraryPreset& preset, int itemID, const Actions& actions) const;
    // A Native Preset row's menu, as it opens now; Show Info runs `showInfo`.
    juce::PopupMenu nativeMenu(const NativePresetLibraryItem& item, bool favorite, const Actions& actions,
                               std::function<void()> showInfo) const;
    void showNativeMenu(const NativePresetLibraryItem& item, bool favorite, const Actions& actions,
                        std::function<void()> showInfo) const;
    // The search history under `button`; choosing a query hands it to `choose`.
    void showHistoryMenu(juce::Component& button, std::function<void(const std::string&)> choose) const;

    // Shows the info popover for a preset or hides it; while it is shown Esc asks `escape` first.
    // Hiding an open popover stops the preview it started.
    void showInfo(EffectAboutPopover& popover, const UUID& escapeID, const std::optional<PCMLibraryPreset>& preset,
                  bool wasOpen, std::function<bool()> escape) const;

    // Where the About popover stands in a page: at its trailing edge, centred, at its own height.
    static juce::Rectangle<int> aboutBounds(juce::Rectangle<int> page, const EffectAboutPopover& popover);

    EditorSessionView& session() const { return *session_; }
    const std::shared_ptr<IRPreviewPlayer>& preview() const { return preview_; }

private:
    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<IRPreviewPlayer> preview_;
};

} // namespace ostrel
