#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

// The context metadata is read in: which algorithm, product, Device ID and route a reply speaks
// for, whether what was read still holds, and the product the live metadata and the requests
// still to be sent follow when the device answers as another.

namespace ostrel {

std::optional<LiveParameterMetadataContext> EditorSession::metadataContextForReply(PCMProductID product,
                                                                                   uint8_t replyDeviceID) const
{
    const auto& current = effect();
    const auto configured = uint8_t(std::clamp(deviceID(), 0, 255));
    if (!current || !deviceIDsAgree(configured, replyDeviceID))
        return std::nullopt;
    // Algorithms 5 and up exist only on a VOR 91; below that, a product proven on this route wins
    // over the reply's product byte.
    if (current->algorithmID >= 5)
        product = PCMProductID::pcm91;
    else if (const auto& proven = routeProof.confirmedLiveProductForCreativeRandom;
             proven && selectedRouteKey() == routeProof.creativeRandomProductProofRouteKey)
        product = *proven;
    return LiveParameterMetadataContext{current->algorithmID, product, configured, transport->selectedSourceID(),
                                        transport->selectedDestinationID()};
}

bool EditorSession::metadataContextIsCurrent(const LiveParameterMetadataContext& context) const
{
    const auto& current = effect();
    return current && current->algorithmID == context.algorithmID && deviceIDsAgree(context.deviceID, deviceID()) &&
           context.sourceID == transport->selectedSourceID() &&
           context.destinationID == transport->selectedDestinationID();
}

std::optional<UnsupportedOptionalMetadataContext> EditorSession::unsupportedOptionalMetadataContextForRoute() const
{
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    return UnsupportedOptionalMetadataContext{current->algorithmID, uint8_t(std::clamp(deviceID(), 0, 255)),
                                              transport->selectedSourceID(), transport->selectedDestinationID()};
}

bool EditorSession::liveMetadataContextIsCurrent() const
{
    const auto& context = metadata.liveParameterMetadataContext;
    const auto& current = effect();
    return context && current && context->algorithmID == current->algorithmID && context->product == wireProduct() &&
           context->deviceID == deviceID() && context->sourceID == transport->selectedSourceID() &&
           context->destinationID == transport->selectedDestinationID();
}

bool EditorSession::adoptReplyProductForMetadata(const PCMSysExHeader& header)
{
    const auto context = metadataContextForReply(header.product, header.deviceID);
    if (!context)
        return false;
    auto& live = metadata.liveParameterMetadataContext;
    if (live && *live != *context) {
        auto otherProduct = *live;
        otherProduct.product = context->product;
        if (otherProduct == *context)
            log(fmt::format("Parameter metadata route adopted product 0x{:02X} from a device reply",
                            rawValue(context->product)));
        else
            resetLiveParameterMetadata(); // another algorithm, device or route: nothing read so far holds
    }
    live = context;
    return true;
}

bool EditorSession::adoptProductForRemainingMetadataRequests(const PCMSysExHeader& header)
{
    if (!adoptReplyProductForMetadata(header))
        return false;
    auto& m = metadata;
    const auto& route = discovery_.route();
    if (!route || !routeIsStillSelected(*route))
        return true;
    if (route->deviceID != 127 && header.deviceID != 127 && route->deviceID != header.deviceID)
        return true;
    const PCMProductID product = m.liveParameterMetadataContext ? m.liveParameterMetadataContext->product
                                                                 : header.product;
    if (route->product == product)
        return true;
    discovery_.setRouteProduct(product);
    softRows_.adoptProduct(product);
    customNames_.adoptProduct(product);
    log(fmt::format("Remaining metadata requests will use product 0x{:02X}", rawValue(product)));
    return true;
}

} // namespace ostrel
