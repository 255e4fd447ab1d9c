#pragma once

#include "devicemap/DeviceMapAdditivityVerificationError.h"
#include "devicemap/DeviceMapBuildConstants.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One additive layer: the top-level key it adds and the SHA-256 of the document it was added to.
struct DeviceMapAdditiveLayer {
    std::string key;
    std::string requiredAncestorSHA256;

    friend bool operator==(const DeviceMapAdditiveLayer&, const DeviceMapAdditiveLayer&) = default;
};

struct DeviceMapAdditivityReport {
    std::string ancestorSHA256;
    std::string candidateSHA256;
    std::string addedTopLevelKey;
    int64_t ancestorByteCount = 0;
    int64_t candidateByteCount = 0;

    friend bool operator==(const DeviceMapAdditivityReport&, const DeviceMapAdditivityReport&) = default;
};

// For whoever prepares a new revision of the map: proves that a document only adds one layer to
// its anchored ancestor, and projects a document back to before any layer. The layers and their
// anchors are those of the build's constants (an anchor the build lacks is the empty text, which
// no document matches).
class DeviceMapAdditivityVerifier {
public:
    static constexpr const char* ancestorSHA256Key = "ancestorDeviceMapSHA256";
    static constexpr const char* addedTopLevelKey = "factoryPresetData";

    explicit DeviceMapAdditivityVerifier(
        const DeviceMapLayerDigests& digests = DeviceMapBuildConstants::builtIn().layerDigests);

    // Oldest first: factory preset data, tempo value text, factory edit buffers, display
    // dependencies, display formulas, independent displays.
    const std::vector<DeviceMapAdditiveLayer>& layers() const { return layers_; }
    const DeviceMapAdditiveLayer& factoryPresetDataLayer() const { return layers_[0]; }
    const DeviceMapAdditiveLayer& tempoValueTextLayer() const { return layers_[1]; }
    const DeviceMapAdditiveLayer& factoryEditBuffersLayer() const { return layers_[2]; }
    const DeviceMapAdditiveLayer& displayDependenciesLayer() const { return layers_[3]; }
    const DeviceMapAdditiveLayer& displayFormulasLayer() const { return layers_[4]; }
    const DeviceMapAdditiveLayer& independentDisplaysLayer() const { return layers_[5]; }
    const std::string& requiredAncestorSHA256() const { return layers_[0].requiredAncestorSHA256; }

    // The document as it was before `layer`: that layer and every later one removed, newest first,
    // each removal proved against the removed layer's anchor. Throws
    // DeviceMapAdditivityVerificationError.
    std::string ancestor(std::string_view document, const DeviceMapAdditiveLayer& layer) const;

    // Proves that the candidate is the ancestor plus exactly `layer`; throws
    // DeviceMapAdditivityVerificationError naming the first violation.
    static DeviceMapAdditivityReport verify(std::string_view ancestorData, std::string_view candidateData,
                                            const DeviceMapAdditiveLayer& layer);

private:
    std::vector<DeviceMapAdditiveLayer> layers_;
};

} // namespace ostrel
