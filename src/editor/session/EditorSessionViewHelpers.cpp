/*
 * Answers naming and preset file questions by combining the edited effect, the device map and the
 * register bank cache. The two name lookups prefer the device map, but only while a factory preset
 * of the current algorithm is loaded, and otherwise fall back to another source. Renaming is the
 * one member that changes the sound, and it also records history and the dirty state.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

// What the views ask of the session that only combines the concerns' accessors: the algorithm's
// and a Soft Row entry's names, the preset name of a register sound, a register's preset file and
// a register bank's dump date.

namespace ostrel {

std::optional<std::string> EditorSession::deviceMapSoftRowName(uint8_t position) const
{
    if (loadedFactoryPresetForCurrentAlgorithm() && effect()) {
        const auto map = deviceMap();
        if (auto algorithm = map ? map->algorithm(effect()->algorithmID) : std::nullopt) {
            // The low four bits of row and column are packed into one byte: row 2 and column 5
            // give 0x25, position 37. The first matching entry wins.
            for (const auto& entry : algorithm->softRowDictionary.entries)
                if ((((entry.row & 0x0F) << 4) | (entry.column & 0x0F)) == position)
                    return entry.name;
        }
    }
    // Also reached when the map is there but has no entry for this position.
    const auto& descriptors = softRowPresentation_.descriptors.get();
    if (auto it = descriptors.find(position); it != descriptors.end())
        return it->second;
    return std::nullopt;
}

std::string EditorSession::algorithmName() const
{
    const auto& current = effect();
    if (!current)
        return "No algorithm";
    if (loadedFactoryPresetForCurrentAlgorithm()) {
        const auto map = deviceMap();
        // A name of nothing but whitespace counts as missing, so the catalogue's name is used
        // instead.
        if (const auto algorithm = map ? map->algorithm(current->algorithmID) : std::nullopt;
            algorithm && algorithm->name.find_first_not_of(" \t\r\n") != std::string::npos)
            return algorithm->name;
    }
    return ParameterCatalog::algorithmName(current->algorithmID);
}

void EditorSession::setPresetName(const std::string& text)
{
    // Only a sound known to sit in its R0/R1 register takes a new name here.
    if (!canEditParameters() || !effect() || !confirmedLoadedRegisterPreset())
        return;
    // Copied before setEffect replaces the sound, because the history entry needs both states.
    const PCMEffect old = *effect();
    PCMEffect changed = old;
    changed.name = PCM91SysEx::sanitizedLexiconText(text, 12);
    // Compared after sanitizing, so text that comes down to the present name leaves no history
    // entry.
    if (changed == old)
        return;
    setEffect(changed);
    restore_.recordSoundEdit(old, changed, "Preset Name", "name", HistoryScope::effectOnly);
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
    const auto found = registerBankCache_.bankDumpEffects().find(slot);
    // Only a bank dump already in the cache can supply the sound; nothing is requested from the
    // device here.
    if (found == registerBankCache_.bankDumpEffects().end()) {
        setErrorText("Send the complete " + PCMLibraryPreset::bankLabel(bank) +
                     " bank dump from the PCM before saving this register preset as a file.");
        return std::nullopt;
    }
    // One clock reading fills both time fields, so they are equal in a new document.
    const TimePoint now = environment().wallClock();
    return PresetFileDocument{PCM91PresetDocument{1, now, now, sourceProduct(), found->second}};
}

} // namespace ostrel
