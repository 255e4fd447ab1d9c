/*
 * Combines the device map's entries with the specifications the device has sent into the catalogue
 * of the edited effect. entries() computes the list afresh each time, and both rebuild() and
 * allKeys() start from it. apply() stores one answer, then either replaces a single record of the
 * current list or falls back to rebuild(). The list and the status line both go out through the
 * host.
 */
#include "editor/session/metadata/MetadataCatalog.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/metadata/MetadataDiscovery.h"

#include <algorithm>
#include <tuple>

namespace ostrel {

MetadataCatalog::MetadataCatalog(SessionContext& context, MetadataHost& host, const MetadataDiscovery& discovery)
    : context_(context), host_(host), discovery_(discovery)
{
}

std::vector<EditorParameterMetadata> MetadataCatalog::entries() const
{
    const auto& current = context_.effect();
    // With no edited effect the list is empty: rebuild() then publishes an empty catalogue and
    // allKeys() returns no keys.
    if (!current)
        return {};
    return EditorParameterMetadata::catalog(*current, {specifications_.begin(), specifications_.end()},
                                            host_.deviceMapEntries());
}

void MetadataCatalog::rebuild()
{
    host_.publishCatalog(entries());
}

std::vector<PCMParameterKey> MetadataCatalog::allKeys() const
{
    // The keys of the algorithm's catalogue: what the device map or the built-in table lists for
    // it, with any slot the device has described.
    std::vector<PCMParameterKey> keys;
    for (const auto& entry : entries())
        if (entry.key.type == rawValue(PCMParameterType::patchable) ||
            entry.key.type == rawValue(PCMParameterType::nonPatchable))
            keys.push_back(entry.key);
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return std::tie(a.type, a.offset) < std::tie(b.type, b.offset); });
    // unique drops only neighbouring duplicates, so it relies on the sort: offsets 7, 3, 7 of one
    // type become 3, 7, 7 and then 3, 7.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void MetadataCatalog::refreshStatus()
{
    if (discovery_.isRunning())
        return;
    if (const auto summary = host_.deviceMapSummary()) {
        host_.publishStatus(*summary);
        return;
    }
    if (!specifications_.empty()) {
        host_.publishStatus("Using confirmed PCM parameter catalog");
        return;
    }
    // Reached only without a map summary and without any specification, so either of those hides
    // the reason a map is degraded.
    if (const auto reason = mapDegradation()) {
        host_.publishStatus(*reason);
        return;
    }
    host_.publishStatus("Using offline parameter catalog");
}

std::optional<std::string> MetadataCatalog::mapDegradation() const
{
    const auto map = context_.deviceMap();
    return map ? map->degradationReason() : std::nullopt;
}

ParameterKeySet MetadataCatalog::transitionAllowedKeys(const PCMEffect& from, const PCMEffect& to) const
{
    const auto& edited = context_.effect();
    const auto map = context_.deviceMap();
    return scalarTransitionAllowedKeys(from, to, context_.parameterMetadata(), specifications_,
                                       edited ? std::optional(edited->algorithmID) : std::nullopt, map.get());
}

std::vector<PCMParameterKey> MetadataCatalog::activeSpecifiedKeys() const
{
    std::vector<PCMParameterKey> keys;
    // The order follows the hash map and is not fixed, unlike that of allKeys().
    for (const auto& [key, specification] : specifications_)
        if ((specification.flags & EditorParameterMetadata::inactiveFlag) == 0)
            keys.push_back(key);
    return keys;
}

void MetadataCatalog::apply(const PCMParameterSpecification& specification)
{
    // Stored first because rebuild() below reads the specifications again. A later answer for the
    // same slot replaces the earlier one.
    specifications_[{rawValue(specification.type), specification.offset}] = specification;
    auto entry = EditorParameterMetadata::fromSpecification(specification);
    const auto key = entry.key;
    const auto mapped = host_.deviceMapEntries();
    if (auto it = std::find_if(mapped.begin(), mapped.end(), [&](const auto& e) { return e.key == key; });
        it != mapped.end()) {
        // Taken before the map's entry overwrites the answer, since this is all that is kept of it
        // for a mapped slot.
        const bool active = entry.isActive();
        entry = *it;
        if (!active) {
            entry.flags |= EditorParameterMetadata::inactiveFlag;
            entry.cameFromDevice = false;
            entry.cameFromDeviceMap = true;
        }
    }
    // A copy, so the context's own list stays unchanged until the host publishes this one.
    auto records = context_.parameterMetadata();
    const auto existing = std::find_if(records.begin(), records.end(), [&](const auto& e) { return e.key == key; });
    // A slot that is new to the list or changes section cannot simply be replaced in place, so the
    // whole list is built again.
    if (existing == records.end() || existing->sectionTitle() != entry.sectionTitle()) {
        rebuild();
        return;
    }
    // A repeated answer that changes nothing publishes nothing.
    if (*existing == entry)
        return;
    *existing = entry;
    host_.publishCatalog(std::move(records));
}

} // namespace ostrel
