#pragma once

#include "editor/session/EditorSessionView.h"
#include "editor/session/PCMFactoryPresetDetail.h"
#include "editor/session/core/PCMLibraryPreset.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the Edit page's chrome says about the edited sound: the preset header, the compact summary
// and the Effect Info popover, each text built from the session's facts. Pure functions.
struct PCM91PresetHeaderModel {
    enum class Colour { plain, amber, red, white, cyan, violet };
    // One piece of a text drawn as a single run, so that it wraps and truncates as one.
    struct Run {
        std::string text;
        Colour colour = Colour::plain;
        bool bold = false;
        friend bool operator==(const Run&, const Run&) = default;
    };
    enum class TextStyle { title3, headline, body, callout, caption, caption2 };

    static constexpr double defaultHeight = 104;
    static constexpr double minimumHeight = 78;
    static constexpr double maximumHeight = 170;
    static constexpr double collapsedHeight = 40;
    static constexpr const char* readOnlyNameTooltip =
        "Preset name is read-only. Only a preset opened from R0 or R1 can be renamed here.";

    // The slot the sound came from: the loaded Library preset, the confirmed register, a Creative
    // restore slot in R0/R1 (only when no Library preset is loaded), the factory base.
    static std::optional<std::string> presetLocation(const EditorPresetFacts& facts);
    static std::string presetName(const EditorPresetFacts& facts, const std::optional<PCMEffect>& effect);
    static bool isPresetNameEditable(const EditorPresetFacts& facts, const std::optional<PCMEffect>& effect);
    static std::optional<std::string> registerLocation(const EditorPresetFacts& facts);
    static std::optional<std::string> savedTo(const EditorPresetFacts& facts);
    // "<algorithm> · Algorithm <number>".
    static std::string algorithmLine(const EditorPresetFacts& facts, const PCMEffect& effect);

    static std::vector<Run> statusLine(bool offline, const std::string& algorithmLine,
                                       PCM91PresetModificationState modification);
    static std::string plainText(const std::vector<Run>& runs);
    // Location and name, then two spaces and the saved-to note in violet.
    static std::vector<Run> readOnlyName(const std::optional<std::string>& location, const std::string& name,
                                         const std::optional<std::string>& savedTo);
    static std::string renameTooltip(const std::optional<std::string>& registerLocation);

    // Text sizes of the open panel follow its height.
    static TextStyle titleStyle(double height);
    static TextStyle statusStyle(double height);
    static TextStyle descriptionStyle(double height);
    static int descriptionLineLimit(double height);
    // A resize drag: the height when it began plus the drag, kept within 78…170.
    static double resizedHeight(double origin, double translation);

    // The compact summary's mark after the title and the suffix of its tooltip.
    struct ModificationMark {
        std::optional<Colour> mark; // "*" in this colour
        std::string tooltipSuffix;
        friend bool operator==(const ModificationMark&, const ModificationMark&) = default;
    };
    static ModificationMark modificationMark(PCM91PresetModificationState state);
    static std::string compactTitle(const std::optional<std::string>& location, const std::string& name);

    // The factory guide of a library slot as the About popover shows it: the table's texts by
    // slot, as they stand even when empty; none for R0/R1 or a slot the table lacks.
    struct FactoryGuide {
        std::string description;
        std::string adjust;
        friend bool operator==(const FactoryGuide&, const FactoryGuide&) = default;
    };
    static constexpr const char* noDescription = "No description is available for this factory preset.";
    static constexpr const char* undocumented = "not documented";
    static FactoryGuide factoryGuide(const PCMLibraryPreset& preset, const PCMFactoryPresetDetail::Table& table);
};

} // namespace ostrel
