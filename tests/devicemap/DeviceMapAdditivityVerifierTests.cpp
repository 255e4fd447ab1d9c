/*
 * Tests the verifier that proves an additive layer of a device map changed nothing that was there
 * before. One group projects a full synthetic map back to the document each layer was added to,
 * using ancestor() and the anchored SHA-256 digests. The other starts from a small hand-written
 * ancestor, builds candidates with an edit and a layer, and compares the failure message of
 * verify(). failureOf() turns a verification error into text, so the message that comes out also
 * pins the order of the checks.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/DeviceMapAdditivityVerifier.h"
#include "devicemap/DeviceMapCanonicalJSON.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include "platform/Sha256.h"

#include <functional>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Json = nlohmann::json;
using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;

// In the order of verifier.layers(), oldest first: entry i is the key that layer i adds.
// Projecting a layer away also removes those after it in this list.
const char* const layerKeys[] = {"factoryPresetData",   "tempoValueText",  "factoryEditBuffers",
                                 "displayDependencies", "displayFormulas", "independentDisplays"};

// The six-layer synthetic map, its bytes and the anchors of its layers.
struct FullMap {
    // Members are initialised in the order declared, and each needs the one above: encode() reads
    // synthetic, and the verifier takes its anchors from encoded.digests.
    SyntheticDeviceMap synthetic;
    SyntheticDeviceMap::Encoded encoded;
    DeviceMapAdditivityVerifier verifier;

    FullMap() : synthetic(makeSynthetic()), encoded(synthetic.encode()), verifier(encoded.digests) {}

    static SyntheticDeviceMap makeSynthetic()
    {
        SyntheticDeviceMap s;
        s.addAllLayers();
        return s;
    }
};

const FullMap& fullMap()
{
    // Built on first use and shared by the tests as const, so a test that edits the map must work
    // on its own copy.
    static const FullMap map;
    return map;
}

std::string failureOf(const std::function<void()>& operation)
{
    // An empty result means that nothing was thrown. Exceptions of other types pass through and
    // fail the test, so a stray parse error cannot look like a verification failure.
    try {
        operation();
        return {};
    } catch (const DeviceMapAdditivityVerificationError& error) {
        return error.message;
    }
}

TEST(DeviceMapAdditivity, ASixLayerMapLoadsWithEveryLayerAndItsAnchorsCheck)
{
    const auto& full = fullMap();
    ScratchFolder folder;
    const auto map = full.synthetic.load(folder.path());
    EXPECT_TRUE(map->status().isAvailable());
    EXPECT_TRUE(map->valueTextStatus().isAvailable());
    for (const auto* status :
         {&map->factoryEditBufferStatus(), &map->tempoValueTextStatus(), &map->displayDependencyStatus(),
          &map->displayFormulaStatus(), &map->independentDisplayStatus()})
        EXPECT_TRUE(status->isAvailable()) << *status->degradationReason;
    EXPECT_TRUE(map->factoryPresetData());
    EXPECT_TRUE(map->factoryEffect(4, 4));

    // Each layer adds exactly itself to the document before it.
    const auto& layers = full.verifier.layers();
    std::string after = full.encoded.bytes;
    // Walks from the newest layer to the oldest. With six layers, i starts at 5 and after is the
    // full document; the step expression then strips layer 5 before i drops to 4, so after becomes
    // the document that layer 4 completed. In each round before is after without layer i.
    for (size_t i = layers.size(); i-- > 0; after = full.verifier.ancestor(after, layers[i])) {
        const auto before = full.verifier.ancestor(after, layers[i]);
        const auto report = DeviceMapAdditivityVerifier::verify(before, after, layers[i]);
        EXPECT_EQ(report.addedTopLevelKey, layerKeys[i]);
        EXPECT_EQ(report.ancestorSHA256, layers[i].requiredAncestorSHA256);
        EXPECT_EQ(report.candidateSHA256, sha256Hex(after));
        EXPECT_EQ(report.ancestorByteCount, int64_t(before.size()));
        EXPECT_EQ(report.candidateByteCount, int64_t(after.size()));
    }
}

TEST(DeviceMapAdditivity, ProjectionStripsTheLayerAndEveryLaterOne)
{
    const auto& full = fullMap();
    // This is the last of the six layers, so only its own key goes and displayFormulas stays.
    const auto newest = full.verifier.ancestor(full.encoded.bytes, full.verifier.independentDisplaysLayer());
    const auto newestObject = Json::parse(newest);
    EXPECT_FALSE(newestObject.contains("independentDisplays"));
    EXPECT_TRUE(newestObject.contains("displayFormulas"));
    // The digest stored under a layer's name is that of the document without the layer, not of the
    // layer itself.
    EXPECT_EQ(sha256Hex(newest), *full.encoded.digests.independentDisplays);

    const auto base = full.verifier.ancestor(full.encoded.bytes, full.verifier.factoryPresetDataLayer());
    const auto baseObject = Json::parse(base);
    for (const char* key : layerKeys)
        EXPECT_FALSE(baseObject.contains(key)) << key;
    EXPECT_EQ(sha256Hex(base), *full.encoded.digests.factoryPresetData);

    // A document without any layer key passes unchanged, provided it is canonical.
    EXPECT_EQ(full.verifier.ancestor(base, full.verifier.factoryPresetDataLayer()), base);
    // One trailing space leaves the JSON value the same but makes the bytes one longer than the
    // canonical form, and that is enough to be refused.
    EXPECT_EQ(failureOf([&] { full.verifier.ancestor(base + " ", full.verifier.factoryPresetDataLayer()); }),
              "Device map is not canonical: Device map changed byte length from " + std::to_string(base.size()) +
                  " to " + std::to_string(base.size() + 1) + ".");
}

TEST(DeviceMapAdditivity, ProjectionRefusesUnknownLayersAndBrokenAnchors)
{
    const auto& full = fullMap();
    // The key is a real one but the digest is not, so a layer is recognised by both together.
    const DeviceMapAdditiveLayer otherTempo{"tempoValueText", std::string(64, 'a')};
    EXPECT_EQ(failureOf([&] { full.verifier.ancestor(full.encoded.bytes, otherTempo); }),
              "Unknown device-map layer tempoValueText.");

    // A legacy value edited after the layers were anchored.
    auto edited = Json::parse(full.encoded.bytes);
    edited["presets"][0]["name"] = "Edited";
    const auto editedBytes = canonicalJSONData(edited, "Edited");
    // Repeats by hand what the projection does, edit included, to get the digest the message must
    // name.
    edited.erase("independentDisplays");
    const auto digest = sha256Hex(canonicalJSONData(edited, "Edited"));
    EXPECT_EQ(failureOf([&] { full.verifier.ancestor(editedBytes, full.verifier.independentDisplaysLayer()); }),
              "Removing independentDisplays gives SHA-256 " + digest + "; its anchored ancestor is " +
                  *full.encoded.digests.independentDisplays + ".");

    // A build without anchors proves nothing.
    const DeviceMapAdditivityVerifier builtIn;
    EXPECT_EQ(builtIn.requiredAncestorSHA256(), "");
    EXPECT_EQ(builtIn.layers()[5].key, "independentDisplays");
    EXPECT_NE(failureOf([&] { builtIn.ancestor(full.encoded.bytes, builtIn.independentDisplaysLayer()); }), "");
}

// A small ancestor, and candidates made from it by an edit plus the layer "independentDisplays".
class DeviceMapAdditivityVerify : public ::testing::Test {
protected:
    DeviceMapAdditivityVerify()
    {
        // Has a nested number, a boolean, a string, an array and an object for the edits below to
        // change. The fourth algorithm, index 3, gives a path that mixes keys and indexes.
        Json document = Json::parse(R"({
            "algorithms": [{"parameters": [{"maximum": 100}]}, {"parameters": []}, {"parameters": []},
                           {"name": "x", "parameters": [{"maximum": 100}]}],
            "flag": true, "name": "old", "presets": [1, 2, 3], "provenance": {"a": 1}})");
        ancestor = canonicalJSONData(document, "Ancestor");
        layer = {"independentDisplays", sha256Hex(ancestor)};
    }

    std::string candidate(const std::function<void(Json&)>& edit, Json layerValue = Json::object()) const
    {
        Json document = Json::parse(ancestor);
        // Only an object can carry the anchor; indexing an array by a string key would throw in
        // nlohmann::json. The edit runs after the layer is added, so it can also damage the layer
        // or its anchor.
        if (layerValue.is_object())
            layerValue["ancestorDeviceMapSHA256"] = layer.requiredAncestorSHA256;
        document["independentDisplays"] = layerValue;
        edit(document);
        return canonicalJSONData(document, "Candidate");
    }

    std::string verifyFailure(const std::string& candidateBytes) const
    {
        return failureOf([&] { DeviceMapAdditivityVerifier::verify(ancestor, candidateBytes, layer); });
    }

    std::string ancestor;
    DeviceMapAdditiveLayer layer;
};

TEST_F(DeviceMapAdditivityVerify, ReportsTheFirstChangeOfTheLegacyTree)
{
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        std::string message;
    };
    // Each row pins which difference is named when the trees are compared. Removing the last of
    // three presets reports the length, as the two left are equal.
    const Case cases[] = {
        {"deep number", [](Json& d) { d["algorithms"][3]["parameters"][0]["maximum"] = 101; },
         "Legacy value at $.algorithms[3].parameters[0].maximum changed from 100 to 101."},
        {"string", [](Json& d) { d["name"] = "new"; }, R"(Legacy value at $.name changed from "old" to "new".)"},
        {"true to 1", [](Json& d) { d["flag"] = 1; }, "Legacy value at $.flag changed type from boolean to number."},
        {"object to array", [](Json& d) { d["provenance"] = Json::array(); },
         "Legacy value at $.provenance changed type from object to array."},
        {"array to string", [](Json& d) { d["presets"] = "1,2,3"; },
         "Legacy value at $.presets changed type from array to string."},
        {"last element lost", [](Json& d) { d["presets"].erase(2); },
         "Legacy array at $.presets changed length from 3 to 2."},
        {"an earlier element changed too",
         [](Json& d) {
             // Gives [9, 2]: the first element differs and the length drops from 3 to 2, and the
             // element is what gets reported, so elements are compared before lengths.
             d["presets"] = {9, 2};
         },
         "Legacy value at $.presets[0] changed from 1 to 9."},
        {"a member added inside", [](Json& d) { d["provenance"]["extra"] = 0; },
         "Candidate added a value inside the legacy tree at $.provenance.extra."},
        {"a member removed inside", [](Json& d) { d["algorithms"][3].erase("name"); },
         "Candidate removed legacy value at $.algorithms[3].name."},
        {"removal before addition",
         [](Json& d) {
             // Becomes {"b": 1}, which loses a and gains b at once; the loss must be named first.
             d["provenance"] = {{"b", 1}};
         },
         "Candidate removed legacy value at $.provenance.a."},
        {"a top-level key removed", [](Json& d) { d.erase("name"); }, "Candidate removed legacy value at $.name."},
        {"removal checked before additions", [](Json& d) { d.erase("name"), d["aaa"] = 1; },
         "Candidate removed legacy value at $.name."},
        {"two additions", [](Json& d) { d["aaa"] = 1; },
         "Candidate top-level additions are aaa, independentDisplays; the only permitted addition is "
         "independentDisplays."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyFailure(candidate(c.edit)), c.message) << c.what;
}

TEST_F(DeviceMapAdditivityVerify, TheLayerMustBeAnAnchoredObject)
{
    const auto none = [](Json&) {};
    EXPECT_EQ(verifyFailure(ancestor),
              "Candidate top-level additions are none; the only permitted addition is independentDisplays.");
    EXPECT_EQ(verifyFailure(candidate(none, Json::array())), "$.independentDisplays must be a JSON object.");
    EXPECT_EQ(verifyFailure(candidate([](Json& d) { d["independentDisplays"].erase("ancestorDeviceMapSHA256"); })),
              "Missing string value at $.independentDisplays.ancestorDeviceMapSHA256.");
    // A number in place of the digest gives the same message as no digest at all.
    EXPECT_EQ(verifyFailure(candidate([](Json& d) { d["independentDisplays"]["ancestorDeviceMapSHA256"] = 5; })),
              "Missing string value at $.independentDisplays.ancestorDeviceMapSHA256.");
    const std::string other(64, 'c');
    EXPECT_EQ(verifyFailure(candidate([&](Json& d) { d["independentDisplays"]["ancestorDeviceMapSHA256"] = other; })),
              "$.independentDisplays.ancestorDeviceMapSHA256 is " + other + "; expected " +
                  layer.requiredAncestorSHA256 + ".");
}

TEST_F(DeviceMapAdditivityVerify, ASoundCandidateIsReported)
{
    const auto bytes = candidate([](Json&) {}, Json{{"parameters", Json::array()}});
    const auto report = DeviceMapAdditivityVerifier::verify(ancestor, bytes, layer);
    EXPECT_EQ(report, (DeviceMapAdditivityReport{sha256Hex(ancestor), sha256Hex(bytes), "independentDisplays",
                                                 int64_t(ancestor.size()), int64_t(bytes.size())}));
    EXPECT_NE(report.ancestorSHA256, report.candidateSHA256);
}

TEST_F(DeviceMapAdditivityVerify, TheAncestorIsProvedFirst)
{
    const std::string notJson = "not JSON at all";
    // The text is not JSON either, yet the digest is reported, so it is checked before parsing.
    EXPECT_EQ(failureOf([&] { DeviceMapAdditivityVerifier::verify(notJson, ancestor, layer); }),
              "The ancestor device map has SHA-256 " + sha256Hex(notJson) + "; the required immutable ancestor is " +
                  layer.requiredAncestorSHA256 + ".");
    const auto bytes = candidate([](Json&) {});
    EXPECT_TRUE(verifyFailure(bytes + "\n").starts_with("Candidate device map is not canonical: "));
    // Anchoring the layer to the broken text gets it past the digest check, which leaves parsing
    // as the step that fails.
    const DeviceMapAdditiveLayer notJsonLayer{"independentDisplays", sha256Hex(notJson)};
    EXPECT_TRUE(failureOf([&] {
                    DeviceMapAdditivityVerifier::verify(notJson, bytes, notJsonLayer);
                }).starts_with("Ancestor device map is not valid JSON: "));
}

} // namespace
} // namespace ostrel
