/*
 * Tests how a device map gets from files on disk to a usable object, and what it answers when that
 * fails. A typical case lets SyntheticDeviceMap write a map, a manifest and matching build
 * constants into a ScratchFolder, spoils one thing and calls DeviceMap::load. A failed load still
 * returns an object, so expectEverythingDegraded checks its reasons and that its lookups come back
 * empty. The fixture DeviceMapResourceBundle covers the search for the bundle folder, which starts
 * from the paths of binaries. The last two tests work on the shared map, which outlives a single
 * test, so they set or clear it with replaceShared.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include "platform/Sha256.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;
using testsupport::writeTextFile;

// The layers all give this fixed text when the map as a whole failed; the specific cause stands
// only in the map's own reason.
constexpr const char* layerUnavailable = "The device map is unavailable.";
// The value-text reason for a failure inside DeviceMap::load, an absent file included. The
// resource search gives texts of its own for a bundle or a bundled file it cannot find.
constexpr const char* structuralValueTextReason =
    "Offline value text is unavailable because the structural map failed.";

// Checks a map that failed as a whole. The reason is compared in full, so callers pass it with its
// "The device map is unavailable: " prefix. The value texts carry a separate reason because their
// wording depends on where the load stopped.
void expectEverythingDegraded(const DeviceMap& map, const std::string& reason, const std::string& valueTextReason)
{
    EXPECT_EQ(map.status(), DeviceMapLoadStatus::degraded(reason));
    EXPECT_EQ(map.degradationReason(), reason);
    EXPECT_EQ(map.valueTextDegradationReason(), valueTextReason);
    // A pointer to each status avoids copying them; a mismatch here means that a layer reported
    // its own cause instead of the general one.
    for (const auto* layer :
         {&map.factoryEditBufferStatus(), &map.tempoValueTextStatus(), &map.displayDependencyStatus(),
          &map.displayFormulaStatus(), &map.independentDisplayStatus()})
        EXPECT_EQ(*layer, DeviceMapLoadStatus::degraded(layerUnavailable));
    EXPECT_FALSE(map.document());
    EXPECT_FALSE(map.manifest());
    EXPECT_GE(map.loadDurationMilliseconds(), 0.0);
    // Address 0/0 and algorithm 0 exist in a sound synthetic map, so an empty answer here comes
    // from the failure and not from an unknown address.
    EXPECT_FALSE(map.preset(0, 0));
    EXPECT_FALSE(map.algorithm(0));
    EXPECT_FALSE(map.unlistedType1Offsets(0));
    EXPECT_FALSE(map.parameter(0, PCMParameterType::patchable, 0));
    EXPECT_FALSE(map.valueTextTable(0, PCMParameterType::patchable, 0, true));
    EXPECT_FALSE(map.factoryEffect(0, 0));
    EXPECT_FALSE(map.tempoParameter(0, PCMParameterType::patchable, 2));
    EXPECT_FALSE(map.tempoModeText(0, PCMParameterType::patchable, 2, 1, 4));
    // These two lookups return plain collections, so "no answer" is an empty one and cannot be
    // told apart from "nothing influences this".
    EXPECT_TRUE(map.displayInfluencers(0, PCMParameterType::patchable, 4).empty());
    EXPECT_TRUE(map.influencedDisplays(0).empty());
    EXPECT_FALSE(map.isVerifiedIndependent(0, PCMParameterType::patchable, 0));
    EXPECT_FALSE(map.displayFormula(0, PCMParameterType::patchable, 4));
    EXPECT_FALSE(map.factoryPresetData());
}

TEST(DeviceMapLoading, ASoundMapIsAvailableAndIndexed)
{
    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    const auto bundle = synthetic.writeBundle(folder.path());
    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);

    EXPECT_TRUE(map->status().isAvailable()) << map->degradationReason().value_or("");
    EXPECT_TRUE(map->valueTextStatus().isAvailable()) << map->valueTextDegradationReason().value_or("");
    // The decoded document equals the one in memory, so writing and reading the map loses nothing
    // that the comparison covers.
    EXPECT_EQ(map->document(), synthetic.document);
    EXPECT_EQ(map->manifest(), bundle.manifest);
    EXPECT_GE(map->loadDurationMilliseconds(), 0.0);
    EXPECT_EQ(map->preset(8, 49)->name, "Factory P8-49");
    // A map without layers is usable; each layer reports its own absence.
    EXPECT_EQ(map->factoryEditBufferStatus().degradationReason, "The device map has no factory edit buffers.");
    EXPECT_EQ(map->tempoValueTextStatus().degradationReason, "The device map has no tempo value text.");
    EXPECT_EQ(map->displayDependencyStatus().degradationReason, "The device map has no display dependencies.");
    EXPECT_EQ(map->displayFormulaStatus().degradationReason, "The device map has no display formulas.");
    EXPECT_EQ(map->independentDisplayStatus().degradationReason, "The device map has no independent display layer.");
}

// Each case changes the manifest while the map file stays sound. The expected reason is a function
// because some messages quote the map's digest, which is known only once the map has been encoded.
TEST(DeviceMapLoading, ManifestFailuresDegradeTheWholeMap)
{
    struct Case {
        const char* what;
        std::function<void(DeviceMapManifest&, const std::string& digest)> edit;
        std::function<std::string(const std::string& digest)> reason;
    };
    // The lambda takes an unsigned char because std::toupper is undefined for negative char
    // values.
    const auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        return text;
    };
    const Case cases[] = {
        {"schema version 2", [](DeviceMapManifest& m, const std::string&) { m.schemaVersion = 2; },
         [](const std::string&) { return "Unsupported device-map manifest version: 2."; }},
        {"map listed only as an input",
         [](DeviceMapManifest& m, const std::string&) {
             // The entry is copied to the inputs before the outputs are cleared; the other order
             // would read outputs[0] from an empty list. The digest is then still on record, but
             // not as an output, which does not count.
             m.inputs.push_back(m.outputs[0]);
             m.outputs.clear();
         },
         [](const std::string&) { return "The manifest does not contain the SHA-256 for device-map.json."; }},
        {"upper-case digest", [&](DeviceMapManifest& m, const std::string& d) { m.outputs[0].sha256 = upper(d); },
         [&](const std::string& d) {
             // Both digests stand for the same bytes and differ only in letter case, so the
             // comparison is one of exact text.
             return "The device-map SHA-256 does not match the manifest (expected " + upper(d) + ", read " + d + ").";
         }},
        {"first of two entries wrong",
         [](DeviceMapManifest& m, const std::string&) {
             // The wrong entry goes in front of the right one. The load stops at the first entry
             // with the map's name and does not go on to look for one that fits.
             m.outputs.insert(m.outputs.begin(), {"device-map.json", std::string(64, '0'), std::nullopt});
         },
         [](const std::string& d) {
             return "The device-map SHA-256 does not match the manifest (expected " + std::string(64, '0') + ", read " +
                    d + ").";
         }},
        {"a path that differs only in case",
         [](DeviceMapManifest& m, const std::string&) { m.outputs[0].path = "Device-Map.json"; },
         [](const std::string&) { return "The manifest does not contain the SHA-256 for device-map.json."; }},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        SyntheticDeviceMap synthetic;
        // The digest comes from a separate encode() call, so the messages match only if encoding
        // the same document gives the same bytes each time.
        const auto digest = sha256Hex(synthetic.encode().bytes);
        const auto bundle = synthetic.writeBundle(folder.path(), [&](DeviceMapManifest& m) { c.edit(m, digest); });
        const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
        // Placed before the helper call so that a failure inside expectEverythingDegraded names
        // the case it belongs to.
        SCOPED_TRACE(c.what);
        expectEverythingDegraded(*map, "The device map is unavailable: " + c.reason(digest), structuralValueTextReason);
    }
}

// The counterpart of the "first of two entries wrong" case: here the right digest comes first and
// a later entry with a wrong one does no harm.
TEST(DeviceMapLoading, OnlyTheFirstListingOfTheMapCounts)
{
    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    const auto bundle = synthetic.writeBundle(folder.path(), [](DeviceMapManifest& m) {
        m.outputs.push_back({"device-map.json", std::string(64, 'f'), "stale copy"});
    });
    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    EXPECT_TRUE(map->status().isAvailable()) << map->degradationReason().value_or("");
}

TEST(DeviceMapLoading, ManifestWithoutOptionalFieldsDecodes)
{
    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    // The map gives up its Phase G delay and its Phase G source together, and the manifest loses
    // the delay below, so the two files agree that there is no Phase G.
    synthetic.document.provenance.phaseGDisplaySettleSeconds.reset();
    synthetic.document.provenance.sources.erase(synthetic.document.provenance.sources.begin() + 2);
    const auto bundle = synthetic.writeBundle(folder.path());
    // The written file is edited as JSON because a key has to be absent from the text, which is
    // what the decoder must cope with.
    Json manifest = Json::parse(std::ifstream(bundle.manifestPath));
    manifest.erase("minimumVerifiedDisplaySettleSeconds");
    manifest.erase("phaseFDisplaySettleSeconds");
    manifest.erase("phaseGDisplaySettleSeconds");
    manifest["outputs"][0].erase("role");
    // An unknown key must be ignored, not refused.
    manifest["unlisted"] = true;
    // Rewriting the manifest leaves the digest check intact, since the digest it lists is that of
    // the map file.
    writeTextFile(bundle.manifestPath, manifest.dump());

    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    EXPECT_TRUE(map->status().isAvailable()) << map->degradationReason().value_or("");
    EXPECT_FALSE(map->manifest()->outputs[0].role);
    EXPECT_FALSE(map->manifest()->minimumVerifiedDisplaySettleSeconds);
    // Without the calibrated minimum on record the value texts stay off.
    EXPECT_TRUE(map->valueTextStatus().isDegraded());
}

TEST(DeviceMapLoading, UnreadableOrMalformedFilesNeverThrow)
{
    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    const auto bundle = synthetic.writeBundle(folder.path());

    {
        // Called with a direct path, an absent map file is reported as a read error, with the
        // general value-text reason rather than the one for an incomplete bundle.
        const auto map = DeviceMap::load(folder / "absent.json", bundle.manifestPath, bundle.constants);
        expectEverythingDegraded(*map,
                                 "The device map is unavailable: The file \u201Cabsent.json\u201D could not be read: "
                                 "No such file or directory.",
                                 structuralValueTextReason);
    }
    // In order: no text, a cut-off object, the wrong top-level type, bytes that are not valid
    // UTF-8, a field of the wrong type, and a bare null.
    const std::string brokenTexts[] = {"", "{", "[1,2,3]", "\xFF\xFE", "{\"schemaVersion\": \"1\"}", "null"};
    for (const auto& broken : brokenTexts) {
        writeTextFile(folder / "broken.json", broken);
        const auto asManifest = DeviceMap::load(bundle.mapPath, folder / "broken.json", bundle.constants);
        EXPECT_TRUE(asManifest->status().isDegraded()) << broken;
        // A broken map file whose digest the manifest vouches for still fails at decoding.
        const auto proved = synthetic.manifestFor(broken);
        // With a matching digest on record the load gets past the digest check; otherwise the
        // broken text would be refused before anyone tried to decode it.
        writeTextFile(folder / "proved-manifest.json", Json(proved).dump());
        const auto asMap = DeviceMap::load(folder / "broken.json", folder / "proved-manifest.json", bundle.constants);
        // ASSERT rather than EXPECT, because the next check dereferences the reason, which has to
        // be present.
        ASSERT_TRUE(asMap->status().isDegraded()) << broken;
        // The "$" stands for the root of the JSON value, so this beginning shows that decoding
        // failed and not the digest comparison.
        EXPECT_TRUE(asMap->degradationReason()->starts_with("The device map is unavailable: The value at $"))
            << *asMap->degradationReason();
    }
}

TEST(DeviceMapLoading, AStructuralFailureDegradesEverything)
{
    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    synthetic.addTempoValueText(); // a sound layer of an unsound map is not used either
    // Changed before the bundle is written, so the digest fits the changed map and the failure
    // comes from the version check.
    synthetic.document.schemaVersion = 2;
    const auto bundle = synthetic.writeBundle(folder.path());
    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    expectEverythingDegraded(*map, "The device map is unavailable: Unsupported device-map version: 2.",
                             structuralValueTextReason);
}

TEST(DeviceMapLoading, TheBuiltInConstantsAcceptNoMap)
{
    // This build carries no approved dataset, so no made-up map can pass as the real one.
    ScratchFolder folder;
    const auto bundle = SyntheticDeviceMap().writeBundle(folder.path());
    // Leaving out the third argument selects the constants of the build. The same bundle loads
    // when its own constants are passed, as in the first test, so the approved counts alone make
    // the difference.
    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath);
    expectEverythingDegraded(
        *map, "The device map is unavailable: The device-map control counts do not match the approved Stage 2 dataset.",
        structuralValueTextReason);
}

// Builds bundles at chosen places under one scratch folder and searches for them from given binary
// paths. Call placeBundle before loadFor: it stores the constants that the written map has to be
// checked against.
class DeviceMapResourceBundle : public ::testing::Test {
protected:
    // An install tree: <root>/a/b/c/d/bin/program.
    fs::path executable() const { return folder / "a/b/c/d/bin/program"; }

    // Writes the full bundle and then removes what the case wants absent, so the file that stays
    // is a sound one.
    void placeBundle(const fs::path& where, bool withMap = true, bool withManifest = true)
    {
        fs::create_directories(where);
        const auto bundle = synthetic.writeBundle(where);
        constants = bundle.constants;
        if (!withMap)
            fs::remove(bundle.mapPath);
        if (!withManifest)
            fs::remove(bundle.manifestPath);
    }

    std::shared_ptr<const DeviceMap> loadFor(std::vector<fs::path> binaries)
    {
        // The binaries are searched in the order given, and the search derives its folders from
        // these paths alone.
        return DeviceMap::loadFromResourceBundle(DeviceMapResourceSearch{std::move(binaries)}, constants);
    }

    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    DeviceMapBuildConstants constants;
};

TEST_F(DeviceMapResourceBundle, FoundBesideTheExecutableOrUpToThreeFoldersAbove)
{
    // The executable lies in a/b/c/d/bin, so these are its own folder and the three above it; "a"
    // would be the fourth.
    const char* places[] = {"a/b/c/d/bin", "a/b/c/d", "a/b/c", "a/b"};
    for (const auto* place : places) {
        const auto where = folder / place / DeviceMapResourceSearch::bundleName;
        placeBundle(where);
        EXPECT_TRUE(loadFor({executable()})->status().isAvailable()) << place;
        // Without this, the bundle nearest the executable would still be found in the next round
        // and the places further up would go untested.
        fs::remove_all(where);
    }
    // One folder too high: this bundle exists, yet the search must not reach it.
    placeBundle(folder / "a" / DeviceMapResourceSearch::bundleName);
    // The reason names the file, the folder it ships in and every place looked in, each once.
    const auto reason = loadFor({executable()})->degradationReason().value_or("");
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(reason.rfind("The device map is unavailable: device-map.json was not found in a folder "
                           "Cantorel_PCM91DeviceMap.bundle (looked in ",
                           0),
              0u)
        << reason;
    for (const auto* place : places) {
        // Normalised so that the text compares equal to the path in the message, whatever
        // separators or dots the joined path contains.
        const auto looked = (folder / place).lexically_normal().string();
        // The comma or bracket marks the end of a path. Without it, ".../a/b" would already be
        // found inside ".../a/b/c".
        EXPECT_TRUE(reason.find(looked + ",") != std::string::npos || reason.find(looked + ")") != std::string::npos)
            << looked;
    }
    // The closing bracket matters here too, since ".../a" is the beginning of the paths that were
    // looked in.
    EXPECT_EQ(reason.find((folder / "a").lexically_normal().string() + ")"), std::string::npos) << reason;
}

// The first bundle stays in place for the second check, but neither the host's path nor the
// plug-in's leads to it, so the second load has to find the one in Resources.
TEST_F(DeviceMapResourceBundle, FoundInTheInstallShareFolderAndInsideAPlugIn)
{
    placeBundle(folder / "a/b/c/d/share/ostrel91" / DeviceMapResourceSearch::bundleName);
    EXPECT_TRUE(loadFor({executable()})->status().isAvailable());

    // A host program elsewhere; the plug-in's own shared object leads to its Resources folder.
    const auto plugIn = folder / "vst3/Ostrel 91.vst3";
    placeBundle(plugIn / "Contents/Resources" / DeviceMapResourceSearch::bundleName);
    EXPECT_TRUE(
        loadFor({folder / "host/bin/daw", plugIn / "Contents/x86_64-linux/Ostrel 91.so"})->status().isAvailable());
}

TEST_F(DeviceMapResourceBundle, CandidatesFollowTheSearchOrderAndRepeatsAreTriedOnce)
{
    // The same binary twice, as when the program and the module holding the code are one file.
    const DeviceMapResourceSearch search{{fs::path("/opt/o/bin/program"), fs::path("/opt/o/bin/program")}};
    const auto candidates = search.candidates();
    const std::string name = DeviceMapResourceSearch::bundleName;
    // Six places for one binary: bin, the share folder beside bin, then the climb bin, /opt/o,
    // /opt and the root. The bin folder is therefore listed twice.
    const std::vector<fs::path> once = {"/opt/o/bin/" + name, "/opt/o/share/ostrel91/" + name,
                                        "/opt/o/bin/" + name, "/opt/o/" + name,
                                        "/opt/" + name,       "/" + name};
    std::vector<fs::path> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    // The list itself keeps repeats: two equal binaries give 12 entries, the second six the same
    // as the first.
    EXPECT_EQ(candidates, twice);
}

// A bundle folder that exists but lacks a file is not treated as "not found": the reason names the
// file and the folder, and the value-text reason names the file too.
TEST_F(DeviceMapResourceBundle, MissingFilesInsideTheBundleAreNamed)
{
    const auto where = folder / "a/b/c/d/bin" / DeviceMapResourceSearch::bundleName;
    placeBundle(where, false, true);
    expectEverythingDegraded(*loadFor({executable()}),
                             "The device map is unavailable: device-map.json is missing from " + where.string() + ".",
                             "Offline value text is unavailable because device-map.json is missing.");
    // Clears the folder so that the second case depends on nothing left by the first.
    fs::remove_all(where);
    placeBundle(where, true, false);
    expectEverythingDegraded(*loadFor({executable()}),
                             "The device map is unavailable: device-map-manifest.json is missing from " +
                                 where.string() + ".",
                             "Offline value text is unavailable because device-map-manifest.json is missing.");
}

TEST(DeviceMapShared, WithoutAMapResourceReportsTheMissingBundleAndAnswersNothing)
{
    // Drops a map that an earlier test may have set, so the next shared() call has to load one
    // itself.
    DeviceMap::replaceShared(nullptr);
    const auto map = DeviceMap::shared();
    const auto reason = map->degradationReason().value_or("");
    // Holds only while no bundle lies in a place that the search reaches from the running test
    // program. The slash after "looked in" requires an absolute path.
    EXPECT_EQ(reason.rfind("The device map is unavailable: device-map.json was not found in a folder "
                           "Cantorel_PCM91DeviceMap.bundle (looked in /",
                           0),
              0u)
        << reason;
    // The reason lists folders that depend on the machine, so it is passed back as its own
    // expectation; its beginning was checked above.
    expectEverythingDegraded(*map, reason, "Offline value text is unavailable because the map resource bundle is missing.");
    EXPECT_EQ(DeviceMap::shared(), map); // loaded once, kept
    for (uint8_t bank = 0; bank < 9; ++bank)
        EXPECT_FALSE(map->preset(bank, 0));
}

TEST(DeviceMapShared, TestsCanReplaceIt)
{
    ScratchFolder folder;
    const auto bundle = SyntheticDeviceMap().writeBundle(folder.path());
    const auto loaded = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    DeviceMap::replaceShared(loaded);
    // Compares pointers: shared() hands out the very object that was put in, not a copy.
    EXPECT_EQ(DeviceMap::shared(), loaded);
    EXPECT_TRUE(DeviceMap::shared()->preset(0, 0));
    // Clears the slot so that later tests do not see the synthetic map.
    DeviceMap::replaceShared(nullptr);
    // The variable still keeps the old map alive, so a newly loaded one cannot happen to have the
    // same address.
    EXPECT_NE(DeviceMap::shared(), loaded);
}

} // namespace
} // namespace ostrel
