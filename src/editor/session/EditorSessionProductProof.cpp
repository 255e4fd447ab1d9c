/*
 * Relabels live parameter metadata from PCM 90 to PCM 91 once the route is proven to be a PCM 91,
 * so that what was already gathered stays usable. The context is renamed in each store that is
 * keyed by it, and then in the discovered route if that is the same route.
 */
#include "editor/session/EditorSession.h"

#include <algorithm>

namespace ostrel {

void EditorSession::canonicalizeLiveMetadataProduct()
{
    const auto& context = metadataContext_.live();
    const auto& current = effect();
    // The context must describe the loaded algorithm, the device ID and both selected MIDI
    // endpoints; one mismatch leaves everything untouched. The ID is clamped before the cast, so
    // 300 compares as 255 and does not wrap to 44.
    if (!isLivePCM91Proven() || !context || context->product != PCMProductID::pcm90 || !current ||
        current->algorithmID != context->algorithmID || context->deviceID != uint8_t(std::clamp(deviceID(), 0, 255)) ||
        context->sourceID != transport_->selectedSourceID() ||
        context->destinationID != transport_->selectedDestinationID())
        return;
    // Taken by value because `context` refers to the live entry that the rename below replaces,
    // while the later calls still need the old key.
    const LiveParameterMetadataContext old = *context;
    LiveParameterMetadataContext renamed = old;
    renamed.product = PCMProductID::pcm91;
    metadataContext_.rename(old, renamed);
    softRowDisplays_.renameLateContext(old, renamed);
    specifications_.renameLateContext(old, renamed);
    const auto& route = discovery_.route();
    if (route && route->product == PCMProductID::pcm90 && route->deviceID == old.deviceID &&
        route->sourceID == old.sourceID && route->destinationID == old.destinationID) {
        discovery_.setRouteProduct(PCMProductID::pcm91);
        // The Soft Row passes in flight expect their answers in the proven product too.
        softRows_.adoptProduct(PCMProductID::pcm91);
        customNames_.adoptProduct(PCMProductID::pcm91);
    }
    log("Retained live parameter metadata while canonicalizing its product from 0x08 to 0x11");
}

} // namespace ostrel
