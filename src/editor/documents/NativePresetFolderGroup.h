#pragma once

#include "editor/documents/NativePresetLibraryItem.h"

#include <string>
#include <vector>

namespace ostrel {

// The native presets of one folder, as the library shows them under one heading.
struct NativePresetFolderGroup {
    std::string folder;
    std::vector<NativePresetLibraryItem> items;

    const std::string& id() const { return folder; }

    // One group per folder in order of first appearance, each with its items in list order.
    static std::vector<NativePresetFolderGroup> grouped(const std::vector<NativePresetLibraryItem>& items);

    friend bool operator==(const NativePresetFolderGroup&, const NativePresetFolderGroup&) = default;
};

} // namespace ostrel
