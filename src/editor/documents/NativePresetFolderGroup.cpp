#include "editor/documents/NativePresetFolderGroup.h"

#include "platform/CanonicalText.h"

#include <map>

namespace ostrel {

std::vector<NativePresetFolderGroup> NativePresetFolderGroup::grouped(const std::vector<NativePresetLibraryItem>& items)
{
    std::vector<NativePresetFolderGroup> groups;
    // Folder names spelled with composed or decomposed accents are the same folder.
    std::map<std::string, size_t> groupIndex;
    for (const auto& item : items) {
        const auto [it, isNew] = groupIndex.try_emplace(canonicallyComposed(item.folder), groups.size());
        if (isNew)
            groups.push_back({item.folder, {}});
        groups[it->second].items.push_back(item);
    }
    return groups;
}

} // namespace ostrel
