/*
 * Answers what the current sound is and how it is shown: whether it sits in a register, whether it
 * was changed, and which names and value texts belong to it. Identity answers compare the loaded
 * preset, the device's preset and the confirmed snapshot, as well as the effect with its saved and
 * baseline forms. Value texts are looked up in parameterDisplayMemory, and parameterDisplayText
 * asks for a missing one while live editing is on. Soft row lookups are kept in caches inside
 * metadata.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

// Two empty presets are not the same slot: an unknown slot must never count as a match.
bool sameSlot(const std::optional<PCMLibraryPreset>& a, const std::optional<PCMLibraryPreset>& b)
{
    return a && b && a->id() == b->id();
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // The search above found a character that is not a blank, so the search from the end finds one
    // too.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::optional<PCMLibraryPreset> EditorSession::confirmedLoadedRegisterPreset() const
{
    const auto& loaded = loadedLibraryPreset();
    // Three sources must name the same register: the loaded preset, the device's current preset
    // and the confirmed snapshot. If one is missing or names another slot, nothing is confirmed.
    if (!loaded || !isRegisterBank(loaded->bank) || !sameSlot(identity.currentDevicePreset, loaded) ||
        !sameSlot(identity.confirmedRegisterSnapshotPreset, loaded))
        return std::nullopt;
    return loaded;
}

// Looser than confirmedLoadedRegisterPreset: one sign of a register is enough. The restore preset
// is asked last, and only if no preset is loaded.
bool EditorSession::isEditingRegisterPreset() const
{
    const auto& loaded = loadedLibraryPreset();
    if (loaded && isRegisterBank(loaded->bank))
        return true;
    if (confirmedLoadedRegisterPreset() || identity.confirmedRegisterSnapshotPreset)
        return true;
    if (loaded)
        return false;
    const auto& restore = identity.addressableCreativeRestorePreset;
    return restore && isRegisterBank(restore->bank);
}

PCM91PresetModificationState EditorSession::presetModificationState() const
{
    const auto& current = effect();
    if (!current)
        return PCM91PresetModificationState::unmodified;
    // Plain equality is tried first; the comparable forms are built only if it fails, and let
    // effects count as equal that differ outside what comparableEffect keeps.
    const auto equal = [this](const PCMEffect& a, const PCMEffect& b) {
        return a == b || comparableEffect(a) == comparableEffect(b);
    };
    // The saved form is checked before the baseline, so a sound equal to both is reported as
    // saved.
    if (const auto& saved = savedModifiedEffect(); saved && equal(*current, *saved))
        return PCM91PresetModificationState::saved;
    const auto& baseline = identity.loadedEffectBaseline;
    // Without a baseline there is nothing to prove the sound unchanged, so it counts as unsaved.
    if (!baseline)
        return PCM91PresetModificationState::unsaved;
    if (equal(*current, *baseline))
        return currentFoundFactoryOrigin() ? PCM91PresetModificationState::found
                                           : PCM91PresetModificationState::unmodified;
    return PCM91PresetModificationState::unsaved;
}

std::string EditorSession::algorithmName() const
{
    const auto& current = effect();
    if (!current)
        return "No algorithm";
    if (loadedFactoryPresetForCurrentAlgorithm()) {
        const auto map = deviceMap();
        // The device map's name is used only for a loaded factory preset. A name made of blanks
        // falls through to the catalog; trimming serves this test only, and the name is returned
        // as the map has it.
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
    // The name is cut to the device's text form before the comparison, so typing that changes only
    // what is dropped makes no edit.
    changed.name = PCM91SysEx::sanitizedLexiconText(text, 12);
    if (changed == old)
        return;
    setEffect(changed);
    recordEdit(old, changed, "Preset Name", "name", HistoryScope::effectOnly);
    refreshDirtyState();
}

// The document holds the register's content from the last bank dump, not the sound being edited. A
// bank that is no register, or a slot without a dump, sets an error text and returns nothing.
std::optional<PresetFileDocument> EditorSession::registerPresetFileDocument(uint8_t bank, uint8_t program)
{
    if (!isRegisterBank(bank)) {
        setErrorText("Preset files can be saved directly from the R0/R1 register banks. Open a factory preset in the "
                     "editor first if you want to save it as a file.");
        return std::nullopt;
    }
    const std::string slot = PCMLibraryPreset{bank, program, {}, {}}.id();
    const auto found = library.bankDumpEffects.find(slot);
    if (found == library.bankDumpEffects.end()) {
        setErrorText("Send the complete " + PCMLibraryPreset::bankLabel(bank) +
                     " bank dump from the PCM before saving this register preset as a file.");
        return std::nullopt;
    }
    const TimePoint now = environment().wallClock();
    // One clock reading fills both time fields, so they are equal in a new document.
    return PresetFileDocument{PCM91PresetDocument{1, now, now, sourceProduct(), found->second}};
}

void EditorSession::setControlsMixRandomizationLocked(bool locked)
{
    // Setting the state it already has does nothing, which keeps status and log free of repeats.
    if (!canEditParameters() || creative_.isControlsMixLocked() == locked)
        return;
    creative_.setControlsMixLocked(locked);
    if (locked) {
        setReadStatus("Controls Mix is locked across Snapshots, Native Presets and every Random mode.");
        log("Locked Controls Mix across saved and randomized recalls");
    } else {
        setReadStatus("Controls Mix can follow saved and randomized targets again.");
        log("Unlocked Controls Mix for Creative Random");
    }
}

std::string EditorSession::parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value)
{
    const auto& current = effect();
    if (!current)
        return "—";
    if (auto offline = offlineDisplayText(key.type, key.offset, value))
        return *offline;
    // The label depends on the algorithm and the exact value as well as the parameter, so a text
    // learned for one value is not shown for another.
    const ParameterDisplayKey displayKey{current->algorithmID, key, value.tempoMode, value.lowByte, value.highByte};
    const auto& labels = metadata.parameterDisplayMemory.labels();
    if (const auto label = labels.find(displayKey); label != labels.end())
        return label->second;
    if (!isLiveEditingEnabled())
        return "—";
    // While dependent displays settle, only the parameters that moved ask for their text.
    if (live_.displayWaitsForSettle(key))
        return "—";
    // Both outcomes give the placeholder for now. The text can be returned by a later call, once
    // its label is in the display memory.
    if (refreshParameterDisplay(key.type, key.offset, value) == true)
        live_.retryBlockedDisplay();
    else
        live_.displayRequestWentOut();
    return "—";
}

// Looks up the same labels as parameterDisplayText but never asks the device, and returns nothing
// instead of a dash if the text is unknown.
std::optional<std::string> EditorSession::deviceDisplayText(PCMParameterType type, int offset,
                                                            const PCMParameterValue& value) const
{
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    const PCMParameterKey key{rawValue(type), offset};
    if (auto offline = offlineDisplayText(key.type, key.offset, value))
        return offline;
    const auto& labels = metadata.parameterDisplayMemory.labels();
    const auto label =
        labels.find(ParameterDisplayKey{current->algorithmID, key, value.tempoMode, value.lowByte, value.highByte});
    if (label == labels.end())
        return std::nullopt;
    return label->second;
}

std::optional<EditorParameterMetadata> EditorSession::mappedSoftRowMetadata(const std::string& name)
{
    auto& cache = metadata.mappedSoftRowMetadataCache;
    if (const auto hit = cache.find(name); hit != cache.end())
        return hit->second.metadata;
    auto found = EditorParameterMetadata::mappedSoftRowEntry(name, editorMetadata());
    // A name without an entry is stored too, so a failed search is not repeated on each call.
    cache[name] = {found};
    return found;
}

std::optional<EditorParameterMetadata> EditorSession::softRowMetadata(uint8_t number,
                                                                      const std::optional<std::string>& name)
{
    auto& cache = metadata.softRowMetadataCache;
    // The row number alone is the key: a hit ignores the name passed in and the current algorithm,
    // both of which shape the entry on a miss.
    if (const auto hit = cache.find(number); hit != cache.end())
        return hit->second.metadata;
    const auto& current = effect();
    // Returning here stores nothing, so the row is looked up afresh once a sound is present.
    if (!current)
        return std::nullopt;
    const auto label = name ? name : deviceMapSoftRowName(number);
    auto found = EditorParameterMetadata::softRowEntry(number, current->algorithmID, label, editorMetadata());
    cache[number] = {found};
    return found;
}

const std::vector<PCMSoftRowDescriptor>& EditorSession::softRowCatalog() const
{
    return softRowPresentation.catalog.get();
}

std::vector<std::string> EditorSession::softRowAssignmentChangeTexts(const std::vector<uint8_t>& stored,
                                                                     const std::vector<std::optional<uint8_t>>& reported)
{
    std::vector<std::string> texts;
    // Rows beyond the shorter list, and rows the device did not report, are left out. Stored 0A,
    // 1F against reported 0A, 20 gives the single text "Soft 2 1F→20".
    for (size_t i = 0; i < stored.size() && i < reported.size(); ++i)
        if (reported[i] && *reported[i] != stored[i])
            texts.push_back(fmt::format("Soft {} {:02X}→{:02X}", i + 1, stored[i], *reported[i]));
    return texts;
}

} // namespace ostrel
