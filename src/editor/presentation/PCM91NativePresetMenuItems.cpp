#include "editor/presentation/PCM91NativePresetMenuItems.h"

#include "editor/documents/NativePresetFolderGroup.h"

#include <fmt/format.h>

namespace ostrel {

std::string nativePresetFolderTitle(const std::string& folder)
{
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
    return fmt::format("{} Native Preset{} downloading from iCloud\u2026", count, count == 1 ? "" : "s");
}

std::vector<PCM91NativePresetMenuItems::Entry> PCM91NativePresetMenuItems::entries() const
{
    std::vector<Entry> menu;
    menu.push_back({"Open Native Preset\u2026", "folder", true, false, commands.open, {}});
    if (!files.empty()) {
        const auto fileEntry = [this](const NativePresetLibraryItem& item) {
            return Entry{item.document.preset.name,
                         {},
                         true,
                         false,
                         [load = load, item] {
                             if (load)
                                 load(item);
                         },
                         {}};
        };
        Entry saved{"Saved Native Presets", "music.note.list", true, false, {}, {}};
        for (const auto& group : NativePresetFolderGroup::grouped(files)) {
            if (group.folder.empty()) {
                for (const auto& item : group.items)
                    saved.children.push_back(fileEntry(item));
                continue;
            }
            Entry folder{nativePresetFolderTitle(group.folder), "folder", true, false, {}, {}};
            for (const auto& item : group.items)
                folder.children.push_back(fileEntry(item));
            saved.children.push_back(std::move(folder));
        }
        menu.push_back(std::move(saved));
    }
    if (downloading >= 1)
        menu.push_back({nativePresetPendingDownloadText(downloading), "icloud.and.arrow.down", false, false, {}, {}});
    menu.push_back({"Save as Native Preset\u2026", "square.and.arrow.down", hasEffect, false, commands.save, {}});
    menu.push_back({{}, {}, true, true, {}, {}});
    menu.push_back({"Show Presets Folder", "folder.badge.gearshape", true, false, commands.showFolder, {}});
    return menu;
}

} // namespace ostrel
