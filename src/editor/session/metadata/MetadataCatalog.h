#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class MetadataHost;
class MetadataDiscovery;

// The parameter catalogue of the edited effect: the device map's (or the built-in) list with the
// device's Parameter Specification answers applied, and the status line that says which one is
// in use. The specifications belong to the live metadata context: they are forgotten with it.
//
// Phases: built from the map alone (no specification) -> confirmed (the device described at least
// one slot) -> built from the map alone again when the context is forgotten.
//
// Called by the discovery (rebuild, the keys to read, the status once it ends), by the
// Parameter Specification pass (each answer it accepts), by whatever forgets the live metadata
// and by the scalar transitions (what they may write); main thread only.
class MetadataCatalog {
public:
    using Specifications = std::unordered_map<PCMParameterKey, PCMParameterSpecification, PCMParameterKeyHash>;

    // While `discovery` runs it says what it reads itself: the status line is left to it.
    MetadataCatalog(SessionContext& context, MetadataHost& host, const MetadataDiscovery& discovery);
    MetadataCatalog(const MetadataCatalog&) = delete;
    MetadataCatalog& operator=(const MetadataCatalog&) = delete;

    // The catalogue of the edited algorithm, published again.
    void rebuild();
    // Every patchable and non-patchable key of the edited algorithm's catalogue, sorted.
    std::vector<PCMParameterKey> allKeys() const;
    // The status line says which catalogue is in use, unless a discovery runs.
    void refreshStatus();
    // Why the session's device map is degraded; none when it is whole or there is none.
    std::optional<std::string> mapDegradation() const;
    // The device described a slot: the catalogue takes it (the measured map keeps its names and
    // range; the device only says whether the slot is live).
    void apply(const PCMParameterSpecification& specification);
    const Specifications& specifications() const { return specifications_; }
    // The keys of the device's specifications that are not inactive.
    std::vector<PCMParameterKey> activeSpecifiedKeys() const;
    // The parameters a transition between the two sounds may write, as the catalogue and the
    // device's own specifications of the edited algorithm say, or the target's own catalogue when
    // it is of another algorithm.
    ParameterKeySet transitionAllowedKeys(const PCMEffect& from, const PCMEffect& to) const;
    void forgetSpecifications() { specifications_.clear(); }
    // A specification the device gave, as tests set it up: the catalogue is not rebuilt.
    void putSpecification(const PCMParameterSpecification& specification)
    {
        specifications_[{rawValue(specification.type), specification.offset}] = specification;
    }

private:
    std::vector<EditorParameterMetadata> entries() const;

    SessionContext& context_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    Specifications specifications_;
};

} // namespace ostrel
