// The canonical-JSON check and the additivity verifier on arbitrary bytes. Input up to the first
// NUL byte is the ancestor, the rest the candidate. Every failure must be a verification error;
// bytes accepted as canonical must encode back to themselves exactly.
#include "devicemap/DeviceMapAdditivityVerifier.h"
#include "devicemap/DeviceMapCanonicalJSON.h"
#include "platform/Sha256.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ostrel;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const auto ancestor = input.substr(0, split);
    const auto candidate = split == input.npos ? std::string_view() : input.substr(split + 1);

    try {
        const auto object = canonicalJSONObject(ancestor, "Ancestor");
        if (canonicalJSONData(object, "Ancestor") != ancestor)
            std::abort();
    } catch (const DeviceMapAdditivityVerificationError&) {
    }

    // The ancestor proves itself, so verification walks into the comparison of both trees.
    const DeviceMapAdditiveLayer layer{"layer", sha256Hex(ancestor)};
    try {
        (void)DeviceMapAdditivityVerifier::verify(ancestor, candidate, layer);
    } catch (const DeviceMapAdditivityVerificationError&) {
    }
    try {
        const DeviceMapAdditivityVerifier verifier({layer.requiredAncestorSHA256, layer.requiredAncestorSHA256});
        (void)verifier.ancestor(candidate, verifier.factoryPresetDataLayer());
    } catch (const DeviceMapAdditivityVerificationError&) {
    }
    return 0;
}
