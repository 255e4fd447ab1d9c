#pragma once

// A complete, self-consistent device map made up by test code, for every test program that needs
// a loaded map. Nothing in it was measured on a device: names, values and texts are invented so
// that each check of the loader has something to pass or, after a test's edit, to fail.
//
// Typical use:
//   SyntheticDeviceMap map;              // core content, counts recomputed, no layers
//   map.addAllLayers();                  // the five load-time layers and the factory preset data
//   map.document.algorithms[3].name = "Edited";
//   map.recount();                       // keep counts and approved figures in step with edits
//   auto loaded = map.load(folder);      // writes the bundle and loads it with its own constants
//
// writeBundle gives the files, the manifest and the constants (approved figures and layer
// anchors) for tests that edit the manifest or inject other constants. This folder stays free of
// GoogleTest: the benchmarks build it too.

#include "devicemap/DeviceMap.h"
#include "devicemap/DeviceMapBuildConstants.h"
#include "devicemap/DeviceMapDocument.h"
#include "devicemap/DeviceMapFactoryPresetData.h"
#include "devicemap/DeviceMapManifest.h"
#include "protocol/PCMEffect.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ostrel::testsupport {

struct SyntheticDeviceMapShape {
    // At least SyntheticDeviceMap::roleCount; parameters past the fixed roles are plain measured
    // ones (Type 1 offsets first, then Type 2).
    int parametersPerAlgorithm = 11;
    // Value-text tables for each algorithm beyond its parameters' own (other maxima).
    int extraTablesPerAlgorithm = 0;
    int softRowEntriesPerAlgorithm = 2;
};

class SyntheticDeviceMap {
public:
    // The parameters every algorithm has, by index in its parameter list.
    enum Role : int {
        wet = 0,         // Type 1 @0 "Mix"/"Wet" 0-100, measured table, the master of "Level"
        masterDelay = 1, // Type 1 @1 "Delay"/"Mstr Dly" 0-100, dedup-verified table
        tap = 2,         // Type 1 @2 "Delay"/"Tap 1" 0-3, tempo-capable delay tap
        tempoRate = 3,   // Type 1 @3 "Tempo"/"Rate" 0-360, served by algorithm 0's shared table
        level = 4,       // Type 1 @4 "Reverb"/"Level" 0-100, dependent with table, master-level formula
        size = 5,        // Type 2 @0 "Reverb"/"Size" 0-31, measured table
        link = 6,        // Type 1 @5 "Reverb"/"Link" 0-1, measured table
        spread = 7,      // Type 1 @6 "Reverb"/"Spread" 0-3, dependent without table, link-size-spread formula
        inactive = 8,    // System @0 "System"/"Spare" maximum 0
        unnamed = 9,     // Type 1 @7 "?"/"?" 0-9, sample-screened table
        lfoRate = 10,    // Type 1 @8 "Mod"/"LFO Rate" 0-3, tempo-capable rate
        roleCount = 11,
    };

    explicit SyntheticDeviceMap(SyntheticDeviceMapShape shape = {});

    DeviceMapDocument document;
    // The factory preset data layer, kept as JSON: the document record has no field for it.
    std::optional<nlohmann::json> factoryPresetData;
    // Further top-level keys written into the file (the loader ignores them).
    nlohmann::json extraTopLevelKeys = nlohmann::json::object();

    // Layers; each replaces what the document held under its key.
    void addFactoryPresetData();
    void addFactoryEditBuffers();
    void addTempoValueText();
    void addDisplayDependencies();
    void addDisplayFormulas();
    void addIndependentDisplays();
    // All six: the five the loader checks and the factory preset data.
    void addAllLayers();

    // Recomputes the control counts the way the structural validation derives them.
    void recount();
    // The approved-dataset figures of this map's counts.
    DeviceMapApprovedDataset approvedDataset() const;

    // The file's bytes with every present layer anchored to the document before it, and the
    // digests of every layer's ancestor (also of layers that are absent).
    struct Encoded {
        std::string bytes;
        DeviceMapLayerDigests digests;
    };
    Encoded encode() const;
    // The document as the loader reads it back (layers carrying their anchors), with the digests:
    // what a layer check is given at load.
    struct Anchored {
        DeviceMapDocument document;
        DeviceMapLayerDigests digests;
    };
    Anchored anchored() const;

    // A manifest that proves `mapBytes` and repeats this map's provenance and counts.
    DeviceMapManifest manifestFor(const std::string& mapBytes) const;

    struct Bundle {
        std::filesystem::path folder;
        std::filesystem::path mapPath;
        std::filesystem::path manifestPath;
        std::string mapBytes;
        DeviceMapManifest manifest;
        DeviceMapBuildConstants constants; // approved figures and layer digests of this map
    };
    // Writes device-map.json and device-map-manifest.json into `folder` (created when missing).
    // `editManifest` may change the manifest before it is written.
    Bundle writeBundle(const std::filesystem::path& folder,
                       const std::function<void(DeviceMapManifest&)>& editManifest = {}) const;

    // Writes the bundle into `folder` and loads it with this map's own constants.
    std::shared_ptr<const DeviceMap> load(const std::filesystem::path& folder) const;

    // The effect that the factory edit buffer of a preset holds (and its block as hexadecimal).
    static PCMEffect factoryEffect(const DeviceMapPreset& preset);
    static std::string hexOf(const std::vector<uint8_t>& bytes);
    // The made-up measured contents of a preset, as the factory preset data layer lists them.
    static DeviceMapFactoryPreset factoryPresetRecord(const DeviceMapPreset& preset);

    // The address of a role's parameter (the same in every algorithm).
    static DeviceMapFactoryPresetParameterAddress address(int parameterIndex);
    // A 64-character lowercase hexadecimal text derived from `seed`, for made-up digests.
    static std::string fakeDigest(const std::string& seed);

private:
    SyntheticDeviceMapShape shape_;
};

// A map with every layer, written once into a scratch folder that lasts as long as the program,
// and loaded: the map with factory content that most tests want.
std::shared_ptr<const DeviceMap> sharedCompleteMap();

// Writes text to a file, creating folders; fails the calling test on error.
void writeTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace ostrel::testsupport
