#pragma once

#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/session/core/LibraryRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// "3 Native Presets downloading from iCloud…": the files of the folder that are not here yet.
std::string nativePresetPendingDownloadText(int count);
// "Reading Native Presets… 120 of 10000 files": how far a large listing has come; without the
// numbers while the walk of a large folder has yet to find the files.
std::string nativePresetListingText(const NativePresetListingProgress& listing);
// A sub-folder as a title: "Live/Halls" reads "Live › Halls".
std::string nativePresetFolderTitle(const std::string& folder);

struct PCM91NativePresetCommands {
    std::function<void()> open;
    std::function<void()> save;
    std::function<void()> showFolder;
};

// The entries of every Native Presets menu: open a file, the saved files by folder, the files
// still downloading, save the edited sound, show the folder. Its owner places them in a menu.
struct PCM91NativePresetMenuItems {
    struct Entry {
        std::string title;
        std::string symbol;
        bool enabled = true;
        bool separator = false;
        std::function<void()> action; // none for a submenu, a separator or a notice
        std::vector<Entry> children;  // a submenu when not empty
    };

    NativePresetFileList files; // shared with the session, never copied
    int downloading = 0;
    bool hasEffect = false;
    PCM91NativePresetCommands commands;
    std::function<void(const NativePresetLibraryItem&)> load;

    std::vector<Entry> entries() const;
};

} // namespace ostrel
