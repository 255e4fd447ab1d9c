#pragma once

// The Library page's list lines, as LibraryViewLines.cpp makes them and LibraryView.cpp shows them.

#include "ui/library/LibraryView.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// One line of the list: a section header or a row.
struct LibraryView::Item {
    enum class Kind { nativeHeader, native, bankHeader, preset };
    Kind kind = Kind::preset;
    std::string rowID;
    PCMLibraryPreset preset;
    std::shared_ptr<const NativePresetLibraryItem> native; // one of the shared list's files
    std::string title, detail, trailing, notice;
    bool warning = false;
};

// One section of the list: its header line, then its rows, which become Items only when a row
// component shows one. A Native Presets folder can hold 50,000 files: an Item for each (a quarter
// of a kilobyte and an ID made from the path) would be built, and its memory touched, at every
// refresh, for the few dozen rows on screen.
struct LibraryView::Section {
    Item header;
    int firstLine = 0;                                 // the header's
    std::vector<const NativePresetLibraryItem*> files; // a Native Presets folder's rows
    std::vector<PCMLibraryPreset> presets;             // a bank's rows

    int lines() const { return 1 + int(files.size() + presets.size()); }
};

} // namespace ostrel
