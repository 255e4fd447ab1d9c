/*
 * Loads the device map from a JSON file and a manifest, checks it, and answers look-ups from
 * indexes built over the decoded document. Control runs from shared() through the bundle search to
 * load(), which hands a filled Loaded to the constructor, and that builds the indexes. A failure
 * while finding, reading or checking the files ends in degradedMap, which returns a map without a
 * document, so the same look-ups find nothing. A layer that fails its own check is only marked
 * degraded, and the rest of the map stays usable.
 */
#include "devicemap/DeviceMap.h"

#include "platform/ConcurrentJobs.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <mutex>

#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// This name is used twice: to find the file in the bundle and to find its entry in the manifest,
// so both must agree with it.
constexpr const char* mapFileName = "device-map.json";
constexpr const char* manifestFileName = "device-map-manifest.json";
constexpr const char* mapUnavailableLayerReason = "The device map is unavailable.";

using Clock = std::chrono::steady_clock;

// The load's checks and indexes are shared by this many threads at most.
constexpr size_t loadingThreads = 4;

// Fractions of a millisecond are kept, and the steady clock is not moved by changes to the system
// time.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A static inside a function is built on the first call, safely across threads, so the lock is
// ready even for callers that run during static initialisation.
std::mutex& sharedMapLock()
{
    static std::mutex lock;
    return lock;
}

// Returns the slot itself, not a copy, so a caller must hold sharedMapLock() for as long as it
// uses the reference.
std::shared_ptr<const DeviceMap>& sharedMapSlot()
{
    static std::shared_ptr<const DeviceMap> map;
    return map;
}

// Reads the whole file into memory. A mapped file that another program truncates while it is
// read would end the process; a copy cannot.
std::vector<uint8_t> readWholeFile(const fs::path& path, size_t trailingZeros = 0)
{
    // The vector returned includes the trailing zeros, so a caller that asks for padding must
    // subtract it to get the file's length. The message names the file without its folder.
    std::error_code error;
    auto bytes = readFileBytes(path, error, uintmax_t(1) << 30, trailingZeros);
    if (!bytes)
        throw DeviceMap::LoadFailure(
            fmt::format("The file \u201C{}\u201D could not be read: {}.", path.filename().string(), error.message()));
    return std::move(*bytes);
}

// Gives each factory preset one number: bank 3, program 7 is 3 × 50 + 7 = 157, and the last, bank
// 8, program 49, is 449. The numbers are unique only while program stays below 50, which callers
// taking outside input must check first.
int presetAddress(int bank, int program)
{
    return bank * DeviceMap::programsPerBank + program;
}

// Turns a check that reports by throwing into a status, so a bad layer costs only that layer. The
// exception's text becomes the reason given to the user.
DeviceMapLoadStatus statusOfLayerCheck(void (*check)(const DeviceMapDocument&, const DeviceMapLayerDigests&),
                                       const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    try {
        check(document, digests);
        return DeviceMapLoadStatus::available();
    } catch (const std::exception& failure) {
        return DeviceMapLoadStatus::degraded(failure.what());
    }
}

} // namespace

std::shared_ptr<const DeviceMap> DeviceMap::shared()
{
    // The lock is held for the whole load, so the loading code must not call shared() itself. A
    // degraded map fills the slot as well: a failed load is not tried again until
    // replaceShared(nullptr) empties it.
    std::lock_guard lock(sharedMapLock());
    auto& map = sharedMapSlot();
    if (!map)
        map = loadFromResourceBundle(DeviceMapResourceSearch::forThisProcess());
    return map;
}

void DeviceMap::replaceShared(std::shared_ptr<const DeviceMap> map)
{
    // Callers that already hold the previous map keep it alive through their own pointer; only
    // later calls to shared() see the new one.
    std::lock_guard lock(sharedMapLock());
    sharedMapSlot() = std::move(map);
}

// Leaves the document and manifest empty, which is what makes the look-ups answer nothing. The
// main status and the value texts get reasons of their own, while the five layers share one
// general sentence.
std::shared_ptr<const DeviceMap> DeviceMap::degradedMap(std::string reason, std::string valueTextReason,
                                                        double loadDurationMilliseconds)
{
    Loaded loaded;
    loaded.status = DeviceMapLoadStatus::degraded(std::move(reason));
    loaded.valueTextStatus = DeviceMapLoadStatus::degraded(std::move(valueTextReason));
    loaded.loadDurationMilliseconds = loadDurationMilliseconds;
    const auto layer = DeviceMapLoadStatus::degraded(mapUnavailableLayerReason);
    loaded.factoryEditBufferStatus = layer;
    loaded.tempoValueTextStatus = layer;
    loaded.displayDependencyStatus = layer;
    loaded.displayFormulaStatus = layer;
    loaded.independentDisplayStatus = layer;
    return std::make_shared<const DeviceMap>(ConstructionKey{}, std::move(loaded));
}

std::string DeviceMap::missingBundleReason(const DeviceMapResourceSearch& search)
{
    // The user can only put the map in place when told which file and where it was looked for.
    std::vector<std::string> places;
    for (const auto& candidate : search.candidates()) {
        // Normalising works on the path's text alone, so the folder need not exist. It also lets
        // the duplicate test see that /opt/app/../share and /opt/share are the same place; the
        // list keeps the search order.
        const auto folder = candidate.parent_path().lexically_normal().string();
        if (std::find(places.begin(), places.end(), folder) == places.end())
            places.push_back(folder);
    }
    std::string looked;
    for (const auto& place : places)
        looked += (looked.empty() ? "" : ", ") + place;
    return fmt::format("The device map is unavailable: device-map.json was not found in a folder {} (looked in {}).",
                       DeviceMapResourceSearch::bundleName, looked.empty() ? "no folder" : looked);
}

std::shared_ptr<const DeviceMap> DeviceMap::loadFromResourceBundle(const DeviceMapResourceSearch& search,
                                                                   const DeviceMapBuildConstants& constants)
{
    // This clock serves the failures found here. Once the files are in place load() starts its
    // own, so the duration of a loaded map leaves out the search.
    const auto start = Clock::now();
    std::optional<fs::path> bundle;
    try {
        bundle = search.findBundle();
    } catch (const std::exception&) {
        // A search that throws is treated like one that found nothing, which keeps this function
        // from throwing and still gives the user the list of places.
        bundle.reset();
    }
    if (!bundle)
        return degradedMap(missingBundleReason(search),
                           "Offline value text is unavailable because the map resource bundle is missing.",
                           millisecondsSince(start));
    std::error_code error;
    const auto mapPath = *bundle / mapFileName;
    // With the error code overload, a path that cannot be examined answers false instead of
    // throwing, and so ends in the same degraded map as a missing file.
    if (!fs::is_regular_file(mapPath, error))
        return degradedMap("The device map is unavailable: device-map.json is missing from " + bundle->string() + ".",
                           "Offline value text is unavailable because device-map.json is missing.",
                           millisecondsSince(start));
    const auto manifestPath = *bundle / manifestFileName;
    if (!fs::is_regular_file(manifestPath, error))
        return degradedMap("The device map is unavailable: device-map-manifest.json is missing from " +
                               bundle->string() + ".",
                           "Offline value text is unavailable because device-map-manifest.json is missing.",
                           millisecondsSince(start));
    return load(mapPath, manifestPath, constants);
}

std::shared_ptr<const DeviceMap> DeviceMap::load(const fs::path& mapPath, const fs::path& manifestPath,
                                                 const DeviceMapBuildConstants& constants)
{
    // Taken outside the try block so that the handlers can report how long a failed load took.
    const auto start = Clock::now();
    try {
        // Read with the JSON reader's padding after it, so that it is parsed where it lies.
        auto mapBytes = readWholeFile(mapPath, DeviceMapDocument::readingPadding);
        // Only the file's own bytes are hashed, as the padding would change the digest. The span
        // points into mapBytes, which must stay untouched until both hashing and decoding are
        // done.
        const std::span<const uint8_t> mapFile(mapBytes.data(), mapBytes.size() - DeviceMapDocument::readingPadding);
        const auto manifestBytes = readWholeFile(manifestPath);
        auto manifest = DeviceMapManifest::decode(manifestBytes);
        if (manifest.schemaVersion != 1)
            throw LoadFailure(fmt::format("Unsupported device-map manifest version: {}.", manifest.schemaVersion));
        // The entry is an iterator into manifest.outputs, so the manifest may be moved only after
        // the last use of the entry.
        const auto entry = std::find_if(manifest.outputs.begin(), manifest.outputs.end(),
                                        [](const auto& item) { return item.path == mapFileName; });
        if (entry == manifest.outputs.end())
            throw LoadFailure("The manifest does not contain the SHA-256 for device-map.json.");
        // The file is proved and decoded at once; a map whose digest differs is refused for that,
        // whatever its decoding found.
        auto hashing = std::async(std::launch::async | std::launch::deferred,
                                  [mapFile] { return sha256Hex(mapFile); });
        // A decoding error is kept for later instead of leaving the block, because the digest is
        // judged first. A damaged file is then reported as a mismatch and not as a JSON error.
        std::optional<DeviceMapDocument> decoded;
        std::exception_ptr decodeFailure;
        try {
            decoded = DeviceMapDocument::decodeFollowedByPadding(mapFile);
        } catch (...) {
            decodeFailure = std::current_exception();
        }
        // Waits for the hash; if the library chose to defer the task, it runs here on this thread.
        auto digest = hashing.get();
        if (digest != entry->sha256)
            throw LoadFailure(fmt::format("The device-map SHA-256 does not match the manifest (expected {}, read {}).",
                                          entry->sha256, digest));
        // The digest was right, so the decoding error is the real cause and goes to the handlers
        // below.
        if (decodeFailure)
            std::rethrow_exception(decodeFailure);
        auto document = std::move(*decoded);
        decoded.reset();
        // The file's bytes are dropped here, so neither mapFile nor anything else pointing into
        // them may be read from this line on.
        mapBytes = {};

        // The checks read the document only, each its own part of it; a structural failure is the
        // one reported, as if the layers had not been looked at.
        Loaded loaded;
        loaded.status = DeviceMapLoadStatus::available();
        const auto& digests = constants.layerDigests;
        // Written by one job and read after run() has returned, so it needs no lock.
        std::optional<std::string> settleFailure;
        ConcurrentJobs checks;
        // The jobs refer to document, manifest and loaded by reference, so none of these may be
        // moved before run() returns.
        checks.add([&] { validateStructure(document, manifest, constants.approvedDataset); });
        checks.add([&] { settleFailure = calibratedSettleFailure(document, manifest); });
        const std::pair<DeviceMapLoadStatus*, void (*)(const DeviceMapDocument&, const DeviceMapLayerDigests&)>
            layers[] = {{&loaded.factoryEditBufferStatus, &validateFactoryEditBuffers},
                        {&loaded.tempoValueTextStatus, &validateTempoValueText},
                        {&loaded.displayDependencyStatus, &validateDisplayDependencies},
                        {&loaded.displayFormulaStatus, &validateDisplayFormulas},
                        {&loaded.independentDisplayStatus, &validateIndependentDisplays}};
        // The status and check pointers are copied into each job, because the loop's own variables
        // are gone by the time run() starts it. Each job writes a different member of loaded, so
        // they do not collide.
        for (const auto& [status, check] : layers)
            checks.add([&, status = status, check = check] { *status = statusOfLayerCheck(check, document, digests); });
        checks.run(ConcurrentJobs::threadsFor(loadingThreads));
        // A failed settle check takes away the value texts alone; the map itself stays available.
        // Without a failure the status keeps its default.
        if (settleFailure)
            loaded.valueTextStatus = DeviceMapLoadStatus::degraded(std::move(*settleFailure));
        // Measured before the constructor runs, so the time to build the indexes is not part of
        // it.
        loaded.loadDurationMilliseconds = millisecondsSince(start);
        loaded.document = std::move(document);
        loaded.manifest = std::move(manifest);
        loaded.mapURL = mapPath;
        loaded.mapSHA256 = std::move(digest);
        return std::make_shared<const DeviceMap>(ConstructionKey{}, std::move(loaded));
    } catch (const std::exception& failure) {
        // Errors thrown while building the map object arrive here too, so the caller gets a
        // degraded map in that case as well.
        return degradedMap(fmt::format("The device map is unavailable: {}", failure.what()),
                           "Offline value text is unavailable because the structural map failed.",
                           millisecondsSince(start));
    } catch (...) {
        return degradedMap("The device map is unavailable: the map could not be read.",
                           "Offline value text is unavailable because the structural map failed.",
                           millisecondsSince(start));
    }
}

DeviceMap::DeviceMap(ConstructionKey, Loaded loaded)
    : status_(std::move(loaded.status)), valueTextStatus_(std::move(loaded.valueTextStatus)),
      document_(std::move(loaded.document)), manifest_(std::move(loaded.manifest)),
      loadDurationMilliseconds_(loaded.loadDurationMilliseconds),
      factoryEditBufferStatus_(std::move(loaded.factoryEditBufferStatus)),
      tempoValueTextStatus_(std::move(loaded.tempoValueTextStatus)),
      displayDependencyStatus_(std::move(loaded.displayDependencyStatus)),
      displayFormulaStatus_(std::move(loaded.displayFormulaStatus)),
      independentDisplayStatus_(std::move(loaded.independentDisplayStatus)), mapURL_(std::move(loaded.mapURL)),
      mapSHA256_(std::move(loaded.mapSHA256))
{
    // The indexes hold pointers into document_, so they can be built only once the document has
    // reached its final place. Copying is deleted, which keeps those pointers valid for the map's
    // life.
    buildIndexes();
}

// Keys repeat only in a map that skipped its checks; the first record then wins.
void DeviceMap::buildIndexes()
{
    // A degraded map stops here with every index empty.
    if (!document_)
        return;
    const auto& document = *document_;

    // Each index is built by a job of its own: they are independent and the map is not shared yet.
    ConcurrentJobs jobs;
    // Besides the ID index this works out which Type 1 offsets each algorithm leaves unused. An
    // algorithm that lists patchable offsets 0 to 83 gets 84 and 85. Offsets of 86 and above are
    // skipped, as they would fall outside the vector.
    jobs.add([&] {
        algorithmsByID_.reserve(document.algorithms.size());
        for (const auto& algorithm : document.algorithms) {
            algorithmsByID_.emplace(algorithm.id, &algorithm);
            std::vector<bool> listed(type1ParameterCount, false);
            for (const auto& parameter : algorithm.parameters)
                if (parameter.type == rawValue(PCMParameterType::patchable) && parameter.offset < type1ParameterCount)
                    listed[parameter.offset] = true;
            std::vector<int> unlisted;
            for (int offset = 0; offset < type1ParameterCount; ++offset)
                if (!listed[offset])
                    unlisted.push_back(offset);
            unlistedType1OffsetsByAlgorithm_.emplace(algorithm.id, std::move(unlisted));
        }
        presetsByAddress_.reserve(document.presets.size());
        for (const auto& preset : document.presets)
            presetsByAddress_.emplace(presetAddress(preset.bank, preset.program), &preset);
    });

    // The maximum is part of the key, so two tables of the same algorithm, group and name stay
    // apart when their ranges differ.
    jobs.add([&] {
        tablesByKey_.reserve(document.valueText.tables.size());
        for (const auto& table : document.valueText.tables)
            tablesByKey_.emplace(ValueTableKey{table.algorithmID, table.group, table.name, table.maximum}, &table);
    });

    jobs.add([&] {
        // Each layer is indexed only when its check passed and the document holds it. Data that
        // failed its check therefore never reaches a look-up, although it is still in the
        // document.
        if (factoryEditBufferStatus_.isAvailable() && document.factoryEditBuffers) {
            for (const auto& buffer : document.factoryEditBuffers->presets)
                factoryEditBuffersByAddress_.emplace(presetAddress(buffer.bank, buffer.program), &buffer);
        }

        if (tempoValueTextStatus_.isAvailable() && document.tempoValueText) {
            for (const auto& parameter : document.tempoValueText->parameters)
                tempoParametersByAddress_.emplace(
                    TempoParameterKey{parameter.algorithmID, parameter.type, parameter.offset}, &parameter);
            for (const auto& table : document.tempoValueText->tables)
                tempoTablesByID_.emplace(table.id, &table);
        }

        // The value stored is a pointer to the influencer list inside the document; nothing is
        // copied.
        if (displayDependencyStatus_.isAvailable() && document.displayDependencies) {
            for (const auto& entry : document.displayDependencies->algorithms)
                for (const auto& display : entry.displays)
                    displayInfluencersByKey_.emplace(
                        TempoParameterKey{entry.algorithmID, display.type, display.offset}, &display.influencedBy);
        }
    });

    jobs.add([&] {
        if (displayFormulaStatus_.isAvailable() && document.displayFormulas) {
            for (const auto& formula : document.displayFormulas->parameters)
                displayFormulasByKey_.emplace(TempoParameterKey{formula.algorithmID, formula.type, formula.offset},
                                              &formula);
            // The resolver exists only together with a usable formula layer, so code that uses it
            // must first test that it is there.
            displayFormulaResolver_.emplace(*document.displayFormulas);
        }

        // Only membership matters for these displays, so a set of keys is enough.
        if (independentDisplayStatus_.isAvailable() && document.independentDisplays) {
            for (const auto& display : document.independentDisplays->parameters)
                independentDisplayKeys_.insert(TempoParameterKey{display.algorithmID, display.type, display.offset});
        }
    });
    // The jobs capture this function's locals by reference, so they must all be finished before it
    // returns. Look-ups can then read the indexes without a lock, as nothing changes them later.
    jobs.run(ConcurrentJobs::threadsFor(loadingThreads));
}

std::optional<DeviceMapPreset> DeviceMap::preset(uint8_t bank, uint8_t program) const
{
    // Bank × 50 + program would let program 57 of bank 0 answer bank 1, program 7.
    if (bank >= factoryBankCount || program >= programsPerBank)
        return std::nullopt;
    // Inside the accepted ranges a preset can still be absent, so the search result is tested too.
    const auto it = presetsByAddress_.find(presetAddress(bank, program));
    if (it == presetsByAddress_.end())
        return std::nullopt;
    // Returns a copy, which stays valid even after the map is gone.
    return *it->second;
}

std::optional<DeviceMapAlgorithm> DeviceMap::algorithm(uint8_t id) const
{
    const auto it = algorithmsByID_.find(id);
    if (it == algorithmsByID_.end())
        return std::nullopt;
    return *it->second;
}

// An empty list and no list mean different things: an algorithm that uses all 86 offsets answers
// an empty vector, an unknown algorithm answers nullopt.
std::optional<std::vector<int>> DeviceMap::unlistedType1Offsets(uint8_t algorithmID) const
{
    const auto it = unlistedType1OffsetsByAlgorithm_.find(algorithmID);
    if (it == unlistedType1OffsetsByAlgorithm_.end())
        return std::nullopt;
    return it->second;
}

// Finds the algorithm first and leaves the search by type and offset to it. An unknown algorithm
// ends the look-up before that.
std::optional<DeviceMapParameter> DeviceMap::parameter(uint8_t algorithmID, PCMParameterType type, uint8_t offset) const
{
    const auto it = algorithmsByID_.find(algorithmID);
    if (it == algorithmsByID_.end())
        return std::nullopt;
    return it->second->parameter(type, offset);
}

} // namespace ostrel
