/*
 * Groups items by their own folder through groupedBy() and moves each resulting pair into a named
 * group, keeping the order; no items give no groups.
 */
#include "editor/documents/NativePresetFolderGroup.h"

namespace ostrel {

std::vector<NativePresetFolderGroup> NativePresetFolderGroup::grouped(const std::vector<NativePresetLibraryItem>& items)
{
    std::vector<NativePresetFolderGroup> groups;
    for (auto& [folder, members] :
         groupedBy(items, [](const NativePresetLibraryItem& item) -> const std::string& { return item.folder; }))
        groups.push_back({std::move(folder), std::move(members)});
    return groups;
}

} // namespace ostrel
