#pragma once

#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/presentation/LibraryScope.h"
#include "editor/presentation/QuickLibraryKeyCommand.h"
#include "editor/session/PCMFactoryPresetDetail.h"
#include "editor/session/core/PCMLibraryPreset.h"

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

// The Quick Library's list: Native Preset files first, then the library's presets, narrowed by
// its own scope and by a search that must occur as one piece (case and accents ignored) in a
// name, algorithm, slot label or a factory preset's texts. Built afresh for each look; each Native
// Preset file's texts are folded once per listing (kept with the shared list).
class QuickLibraryModel {
public:
    struct Inputs {
        std::vector<PCMLibraryPreset> presets; // offline ones already substituted
        NativePresetFileList nativeFiles;
        std::string scopeRaw = "All";
        std::string search;
        std::string favorites;
        const PCMFactoryPresetDetail::Table* details = nullptr;
    };
    // A Native Preset's id is its path, a preset's its slot id.
    using Entry = std::variant<NativePresetLibraryItem, PCMLibraryPreset>;
    static std::string entryID(const Entry& entry);

    explicit QuickLibraryModel(Inputs inputs);

    const Inputs& inputs() const { return inputs_; }
    LibraryScope scope() const { return libraryScope(inputs_.scopeRaw); }
    const std::vector<PCMLibraryPreset>& filteredPresets() const { return presets_; }
    // The files shown, those of the shared list.
    const std::vector<const NativePresetLibraryItem*>& filteredNativePresets() const { return natives_; }
    std::vector<Entry> entries() const;
    std::optional<Entry> entry(const std::optional<std::string>& id) const;
    int shownCount() const { return int(presets_.size() + natives_.size()); }
    bool isFavorite(const std::string& favoriteID) const { return favorites_.contains(favoriteID); }
    const PCMFactoryPresetDetail* detail(const PCMLibraryPreset& preset) const;

    // Where Up or Down moves the highlight: the first entry when nothing listed is highlighted,
    // else one step, stopping at both ends; none for an empty list.
    std::optional<std::string> movedHighlight(const std::optional<std::string>& highlighted,
                                              QuickLibraryKeyCommand command) const;

    // A row's tooltip: a factory preset's description, else "Load <name> in VOR 91 and Edit".
    std::string rowHelpText(const PCMLibraryPreset& preset) const;

private:
    bool matches(const std::vector<std::string>& texts) const;

    Inputs inputs_;
    std::set<std::string> favorites_;
    std::string query_;
    std::vector<PCMLibraryPreset> presets_;
    std::vector<const NativePresetLibraryItem*> natives_;
};

} // namespace ostrel
