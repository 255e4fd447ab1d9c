/*
 * Turns facts about the edited sound into the texts, colours and text sizes of its header, compact
 * summary and factory guide. Nothing is kept between calls, so the caller passes results on: an
 * algorithm line goes into statusLine, a location into readOnlyName, compactTitle or
 * renameTooltip. A missing fact leads to another source, an empty result or a fixed text.
 */
#include "editor/presentation/PCM91PresetHeaderModel.h"

#include "editor/shell/AppInfo.h"

namespace ostrel {
namespace {

// Only statusLine uses this; algorithmLine and modificationMark spell the same dot inside their
// own texts, so a change here has to be repeated there.
constexpr const char* separator = " · ";

std::string label(const PCMLibraryPreset& preset)
{
    return PCMLibraryPreset::locationLabel(preset.bank, preset.program);
}

} // namespace

std::optional<std::string> PCM91PresetHeaderModel::presetLocation(const EditorPresetFacts& facts)
{
    // The first fact present wins, so the order of these tests is the order of precedence.
    if (facts.loadedLibraryPreset)
        return label(*facts.loadedLibraryPreset);
    if (facts.confirmedLoadedRegisterPreset)
        return label(*facts.confirmedLoadedRegisterPreset);
    // A restore slot outside the register banks is passed over, and the search goes on to the
    // factory base.
    if (facts.addressableCreativeRestorePreset && isRegisterBank(facts.addressableCreativeRestorePreset->bank))
        return label(*facts.addressableCreativeRestorePreset);
    if (facts.activeFactoryBasePreset)
        return label(*facts.activeFactoryBasePreset);
    return std::nullopt;
}

std::string PCM91PresetHeaderModel::presetName(const EditorPresetFacts& facts, const std::optional<PCMEffect>& effect)
{
    // The original name in the register note comes before the effect's own name, and is returned
    // even when there is no effect or the name is empty.
    if (facts.storedRegisterNote && facts.storedRegisterNote->originalName)
        return *facts.storedRegisterNote->originalName;
    return effect ? effect->name : std::string();
}

bool PCM91PresetHeaderModel::isPresetNameEditable(const EditorPresetFacts& facts, const std::optional<PCMEffect>& effect)
{
    // Both are needed: an effect that carries the name and a confirmed register. A location from
    // presetLocation is not enough, as it may be that of a Library or factory preset.
    return effect && facts.confirmedLoadedRegisterPreset;
}

std::optional<std::string> PCM91PresetHeaderModel::registerLocation(const EditorPresetFacts& facts)
{
    if (!facts.confirmedLoadedRegisterPreset)
        return std::nullopt;
    return label(*facts.confirmedLoadedRegisterPreset);
}

std::optional<std::string> PCM91PresetHeaderModel::savedTo(const EditorPresetFacts& facts)
{
    if (!facts.storedRegisterNote)
        return std::nullopt;
    // This is the note's name, while presetName shows its originalName, so the two can differ
    // within one header.
    return "Saved to " + facts.storedRegisterNote->location + " " + facts.storedRegisterNote->name;
}

std::string PCM91PresetHeaderModel::algorithmLine(const EditorPresetFacts& facts, const PCMEffect& effect)
{
    return facts.algorithmName + " · Algorithm " + std::to_string(int(effect.algorithmID));
}

std::vector<PCM91PresetHeaderModel::Run> PCM91PresetHeaderModel::statusLine(bool offline,
                                                                            const std::string& algorithmLine,
                                                                            PCM91PresetModificationState modification)
{
    // Offline and unsaved gives an amber "OFFLINE", the algorithm line and a red "MODIFIED", with
    // plain separators between them.
    std::vector<Run> runs;
    if (offline) {
        runs.push_back({"OFFLINE", Colour::amber, true});
        runs.push_back({separator});
    }
    runs.push_back({algorithmLine});
    // The separator is added together with the mark, so an unmodified sound leaves no dot at the
    // end of the line.
    const auto modified = [&](Colour colour) {
        runs.push_back({separator});
        runs.push_back({"MODIFIED", colour, true});
    };
    switch (modification) {
    case PCM91PresetModificationState::unmodified: break;
    case PCM91PresetModificationState::unsaved: modified(Colour::red); break;
    case PCM91PresetModificationState::saved: modified(Colour::white); break;
    case PCM91PresetModificationState::found: modified(Colour::cyan); break;
    }
    return runs;
}

std::string PCM91PresetHeaderModel::plainText(const std::vector<Run>& runs)
{
    // The runs are joined with nothing between them, because separators and spaces are runs of
    // their own.
    std::string text;
    for (const auto& run : runs)
        text += run.text;
    return text;
}

std::vector<PCM91PresetHeaderModel::Run> PCM91PresetHeaderModel::readOnlyName(const std::optional<std::string>& location,
                                                                              const std::string& name,
                                                                              const std::optional<std::string>& savedTo)
{
    std::vector<Run> runs{{joinedWithSpace(location, name)}};
    if (savedTo) {
        runs.push_back({"  "});
        runs.push_back({*savedTo, Colour::violet});
    }
    return runs;
}

std::string PCM91PresetHeaderModel::renameTooltip(const std::optional<std::string>& registerLocation)
{
    // Without a location the text reads "Rename the loaded R0/R1 register".
    return "Rename the loaded " + registerLocation.value_or("R0/R1 register") + " (12 characters maximum). " +
           "The change becomes part of the edited preset; choose Save current to write it to the PCM.";
}

PCM91PresetHeaderModel::TextStyle PCM91PresetHeaderModel::titleStyle(double h)
{
    // Title and description grow at 145 but the status line already at 130, so a height of 135
    // pairs a headline title with body status text. The default height of 104 gives the smaller
    // style in all three.
    return h >= 145 ? TextStyle::title3 : TextStyle::headline;
}

PCM91PresetHeaderModel::TextStyle PCM91PresetHeaderModel::statusStyle(double h)
{
    return h >= 130 ? TextStyle::body : TextStyle::caption;
}

PCM91PresetHeaderModel::TextStyle PCM91PresetHeaderModel::descriptionStyle(double h)
{
    return h >= 145 ? TextStyle::callout : TextStyle::caption2;
}

int PCM91PresetHeaderModel::descriptionLineLimit(double h)
{
    // Tested from the tallest down, so the first match is the largest limit that applies: 170
    // gives 6 lines, the default 104 gives 3 and the minimum 78 gives 1.
    if (h >= 155)
        return 6;
    if (h >= 135)
        return 5;
    if (h >= 115)
        return 4;
    if (h >= 98)
        return 3;
    if (h >= 88)
        return 2;
    return 1;
}

double PCM91PresetHeaderModel::resizedHeight(double origin, double translation)
{
    // The translation is measured from the start of the drag, so origin must stay fixed while it
    // lasts. From 104, a drag of +100 stops at 170 and one of -50 at 78.
    return std::min(maximumHeight, std::max(minimumHeight, origin + translation));
}

PCM91PresetHeaderModel::ModificationMark PCM91PresetHeaderModel::modificationMark(PCM91PresetModificationState state)
{
    // The colours match those statusLine gives the same states, so both must change together. Each
    // suffix brings its own leading separator and can be appended directly to a tooltip.
    switch (state) {
    case PCM91PresetModificationState::unmodified: return {};
    case PCM91PresetModificationState::unsaved: return {Colour::red, " · MODIFIED, not saved"};
    case PCM91PresetModificationState::saved: return {Colour::white, " · MODIFIED, saved"};
    case PCM91PresetModificationState::found:
        return {Colour::cyan, " · MODIFIED already in the PCM (a changed factory preset)"};
    }
    // Reached only by a value outside the enumerators, which is then shown as unmodified.
    return {};
}

std::string PCM91PresetHeaderModel::compactTitle(const std::optional<std::string>& location, const std::string& name)
{
    return joinedWithSpace(location, name);
}

PCM91PresetHeaderModel::FactoryGuide PCM91PresetHeaderModel::factoryGuide(const PCMLibraryPreset& preset,
                                                                         const PCMFactoryPresetDetail::Table& table)
{
    // The registers hold the user's own sounds, whatever a factory slot of the same number says.
    const bool isRegister = preset.bank == 9 || preset.bank == 10;
    // A register is sent straight to the not-found result, so it gets the same fallback texts as a
    // slot absent from the table.
    const auto found = isRegister ? table.end() : table.find(preset.id());
    if (found == table.end())
        return {noDescription, undocumented};
    return {found->second.description, found->second.adjust};
}

} // namespace ostrel
