#pragma once

#include "editor/documents/NativePresetLibraryItem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// The Native Preset files of one listing, shared: the session publishes one and every view that
// shows it keeps it alive by holding a copy of this handle, never copying a document. A listing
// never changes once made; a new listing is a new list.
class NativePresetFileList {
public:
    NativePresetFileList() = default;
    NativePresetFileList(std::vector<NativePresetLibraryItem> items); // NOLINT: a list is its items

    const std::vector<NativePresetLibraryItem>& items() const;
    operator const std::vector<NativePresetLibraryItem>&() const { return items(); } // NOLINT
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }
    size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const NativePresetLibraryItem& operator[](size_t index) const { return items()[index]; }

    // `item`, one of this list's, held with the whole list: it stays valid however long it is kept.
    std::shared_ptr<const NativePresetLibraryItem> share(const NativePresetLibraryItem& item) const;

    // One text per item, made by `make` on the first call for `purpose` on this listing and kept
    // with it (the Library's search folds each file's text once, not at every keystroke). Main
    // thread only.
    const std::vector<std::string>& derivedTexts(const std::string& purpose,
                                                 const std::function<std::string(const NativePresetLibraryItem&)>& make) const;

    // The same listing, or one with equal items.
    friend bool operator==(const NativePresetFileList& a, const NativePresetFileList& b)
    {
        return a.storage_ == b.storage_ || a.items() == b.items();
    }

private:
    struct Storage;
    std::shared_ptr<Storage> storage_;
};

} // namespace ostrel
