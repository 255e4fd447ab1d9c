/*
 * Builds the Native Presets menu as a tree of entries, together with the texts for folder titles,
 * downloads and listing progress. The saved files are grouped by folder: those with an empty
 * folder name sit directly under the saved presets entry, the others in one submenu for each
 * group.
 */
#include "editor/presentation/PCM91NativePresetMenuItems.h"

#include "editor/documents/NativePresetFolderGroup.h"

#include <fmt/format.h>

namespace ostrel {

std::string nativePresetFolderTitle(const std::string& folder)
{
    // Working byte by byte is fine for UTF-8, where the slash byte never occurs inside a longer
    // character. A deeper path stays one flat title: "Live/Halls/Large" reads "Live › Halls ›
    // Large".
    std::string title;
    for (const char c : folder) {
        if (c == '/')
            title += " \u203A ";
        else
            title += c;
    }
    return title;
}

std::string nativePresetPendingDownloadText(int count)
{
    // Only a count of exactly 1 takes the singular, so 0 would read "0 Native Presets".
    return fmt::format("{} Native Preset{} downloading from iCloud\u2026", count, count == 1 ? "" : "s");
}

std::string nativePresetListingText(const NativePresetListingProgress& listing)
{
    if (listing.total <= 0)
        return "Reading Native Presets\u2026";
    return fmt::format("Reading Native Presets\u2026 {} of {} files", listing.read, listing.total);
}

std::vector<PCM91NativePresetMenuItems::Entry> PCM91NativePresetMenuItems::entries() const
{
    std::vector<Entry> menu;
    menu.push_back({"Open Native Preset\u2026", "folder", true, false, commands.open, {}});
    if (!files.empty()) {
        // The action holds its own copy of load and what files.share returned, not this object or
        // the item pointer, so it does not depend on either once the menu is built.
        const auto fileEntry = [this](const NativePresetLibraryItem* item) {
            return Entry{item->document.preset.name,
                         {},
                         true,
                         false,
                         [load = load, shared = files.share(*item)] {
                             if (load)
                                 load(*shared);
                         },
                         {}};
        };
        Entry saved{"Saved Native Presets", "music.note.list", true, false, {}, {}};
        // Pointers into files are enough for the grouping and avoid copying whole presets; they
        // are used only within this call, which does not change files.
        std::vector<const NativePresetLibraryItem*> items;
        items.reserve(files.size());
        for (const auto& item : files)
            items.push_back(&item);
        for (const auto& [folderName, members] : NativePresetFolderGroup::groupedBy(
                 items, [](const NativePresetLibraryItem* item) -> const std::string& { return item->folder; })) {
            if (folderName.empty()) {
                for (const auto* item : members)
                    saved.children.push_back(fileEntry(item));
                continue;
            }
            Entry folder{nativePresetFolderTitle(folderName), "folder", true, false, {}, {}};
            for (const auto* item : members)
                folder.children.push_back(fileEntry(item));
            saved.children.push_back(std::move(folder));
        }
        menu.push_back(std::move(saved));
    }
    // A notice rather than a command: it is disabled, has no action, and is left out when nothing
    // is downloading.
    if (downloading >= 1)
        menu.push_back({nativePresetPendingDownloadText(downloading), "icloud.and.arrow.down", false, false, {}, {}});
    menu.push_back({"Save as Native Preset\u2026", "square.and.arrow.down", hasEffect, false, commands.save, {}});
    menu.push_back({{}, {}, true, true, {}, {}});
    menu.push_back({"Show Presets Folder", "folder.badge.gearshape", true, false, commands.showFolder, {}});
    return menu;
}

} // namespace ostrel
