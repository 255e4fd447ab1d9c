#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "platform/CanonicalText.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The native presets of one folder, as the library shows them under one heading.
struct NativePresetFolderGroup {
    std::string folder;
    std::vector<NativePresetLibraryItem> items;

    const std::string& id() const { return folder; }

    // One group per folder in order of first appearance, each with its items in list order.
    static std::vector<NativePresetFolderGroup> grouped(const std::vector<NativePresetLibraryItem>& items);

    // The same grouping of any list whose items `folderOf` gives the folder of, the items kept as
    // they are (pointers into a shared list stay pointers).
    template <class T, class FolderOf>
    static std::vector<std::pair<std::string, std::vector<T>>> groupedBy(const std::vector<T>& items, FolderOf folderOf)
    {
        std::vector<std::pair<std::string, std::vector<T>>> groups;
        // Folder names spelled with composed or decomposed accents are the same folder.
        std::map<std::string, size_t> groupIndex;
        // Listed files come folder by folder: a run of one spelling needs no lookup.
        std::string lastFolder;
        size_t lastGroup = 0;
        for (const auto& item : items) {
            const std::string& folder = folderOf(item);
            if (groups.empty() || folder != lastFolder) {
                const auto [it, isNew] = groupIndex.try_emplace(canonicallyComposed(folder), groups.size());
                if (isNew)
                    groups.push_back({folder, {}});
                lastFolder = folder;
                lastGroup = it->second;
            }
            groups[lastGroup].second.push_back(item);
        }
        return groups;
    }

    friend bool operator==(const NativePresetFolderGroup&, const NativePresetFolderGroup&) = default;
};

} // namespace ostrel
