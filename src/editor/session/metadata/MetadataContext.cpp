/*
 * Works out which algorithm, product and route a metadata reply counts for, and keeps two such
 * contexts: the live one and the one a discovery finished reading. The checks rebuild the present
 * state from the session's effect and the discovery's requestRoute() and compare it with the given
 * or stored context. Replies enter through adoptReplyProduct(), which sets the live context, moves
 * it to another product or has the session forget what was read.
 */
#include "editor/session/metadata/MetadataContext.h"

#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"

#include <fmt/format.h>

#include <utility>

namespace ostrel {

MetadataContext::MetadataContext(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                 MetadataDiscovery& discovery)
    : context_(context), link_(link), host_(host), discovery_(discovery)
{
}

// With algorithm 7 a reply naming another product still yields pcm91; with algorithm 2 and no
// proven product the reply's own product stays.
std::optional<LiveParameterMetadataContext> MetadataContext::forReply(PCMProductID product,
                                                                      uint8_t replyDeviceID) const
{
    const auto& current = context_.effect();
    const auto route = discovery_.requestRoute();
    if (!current || !deviceIDsAgree(route.deviceID, replyDeviceID))
        return std::nullopt;
    // Algorithms 5 and up exist only on a VOR 91; below that, a product proven on this route wins
    // over the reply's product byte.
    if (current->algorithmID >= 5)
        product = PCMProductID::pcm91;
    else if (const auto proven = link_.provenProduct())
        product = *proven;
    // The route's Device ID is stored; the reply's own ID only serves the check above.
    return LiveParameterMetadataContext{current->algorithmID, product, route.deviceID, route.sourceID,
                                        route.destinationID};
}

// Product is not compared and the Device IDs need only agree, so a context stays current when just
// the product changes. liveIsCurrent() is stricter and wants every field equal.
bool MetadataContext::isCurrent(const LiveParameterMetadataContext& context) const
{
    const auto& current = context_.effect();
    const auto route = discovery_.requestRoute();
    return current && current->algorithmID == context.algorithmID && deviceIDsAgree(context.deviceID, route.deviceID) &&
           context.sourceID == route.sourceID && context.destinationID == route.destinationID;
}

std::optional<UnsupportedOptionalMetadataContext> MetadataContext::optionalSlotContext() const
{
    const auto& current = context_.effect();
    if (!current)
        return std::nullopt;
    const auto route = discovery_.requestRoute();
    return UnsupportedOptionalMetadataContext{current->algorithmID, route.deviceID, route.sourceID,
                                              route.destinationID};
}

bool MetadataContext::liveIsCurrent() const
{
    const auto& current = context_.effect();
    if (!live_ || !current)
        return false;
    const auto route = discovery_.requestRoute();
    return live_->algorithmID == current->algorithmID && live_->product == route.product &&
           live_->deviceID == route.deviceID && live_->sourceID == route.sourceID &&
           live_->destinationID == route.destinationID;
}

bool MetadataContext::adoptReplyProduct(const PCMSysExHeader& header)
{
    const auto context = forReply(header.product, header.deviceID);
    if (!context)
        return false;
    // A difference in product alone keeps what was read: the copy takes the new product, and if it
    // then equals the new context, nothing else changed.
    if (live_ && *live_ != *context) {
        auto otherProduct = *live_;
        otherProduct.product = context->product;
        if (otherProduct == *context)
            context_.log(fmt::format("Parameter metadata route adopted product 0x{:02X} from a device reply",
                                     rawValue(context->product)));
        else
            context_.forgetLiveMetadata(); // another algorithm, device or route: nothing read so far holds
    }
    // Assigned after the branch, so the new context stands whatever the forgetting cleared.
    live_ = context;
    return true;
}

bool MetadataContext::adoptProductForRemainingRequests(const PCMSysExHeader& header)
{
    if (!adoptReplyProduct(header))
        return false;
    // Looked up only after the adoption, which can forget the live metadata and leave the
    // discovery without a route.
    const auto& route = discovery_.route();
    if (!route || !link_.routeIsStillSelected(*route))
        return true;
    // 127 on either side matches any Device ID: route 127 with reply 5 goes on, route 3 with reply
    // 5 keeps the route's product. The result is still true, because the reply was adopted.
    if (route->deviceID != 127 && header.deviceID != 127 && route->deviceID != header.deviceID)
        return true;
    // The live product comes first because forReply() may have overruled the product in the
    // header.
    const PCMProductID product = live_ ? live_->product : header.product;
    if (route->product == product)
        return true;
    discovery_.setRouteProduct(product);
    host_.passesAdoptProduct(product);
    context_.log(fmt::format("Remaining metadata requests will use product 0x{:02X}", rawValue(product)));
    return true;
}

// completed_ follows only if it equalled the old context, so a finished read stays finished under
// the new name.
void MetadataContext::rename(const LiveParameterMetadataContext& old, const LiveParameterMetadataContext& renamed)
{
    live_ = renamed;
    if (completed_ == old)
        completed_ = renamed;
}

// Two empty optionals compare equal, so isCompleted() is true right after this; it tells of a
// finished read only while live() holds a context.
void MetadataContext::forget()
{
    live_.reset();
    completed_.reset();
}

std::string MetadataContext::text(const std::optional<LiveParameterMetadataContext>& context)
{
    if (!context)
        return "nil";
    return fmt::format("algorithm={},product=0x{:02X},device={},source={},destination={}", context->algorithmID,
                       rawValue(context->product), context->deviceID, context->sourceID.value_or("nil"),
                       context->destinationID.value_or("nil"));
}

} // namespace ostrel
