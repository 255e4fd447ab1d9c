/*
 * Checks the layered history of a device map by hashing canonical bytes and comparing JSON trees.
 * The constructor turns the build's digests into an ordered layer list, which ancestor() walks
 * from the newest end back to the requested layer, hashing after each removal. verify() takes both
 * documents and goes from cheap, specific checks to the full byte comparison. It falls back on
 * legacyDifference() only to word a mismatch. Refusals raised here leave through fail() as
 * exceptions, so a returned value means that the checks on its path passed.
 */
#include "devicemap/DeviceMapAdditivityVerifier.h"

#include "devicemap/DeviceMapCanonicalJSON.h"
#include "platform/Sha256.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel {

using Json = nlohmann::json;

namespace {

// Compares key names only, never values: {a, b, d} against {b, c} gives a and d. Callers report
// the front element, so the order of the result decides which key a message names.
std::vector<std::string> keysOnlyIn(const Json& object, const Json& other)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        if (!other.contains(key))
            keys.push_back(key);
    return keys; // the object's own order is ascending
}

// The message for the first difference between the legacy tree of the ancestor and the
// candidate, depth first in ascending key order; nothing when they are equal.
std::optional<std::string> legacyDifference(const Json& ancestor, const Json& candidate, const std::string& path)
{
    // Equal canonical bytes end the walk for a whole subtree. If either side has no encoding, the
    // structural comparison below decides instead.
    const auto ancestorBytes = canonicalFragmentData(ancestor);
    const auto candidateBytes = canonicalFragmentData(candidate);
    if (ancestorBytes && candidateBytes && *ancestorBytes == *candidateBytes)
        return std::nullopt;

    if (ancestor.is_object()) {
        if (!candidate.is_object())
            return fmt::format("Legacy value at {} changed type from object to {}.", path, jsonTypeName(candidate));
        // Both key sets are compared before the descent. Once neither side has a key of its own,
        // candidate.at(key) below cannot throw.
        if (const auto removed = keysOnlyIn(ancestor, candidate); !removed.empty())
            return fmt::format("Candidate removed legacy value at {}.", jsonPath(path, removed.front()));
        if (const auto added = keysOnlyIn(candidate, ancestor); !added.empty())
            return fmt::format("Candidate added a value inside the legacy tree at {}.", jsonPath(path, added.front()));
        for (const auto& [key, value] : ancestor.items())
            if (auto difference = legacyDifference(value, candidate.at(key), jsonPath(path, key)))
                return difference;
        return std::nullopt;
    }
    if (ancestor.is_array()) {
        if (!candidate.is_array())
            return fmt::format("Legacy value at {} changed type from array to {}.", path, jsonTypeName(candidate));
        // Shared elements come before the length, so the message names the earliest change: [1, 2,
        // 3] against [1, 5] reports index 1, while [1, 2, 3] against [1, 2] reports length 3 to 2.
        const auto common = std::min(ancestor.size(), candidate.size());
        for (size_t i = 0; i < common; ++i)
            if (auto difference = legacyDifference(ancestor[i], candidate[i], fmt::format("{}[{}]", path, i)))
                return difference;
        if (ancestor.size() != candidate.size())
            return fmt::format("Legacy array at {} changed length from {} to {}.", path, ancestor.size(),
                               candidate.size());
        return std::nullopt;
    }
    const auto ancestorType = jsonTypeName(ancestor);
    const auto candidateType = jsonTypeName(candidate);
    if (ancestorType != candidateType)
        return fmt::format("Legacy value at {} changed type from {} to {}.", path, ancestorType, candidateType);
    const auto before = jsonValueDescription(ancestor);
    const auto after = jsonValueDescription(candidate);
    // Scalars that differ in bytes but read the same in a message count as no difference here, and
    // the walk goes on to the next sibling. verify() then reports the byte difference.
    if (before == after)
        return std::nullopt;
    return fmt::format("Legacy value at {} changed from {} to {}.", path, before, after);
}

// Marked noreturn because callers rely on it: code after a failed check goes on to use iterators
// and values that the check has just ruled valid.
[[noreturn]] void fail(std::string message)
{
    throw DeviceMapAdditivityVerificationError(std::move(message));
}

} // namespace

DeviceMapAdditivityVerifier::DeviceMapAdditivityVerifier(const DeviceMapLayerDigests& digests)
{
    const auto layer = [](const char* key, const std::optional<std::string>& digest) {
        return DeviceMapAdditiveLayer{key, digest.value_or("")};
    };
    // The order is part of the contract: the header's accessors index this list from 0 to 5, and
    // ancestor() takes a later position to mean a newer layer.
    layers_ = {
        layer("factoryPresetData", digests.factoryPresetData),
        layer("tempoValueText", digests.tempoValueText),
        layer("factoryEditBuffers", digests.factoryEditBuffers),
        layer("displayDependencies", digests.displayDependencies),
        layer("displayFormulas", digests.displayFormulas),
        layer("independentDisplays", digests.independentDisplays),
    };
}

std::string DeviceMapAdditivityVerifier::ancestor(std::string_view document, const DeviceMapAdditiveLayer& layer) const
{
    // Equality covers key and digest, so a layer with a known key but another digest is refused as
    // unknown.
    const auto position = std::find(layers_.begin(), layers_.end(), layer);
    if (position == layers_.end())
        fail(fmt::format("Unknown device-map layer {}.", layer.key));

    std::string current(document);
    // Parsed once: each projection is the canonical encoding of the object in hand, which reads
    // back as exactly that object.
    auto object = canonicalJSONObject(current, "Device map");
    // The decrement comes before the read, so the requested layer is removed too. For
    // displayDependencies at index 3, the loop visits 5, 4 and 3, then stops. A layer that the
    // document lacks is skipped without a digest check; if none is present, the input text is
    // returned unchanged.
    for (auto newest = layers_.end(); newest != position;) {
        const auto& stripped = *--newest;
        if (!object.contains(stripped.key))
            continue;
        object.erase(stripped.key);
        auto projected = canonicalJSONData(object, "Projection before " + stripped.key);
        const auto digest = sha256Hex(projected);
        if (digest != stripped.requiredAncestorSHA256)
            fail(fmt::format("Removing {} gives SHA-256 {}; its anchored ancestor is {}.", stripped.key, digest,
                             stripped.requiredAncestorSHA256));
        current = std::move(projected);
    }
    return current;
}

DeviceMapAdditivityReport DeviceMapAdditivityVerifier::verify(std::string_view ancestorData,
                                                              std::string_view candidateData,
                                                              const DeviceMapAdditiveLayer& layer)
{
    // The hash is taken over the bytes as given, before any parsing, so everything below compares
    // against the anchored ancestor.
    const auto ancestorSHA256 = sha256Hex(ancestorData);
    if (ancestorSHA256 != layer.requiredAncestorSHA256)
        fail(fmt::format("The ancestor device map has SHA-256 {}; the required immutable ancestor is {}.",
                         ancestorSHA256, layer.requiredAncestorSHA256));
    const auto ancestorObject = canonicalJSONObject(ancestorData, "Ancestor device map");
    auto candidateObject = canonicalJSONObject(candidateData, "Candidate device map");

    if (const auto removed = keysOnlyIn(ancestorObject, candidateObject); !removed.empty())
        fail(fmt::format("Candidate removed legacy value at {}.", jsonPath("$", removed.front())));
    const auto added = keysOnlyIn(candidateObject, ancestorObject);
    // Exactly one new key is accepted. If the ancestor already holds the layer's key, nothing
    // counts as added and the message says "none".
    if (added.size() != 1 || added.front() != layer.key) {
        std::string list = added.empty() ? "none" : added.front();
        for (size_t i = 1; i < added.size(); ++i)
            list += ", " + added[i];
        fail(fmt::format("Candidate top-level additions are {}; the only permitted addition is {}.", list, layer.key));
    }

    const auto layerPath = jsonPath("$", layer.key);
    const auto& layerObject = candidateObject.at(layer.key);
    if (!layerObject.is_object())
        fail(layerPath + " must be a JSON object.");
    const auto anchorPath = jsonPath(layerPath, ancestorSHA256Key);
    const auto anchor = layerObject.find(ancestorSHA256Key);
    if (anchor == layerObject.end() || !anchor->is_string())
        fail(fmt::format("Missing string value at {}.", anchorPath));
    const auto& recorded = anchor->get_ref<const std::string&>();
    // The layer must itself record the digest that the ancestor's bytes matched above, which ties
    // it to this ancestor.
    if (recorded != layer.requiredAncestorSHA256)
        fail(fmt::format("{} is {}; expected {}.", anchorPath, recorded, layer.requiredAncestorSHA256));

    // Erasing ends the life of layerObject, anchor and recorded, which all point into this entry;
    // their checks must stay above.
    candidateObject.erase(layer.key);
    const auto projection = canonicalJSONData(candidateObject, "Candidate legacy projection");
    // Bytes decide, not the trees. The walk only looks for a readable reason, and when it finds
    // none the raw byte difference is reported.
    if (projection != ancestorData) {
        if (auto difference = legacyDifference(ancestorObject, candidateObject, "$"))
            fail(std::move(*difference));
        fail(byteDifferenceDescription(ancestorData, projection, "Candidate legacy projection"));
    }

    return {ancestorSHA256, sha256Hex(candidateData), layer.key, static_cast<int64_t>(ancestorData.size()),
            static_cast<int64_t>(candidateData.size())};
}

} // namespace ostrel
