// The device-map decoder and its load-time checks on arbitrary bytes: every failure must be a
// decoding error or a load failure, never a crash or another exception. What the direct reader
// reads must be what the general reader reads.
#include "devicemap/DeviceMap.h"
#include "devicemap/DeviceMapDecodingError.h"
#include "devicemap/DeviceMapDirectReading.h"
#include "devicemap/DeviceMapJsonReading.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ostrel;
    const std::span<const uint8_t> bytes(data, size);
    try {
        (void)DeviceMapManifest::decode(bytes);
    } catch (const DeviceMapDecodingError&) {
    }

    const auto direct = readDeviceMapDocumentDirectly(bytes);
    DeviceMapDocument document;
    try {
        document = devicemapjson::decode<DeviceMapDocument>(parseDeviceMapJson(bytes));
    } catch (const DeviceMapDecodingError&) {
        if (direct)
            std::abort(); // read directly what the general reader refuses
        return 0;
    }
    if (direct && !(*direct == document))
        std::abort(); // the two readers read the same bytes apart

    // A manifest and build constants that agree with the document, so the checks go as deep as
    // the content allows.
    DeviceMapManifest manifest;
    manifest.schemaVersion = 1;
    manifest.builderVersion = document.provenance.builderVersion;
    manifest.generatedAt = document.provenance.generatedAt;
    for (const auto& source : document.provenance.sources)
        manifest.inputs.push_back({source.path, source.sha256, source.role});
    manifest.counts = document.counts;
    manifest.minimumVerifiedDisplaySettleSeconds = document.provenance.minimumVerifiedDisplaySettleSeconds;
    manifest.phaseFDisplaySettleSeconds = document.provenance.phaseFDisplaySettleSeconds;
    manifest.phaseGDisplaySettleSeconds = document.provenance.phaseGDisplaySettleSeconds;
    const DeviceMapApprovedDataset approved{document.counts.parameters, document.counts.valueTextCombinations,
                                            document.counts.capturedValueTexts, document.counts.dedupChecks};
    DeviceMapLayerDigests digests;
    if (document.tempoValueText)
        digests.tempoValueText = document.tempoValueText->ancestorDeviceMapSHA256;
    if (document.factoryEditBuffers)
        digests.factoryEditBuffers = document.factoryEditBuffers->ancestorDeviceMapSHA256;
    if (document.displayDependencies)
        digests.displayDependencies = document.displayDependencies->ancestorDeviceMapSHA256;
    if (document.displayFormulas)
        digests.displayFormulas = document.displayFormulas->ancestorDeviceMapSHA256;
    if (document.independentDisplays)
        digests.independentDisplays = document.independentDisplays->ancestorDeviceMapSHA256;

    try {
        DeviceMap::validateStructure(document, manifest, approved);
    } catch (const DeviceMap::LoadFailure&) {
    }
    (void)DeviceMap::calibratedSettleFailure(document, manifest);
    for (auto check : {&DeviceMap::validateFactoryEditBuffers, &DeviceMap::validateTempoValueText,
                       &DeviceMap::validateDisplayDependencies, &DeviceMap::validateDisplayFormulas,
                       &DeviceMap::validateIndependentDisplays}) {
        try {
            check(document, digests);
        } catch (const DeviceMap::LoadFailure&) {
        }
    }
    return 0;
}
