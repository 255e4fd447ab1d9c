#pragma once

#include "editor/documents/NativePresetFileDocument.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <string>
#include <vector>

namespace ostrel {

// A native preset file found by the library scan.
struct NativePresetLibraryItem {
    std::filesystem::path url;
    NativePresetFileDocument document;
    // The file's folder relative to the scanned folder ("Halls/Large"); empty for the top folder.
    std::string folder;

    std::string id() const { return url.string(); }

    // Every readable native preset under `folder`, sub-folders included: the top folder's files
    // first, then folder by folder in file-browser order (Room 9 before Room 10), names in each
    // folder ignoring case. Hidden files and folders are skipped; unreadable folders, unreadable
    // files and files that fail the native preset checks are left out, each with why in
    // `leftOut` when given. Never throws.
    struct LeftOut {
        std::filesystem::path file;
        std::string reason;
        friend bool operator<(const LeftOut& a, const LeftOut& b)
        {
            return std::tie(a.file, a.reason) < std::tie(b.file, b.reason);
        }
    };
    static std::vector<NativePresetLibraryItem> scan(const std::filesystem::path& folder,
                                                     std::vector<LeftOut>* leftOut = nullptr);

    // Library order: whether `a` comes before `b`.
    static bool precedes(const NativePresetLibraryItem& a, const NativePresetLibraryItem& b);

    friend bool operator==(const NativePresetLibraryItem&, const NativePresetLibraryItem&) = default;
};

} // namespace ostrel
