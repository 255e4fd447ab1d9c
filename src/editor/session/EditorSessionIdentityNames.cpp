/*
 * Supplies the algorithm name to show, renames a register sound and turns a dumped register preset
 * into a file document. Renaming goes through the usual edit path of effect, history and dirty
 * state, while the file document is built from the stored bank dump and leaves the edited sound
 * alone.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::string EditorSession::algorithmName() const
{
    const auto& current = effect();
    if (!current)
        return "No algorithm";
    if (loadedFactoryPresetForCurrentAlgorithm()) {
        const auto map = deviceMap();
        // Trimming only tests for a blank name. A usable name is returned with its spaces intact,
        // and a blank one falls back to the catalog.
        if (const auto algorithm = map ? map->algorithm(current->algorithmID) : std::nullopt;
            algorithm && !trimmed(algorithm->name).empty())
            return algorithm->name;
    }
    return ParameterCatalog::algorithmName(current->algorithmID);
}

void EditorSession::setPresetName(const std::string& text)
{
    // Only a sound known to sit in its R0/R1 register takes a new name here.
    if (!canEditParameters() || !effect() || !confirmedLoadedRegisterPreset())
        return;
    const PCMEffect old = *effect();
    PCMEffect changed = old;
    changed.name = PCM91SysEx::sanitizedLexiconText(text, 12);
    // Compared after sanitizing, so text that cleans up to the present name records no history
    // step.
    if (changed == old)
        return;
    setEffect(changed);
    recordEdit(old, changed, "Preset Name", "name", HistoryScope::effectOnly);
    refreshDirtyState();
}

std::optional<PresetFileDocument> EditorSession::registerPresetFileDocument(uint8_t bank, uint8_t program)
{
    if (!isRegisterBank(bank)) {
        setErrorText("Preset files can be saved directly from the R0/R1 register banks. Open a factory preset in the "
                     "editor first if you want to save it as a file.");
        return std::nullopt;
    }
    const std::string slot = PCMLibraryPreset{bank, program, {}, {}}.id();
    // This reads the bank dump received earlier, not the hardware, so the document is only as
    // recent as that dump.
    const auto found = library.bankDumpEffects.find(slot);
    if (found == library.bankDumpEffects.end()) {
        setErrorText("Send the complete " + PCMLibraryPreset::bankLabel(bank) +
                     " bank dump from the PCM before saving this register preset as a file.");
        return std::nullopt;
    }
    // One clock reading fills both time fields, so they cannot differ.
    const TimePoint now = environment().wallClock();
    return PresetFileDocument{PCM91PresetDocument{1, now, now, sourceProduct(), found->second}};
}

} // namespace ostrel
