/*
 * Answers questions about the factory library from the device map and publishes metadata to the
 * presentation objects. The publishing methods go through setIfChanged, so equal values are not
 * stored again, and the soft-row caches are cleared when the editor metadata changes or the
 * descriptors become empty.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <algorithm>
#include <tuple>

namespace ostrel {

std::vector<PCMLibraryPreset> EditorSession::factoryLibraryPresets() const
{
    const auto map = deviceMap();
    if (map && map->document()) {
        auto presets = map->document()->presets;
        // Sorts a copy by bank and then program, so bank 0 program 49 comes before bank 1 program
        // 0.
        std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
            return std::tie(a.bank, a.program) < std::tie(b.bank, b.program);
        });
        std::vector<PCMLibraryPreset> result;
        for (const auto& preset : presets)
            if (auto algorithm = map->algorithm(preset.algorithmID))
                result.push_back({preset.bank, preset.program, preset.name, algorithm->name});
        // A preset whose algorithm the map cannot resolve was left out above. One such gap makes
        // the count fall short, and the complete built-in list is returned in place of a partial
        // one.
        if (result.size() == size_t(DeviceMap::factoryPresetCount))
            return result;
    }
    return PCMLibraryPreset::builtInFactoryPresets();
}

std::string EditorSession::libraryCatalogStatus() const
{
    const auto map = deviceMap();
    if (map && map->document())
        return "450 factory presets from verified device map + 100 R0/R1 slots";
    const auto reason = map ? map->degradationReason() : std::nullopt;
    return reason.value_or("The built-in device map is unavailable for an unknown reason.") +
           " 450 factory presets + 100 R0/R1 slots use the live/degraded fallback.";
}

void EditorSession::setEditorMetadata(std::vector<EditorParameterMetadata> records)
{
    // Announced by the presentation object only; the session's own observers are not woken.
    if (metadataPresentation_.editorMetadata.setIfChanged(std::move(records)))
        clearSoftRowMetadataCaches();
}

void EditorSession::publishMetadataDiscoveryStatus(const std::string& status)
{
    metadataDiscoveryPresentation_.status.setIfChanged(status);
}

void EditorSession::publishSoftRowDescriptors(const std::map<uint8_t, std::string>& descriptors)
{
    softRowPresentation_.descriptors.setIfChanged(descriptors);
    // Empty descriptors withdraw the catalogue as well, so it does not outlive them.
    if (descriptors.empty()) {
        softRowPresentation_.catalog.setIfChanged({});
        clearSoftRowMetadataCaches();
    }
}

std::optional<DeviceMapPreset> EditorSession::loadedFactoryPresetForCurrentAlgorithm() const
{
    const auto base = activeFactoryBasePreset();
    const auto& current = effect();
    if (!base || base->bank == 9 || base->bank == 10 || !current)
        return std::nullopt;
    const auto map = deviceMap();
    auto preset = map ? map->preset(base->bank, base->program) : std::nullopt;
    // refreshParameterMetadata may skip the live read on the strength of this preset, so one whose
    // algorithm differs from the loaded effect's must not pass.
    if (!preset || preset->algorithmID != current->algorithmID)
        return std::nullopt;
    return preset;
}

ParameterKeySet EditorSession::transitionAllowedKeys(const PCMEffect& from, const PCMEffect& to) const
{
    return scalarTransitionAllowedKeys(from, to, editorMetadata(), metadataCatalog().specifications());
}

} // namespace ostrel
