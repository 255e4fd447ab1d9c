#pragma once

#include "devicemap/DeviceMapBuildConstants.h"
#include "devicemap/DeviceMapDisplayFormulaResolver.h"
#include "devicemap/DeviceMapDocument.h"
#include "devicemap/DeviceMapFactoryPresetData.h"
#include "devicemap/DeviceMapIndexKeys.h"
#include "devicemap/DeviceMapLoadStatus.h"
#include "devicemap/DeviceMapManifest.h"
#include "devicemap/DeviceMapResourceSearch.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

// The built-in knowledge of the VOR 91: its algorithms, factory presets, display texts and the
// layers that explain them. Loaded once, read-only afterwards except for a few lock-guarded
// caches, so every property and look-up may be used from any thread. Loading never fails
// loudly: what cannot be used is marked degraded with a sentence for the user, and every
// look-up that needs it answers nothing, so callers ask the device instead.
class DeviceMap {
public:
    // A load-time check that failed; the loader turns it into a degraded status.
    class LoadFailure : public std::exception {
    public:
        explicit LoadFailure(std::string message) : message(std::move(message)) {}
        const char* what() const noexcept override { return message.c_str(); }
        std::string message;
    };

    static constexpr int64_t algorithmCount = 15;      // IDs 0 to 14
    static constexpr int64_t factoryPresetCount = 450; // nine factory banks of 50 programs
    static constexpr int programsPerBank = 50;
    static constexpr int factoryBankCount = 9;
    static constexpr int type1ParameterCount = 86; // Type 1 values an effect holds

    // The map of this process, loaded from the resource bundle on first use (concurrent first
    // callers wait for the one load) and kept for the process's life.
    static std::shared_ptr<const DeviceMap> shared();
    // Replaces the process's map, for tests; nullptr makes the next shared() load again.
    static void replaceShared(std::shared_ptr<const DeviceMap> map);

    // Builds an independent map from the two files. Never throws.
    static std::shared_ptr<const DeviceMap>
    load(const std::filesystem::path& mapPath, const std::filesystem::path& manifestPath,
         const DeviceMapBuildConstants& constants = DeviceMapBuildConstants::builtIn());
    // Finds the resource bundle along the search and loads it. Never throws.
    static std::shared_ptr<const DeviceMap>
    loadFromResourceBundle(const DeviceMapResourceSearch& search,
                           const DeviceMapBuildConstants& constants = DeviceMapBuildConstants::builtIn());

    DeviceMap(const DeviceMap&) = delete;
    DeviceMap& operator=(const DeviceMap&) = delete;

    const DeviceMapLoadStatus& status() const { return status_; }
    const DeviceMapLoadStatus& valueTextStatus() const { return valueTextStatus_; }
    const std::optional<std::string>& degradationReason() const { return status_.degradationReason; }
    const std::optional<std::string>& valueTextDegradationReason() const { return valueTextStatus_.degradationReason; }
    const std::optional<DeviceMapDocument>& document() const { return document_; }
    const std::optional<DeviceMapManifest>& manifest() const { return manifest_; }
    double loadDurationMilliseconds() const { return loadDurationMilliseconds_; }
    const DeviceMapLoadStatus& factoryEditBufferStatus() const { return factoryEditBufferStatus_; }
    const DeviceMapLoadStatus& tempoValueTextStatus() const { return tempoValueTextStatus_; }
    const DeviceMapLoadStatus& displayDependencyStatus() const { return displayDependencyStatus_; }
    const DeviceMapLoadStatus& displayFormulaStatus() const { return displayFormulaStatus_; }
    const DeviceMapLoadStatus& independentDisplayStatus() const { return independentDisplayStatus_; }

    // Core look-ups. A factory preset exists only in banks 0 to 8, programs 0 to 49.
    std::optional<DeviceMapPreset> preset(uint8_t bank, uint8_t program) const;
    std::optional<DeviceMapAlgorithm> algorithm(uint8_t id) const;
    // The Type 1 offsets 0 to 85 that the algorithm does not use; absent for an unknown algorithm.
    std::optional<std::vector<int>> unlistedType1Offsets(uint8_t algorithmID) const;
    std::optional<DeviceMapParameter> parameter(uint8_t algorithmID, PCMParameterType type, uint8_t offset) const;

    // Offline value texts: the measured table of a parameter whose display may be shown without
    // the device, and the text of one raw value. Callers pass false for allowProvisionalDependent.
    std::optional<DeviceMapValueTextTable> valueTextTable(uint8_t algorithmID, PCMParameterType type, uint8_t offset,
                                                          bool allowProvisionalDependent) const;
    std::optional<std::string> valueText(uint8_t algorithmID, PCMParameterType type, uint8_t offset, uint16_t value,
                                         bool allowProvisionalDependent) const;

    // The effect the device's edit buffer holds right after a factory preset is recalled.
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const;

    // Tempo texts.
    std::optional<DeviceMapTempoParameter> tempoParameter(uint8_t algorithmID, PCMParameterType type,
                                                          uint8_t offset) const;
    std::optional<DeviceMapTempoTable> tempoTable(const DeviceMapTempoParameter& parameter) const;
    // One text per raw value; a delay tap's times scaled by the Master Delay percentage.
    std::optional<std::vector<std::string>> tempoValueTexts(uint8_t algorithmID, PCMParameterType type, uint8_t offset,
                                                            std::optional<int64_t> masterDelayPercent) const;
    // The text of a value set in tempo mode, numerator echoes (or cycles) to denominator beats.
    std::optional<std::string> tempoModeText(uint8_t algorithmID, PCMParameterType type, uint8_t offset,
                                             uint8_t numerator, uint8_t denominator) const;
    // Milliseconds of a text such as "250 ms" or "1.000 sec".
    static std::optional<int64_t> tempoMilliseconds(std::string_view text);
    // The display's own form of a time: 20 characters.
    static std::string tempoText(int64_t milliseconds);

    // Display dependencies.
    std::vector<DeviceMapDisplayInfluence> displayInfluencers(uint8_t algorithmID, PCMParameterType type,
                                                              uint8_t offset) const;
    bool isVerifiedIndependent(uint8_t algorithmID, PCMParameterType type, uint8_t offset) const;
    // Every dependent display of the algorithm, by type, then offset.
    std::vector<DeviceMapFactoryPresetParameterAddress> influencedDisplays(uint8_t algorithmID) const;

    // Display formulas. `value` runs on the caller's thread, possibly under the cache's lock: it
    // must not call displayFormulaTexts itself.
    std::optional<DeviceMapDisplayFormula> displayFormula(uint8_t algorithmID, PCMParameterType type,
                                                          uint8_t offset) const;
    std::optional<std::vector<std::string>> displayFormulaTexts(const DeviceMapDisplayFormula& formula,
                                                                const DeviceMapParameterValueLookup& value) const;
    // The cache key of those texts: the formula's address and the influencers' values ("3/1/20@1,-").
    static std::string displayFormulaTextKey(const DeviceMapDisplayFormula& formula,
                                             const DeviceMapParameterValueLookup& value);

    // The factory preset data layer, read from the map file on the first request (proved again by
    // SHA-256); the outcome, layer or nothing, is kept for the map's life.
    std::optional<DeviceMapFactoryPresetData> factoryPresetData() const;

    // Load-time checks, in the order the loader runs them. Each throws LoadFailure with the
    // sentence for the user, except the settle check, which answers its reason.
    static void validateStructure(const DeviceMapDocument& document, const DeviceMapManifest& manifest,
                                  const DeviceMapApprovedDataset& approved);
    static std::optional<std::string> calibratedSettleFailure(const DeviceMapDocument& document,
                                                              const DeviceMapManifest& manifest);
    static bool isSettleCalibrationFileName(std::string_view path);
    static std::optional<double> calibrationSettleSeconds(std::string_view text);
    static void validateFactoryEditBuffers(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests);
    static void validateTempoValueText(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests);
    static void validateDisplayDependencies(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests);
    static void validateDisplayFormulas(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests);
    static void validateIndependentDisplays(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests);

private:
    struct Loaded {
        DeviceMapLoadStatus status;
        DeviceMapLoadStatus valueTextStatus;
        std::optional<DeviceMapDocument> document;
        std::optional<DeviceMapManifest> manifest;
        double loadDurationMilliseconds = 0;
        DeviceMapLoadStatus factoryEditBufferStatus;
        DeviceMapLoadStatus tempoValueTextStatus;
        DeviceMapLoadStatus displayDependencyStatus;
        DeviceMapLoadStatus displayFormulaStatus;
        DeviceMapLoadStatus independentDisplayStatus;
        std::optional<std::filesystem::path> mapURL;
        std::optional<std::string> mapSHA256;
    };

    struct ConstructionKey {};

public:
    // Only the loaders build maps; the key keeps the constructor theirs.
    DeviceMap(ConstructionKey, Loaded loaded);

private:
    // Why no map was found: the file, the bundle folder it ships in and every place looked in.
    static std::string missingBundleReason(const DeviceMapResourceSearch& search);
    static std::shared_ptr<const DeviceMap> degradedMap(std::string reason, std::string valueTextReason,
                                                        double loadDurationMilliseconds);
    void buildIndexes();

    DeviceMapLoadStatus status_;
    DeviceMapLoadStatus valueTextStatus_;
    std::optional<DeviceMapDocument> document_;
    std::optional<DeviceMapManifest> manifest_;
    double loadDurationMilliseconds_ = 0;
    DeviceMapLoadStatus factoryEditBufferStatus_;
    DeviceMapLoadStatus tempoValueTextStatus_;
    DeviceMapLoadStatus displayDependencyStatus_;
    DeviceMapLoadStatus displayFormulaStatus_;
    DeviceMapLoadStatus independentDisplayStatus_;

    // Indexes into the stored document, which never changes after construction.
    std::unordered_map<uint8_t, const DeviceMapAlgorithm*> algorithmsByID_;
    std::unordered_map<int, const DeviceMapPreset*> presetsByAddress_;
    std::unordered_map<ValueTableKey, const DeviceMapValueTextTable*> tablesByKey_;
    std::unordered_map<uint8_t, std::vector<int>> unlistedType1OffsetsByAlgorithm_;
    std::unordered_map<int, const DeviceMapFactoryEditBuffer*> factoryEditBuffersByAddress_;
    std::unordered_map<TempoParameterKey, const DeviceMapTempoParameter*> tempoParametersByAddress_;
    std::unordered_map<std::string, const DeviceMapTempoTable*> tempoTablesByID_;
    std::unordered_map<TempoParameterKey, const std::vector<DeviceMapDisplayInfluence>*> displayInfluencersByKey_;
    std::unordered_map<TempoParameterKey, const DeviceMapDisplayFormula*> displayFormulasByKey_;
    std::unordered_set<TempoParameterKey> independentDisplayKeys_;

    std::optional<DeviceMapDisplayFormulaResolver> displayFormulaResolver_;

    std::optional<std::filesystem::path> mapURL_;
    std::optional<std::string> mapSHA256_;

    // The caches, each under its own lock; no operation holds two of these locks.
    mutable std::mutex factoryEffectLock_;
    mutable std::unordered_map<int, PCMEffect> decodedFactoryEffects_;
    mutable std::mutex scaledTempoTextsLock_;
    mutable std::unordered_map<std::string, std::vector<std::string>> scaledTempoTexts_;
    mutable std::mutex formulaTextsLock_;
    mutable std::unordered_map<std::string, std::optional<std::vector<std::string>>> formulaTexts_;
    mutable std::mutex factoryPresetDataLock_;
    mutable bool factoryPresetDataAttempted_ = false;
    mutable std::optional<DeviceMapFactoryPresetData> factoryPresetDataResult_;
};

} // namespace ostrel
