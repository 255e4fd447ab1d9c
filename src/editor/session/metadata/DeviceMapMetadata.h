#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DeviceMap;
struct DeviceMapPreset;
struct DeviceMapSoftRows;
class MetadataHost;

// What the built-in device map says of the edited sound without asking the device: whether a
// factory preset of its algorithm is its base, the map's catalogue of the algorithm and the
// summary line that names it, and the Soft Row catalogue, slots and custom-control names the
// views show for it. Also the factory presets the Library lists, from the map when it holds all
// of them.
//
// No phases: everything is worked out from the edited sound and the map on each call.
//
// Called by the discovery's offline and built-in catalogues, by the parameter catalogue (the
// map's entries and summary), by the offline value texts, by the catalogue resets and by the
// session's openings, loads and Library (the Soft Rows, the factory list) and by the views (the
// algorithm's and the Soft Row entries' names); main thread only.
class DeviceMapMetadata {
public:
    DeviceMapMetadata(SessionContext& context, MetadataHost& host);
    DeviceMapMetadata(const DeviceMapMetadata&) = delete;
    DeviceMapMetadata& operator=(const DeviceMapMetadata&) = delete;

    std::shared_ptr<const DeviceMap> map() const { return context_.deviceMap(); }
    // The factory preset of the edited algorithm the sound is based on; none for a register.
    std::optional<DeviceMapPreset> loadedFactoryPreset() const;
    // The map's value texts hold for the edited sound: a factory preset of its algorithm is
    // loaded, or it is a VOR 91 sound of an algorithm the map knows.
    bool offlineValueTextsAvailable() const;
    // The map's entries for the edited algorithm when the map describes the sound (a loaded
    // factory preset, or an offline sound from a map with value texts); none otherwise.
    std::vector<EditorParameterMetadata> parameterEntries() const;
    // "Built-in VOR 91 map · ..." when the map describes the sound.
    std::optional<std::string> catalogueSummary() const;
    // The Soft Rows the map gives the edited algorithm; none without a sound or its algorithm.
    std::optional<DeviceMapSoftRows> softRows() const;
    // The views show them (nothing changes when the map has none).
    void showSoftRows();
    // The name of the Soft Row entry at matrix `position`: the map's for a loaded factory preset,
    // else the one among the descriptors the views were `shown`.
    std::optional<std::string> softRowName(uint8_t position, const std::map<uint8_t, std::string>& shown) const;
    // The edited algorithm's name: the map's for a loaded factory preset, unless blank, else the
    // catalogue's; "No algorithm" without a sound.
    std::string algorithmName() const;

    // The factory presets in bank and program order, from the map when it lists every one.
    std::vector<PCMLibraryPreset> factoryLibraryPresets() const;
    // Where the Library's factory list comes from.
    std::string libraryCatalogStatus() const;
    // The map describes the edited sound: a factory preset of its algorithm is loaded, or an
    // offline sound's values have the map's texts.
    bool describesSound() const;

private:

    SessionContext& context_;
    MetadataHost& host_;
};

} // namespace ostrel
