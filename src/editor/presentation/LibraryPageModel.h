#pragma once

#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/presentation/LibraryScope.h"
#include "editor/session/PCMFactoryPresetDetail.h"
#include "editor/session/core/PCMLibraryBank.h"
#include "editor/session/core/PCMLibraryPreset.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

// In offline mode the R0/R1 rows show the offline registers: a held effect by its trimmed name
// and its algorithm's name, anything else as "Empty register". Factory rows stay as they are.
std::vector<PCMLibraryPreset> offlineLibraryPresets(const std::vector<PCMLibraryPreset>& presets,
                                                    const std::map<uint8_t, PCM91SnapshotBank>& offlineBanks);

// The library page's lists worked out from what it shows: the session's presets (offline ones
// already substituted), its banks and Native Preset files, and the page's scope, search and
// favourites. Every word of the search must occur in a row's name, algorithm or slot label (with
// Full text also in a factory preset's texts); rows keep the library's order. The rows are
// filtered once, when the model is made; each Native Preset file's search text is folded once per
// listing (kept with the shared list), each preset's and factory text's once per process.
class LibraryPageModel {
public:
    struct Inputs {
        std::vector<PCMLibraryPreset> presets;
        std::vector<PCMLibraryBank> banks;
        NativePresetFileList nativeFiles;
        std::string scopeRaw = "All";
        std::string search;
        bool fullTextSearch = false;
        std::string favorites;                                  // the stored favourites text
        const PCMFactoryPresetDetail::Table* details = nullptr; // none: no texts
    };
    using SelectedRow = std::variant<NativePresetLibraryItem, PCMLibraryPreset>;

    explicit LibraryPageModel(Inputs inputs);

    const Inputs& inputs() const { return inputs_; }
    LibraryScope scope() const { return libraryScope(inputs_.scopeRaw); }

    bool matchesScope(const PCMLibraryPreset& preset) const;
    bool matchesSearch(const PCMLibraryPreset& preset) const;
    // Whether every word of the search occurs in the texts (and, with Full text, the detail's).
    bool searchTextMatches(const std::vector<std::string>& texts, const PCMFactoryPresetDetail* detail) const;

    // The rows shown, in list order. The Native Preset files are those of the shared list.
    const std::vector<const NativePresetLibraryItem*>& visibleNativePresets() const { return visibleNatives_; }
    // The files shown grouped by folder, as the list's sections show them.
    std::vector<std::pair<std::string, std::vector<const NativePresetLibraryItem*>>> visibleNativeGroups() const;
    std::vector<PCMLibraryPreset> visiblePresets(uint8_t bank) const;
    std::vector<PCMLibraryPreset> visiblePresets() const;
    std::vector<std::string> visibleRowIDs() const;
    int shownCount() const;
    // A search that leaves nothing listed in the scope, said in a sentence, with the search as
    // typed (trimmed): "Nothing in R0 matches “hall”."; none while something is listed or the
    // search is blank, and without presets at all (the page says to read them).
    std::optional<std::string> noMatchText() const;

    std::optional<SelectedRow> selectedRow(const std::optional<std::string>& rowID) const;
    // The row the arrow keys select from `current`: clamped at both ends, the first row when
    // `current` is not listed; none for an empty list.
    std::optional<std::string> movedSelection(const std::optional<std::string>& current, int delta) const;

    bool isFavorite(const std::string& favoriteID) const { return favorites_.contains(favoriteID); }
    const PCMFactoryPresetDetail* detail(uint8_t bank, uint8_t program) const;

    // Tooltips: a register row names its slot, a factory row gives its texts or its algorithm.
    std::string rowHelpText(const PCMLibraryPreset& preset) const;
    std::string nativeRowHelpText(const NativePresetLibraryItem& item) const;

    // The factory base of a Native Preset, as its info shows it.
    static PCMLibraryPreset nativeInfoPreset(const NativePresetLibraryItem& item);

private:
    // Whether every word occurs in `folded` or, with Full text, in the detail's folded texts.
    bool foldedTextMatches(const std::string& folded, const PCMFactoryPresetDetail* detail) const;

    Inputs inputs_;
    std::set<std::string> favorites_;
    std::vector<std::string> tokens_;
    std::vector<const NativePresetLibraryItem*> visibleNatives_;
    std::vector<PCMLibraryPreset> matchingPresets_; // in the order of the inputs
};

} // namespace ostrel
