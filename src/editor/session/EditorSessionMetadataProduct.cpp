#include "editor/session/EditorSession.h"

#include <fmt/format.h>

// Which product a metadata reply speaks for: the live metadata follows the product the device
// answers as, and the requests still to be sent in a pass go out in that product.

namespace ostrel {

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
    auto& route = m.metadataReadRoute;
    if (!route || !routeIsStillSelected(*route))
        return true;
    if (route->deviceID != 127 && header.deviceID != 127 && route->deviceID != header.deviceID)
        return true;
    const PCMProductID product = m.liveParameterMetadataContext ? m.liveParameterMetadataContext->product
                                                                 : header.product;
    if (route->product == product)
        return true;
    route->product = product;
    if (m.softRowAssignmentToken)
        metadataReads.softRowAssignmentExpectedProduct = product;
    if (m.customControlNameToken)
        metadataReads.customControlNameExpectedProduct = product;
    log(fmt::format("Remaining metadata requests will use product 0x{:02X}", rawValue(product)));
    return true;
}

} // namespace ostrel
