#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class MetadataDiscovery;
class MetadataHost;

// The context metadata is read in: which algorithm, product, Device ID and route a reply speaks
// for, whether what was read still holds, and the product the live metadata and the discovery's
// remaining requests follow when the device answers as another.
//
// Phases: none (nothing live is known) -> live (replies were taken in this context) -> completed
// (a discovery read everything in it). Another algorithm, Device ID or route forgets both; a
// reply in the same context under the other product renames them.
//
// Called by the discovery and its passes (which context a reply belongs to, the product a reply
// proves), by the reading of the edit buffer (the context its dump was read in) and by the
// product proof (a route proven VOR 91); main thread only.
class MetadataContext {
public:
    MetadataContext(SessionContext& context, DeviceLink& link, MetadataHost& host, MetadataDiscovery& discovery);
    MetadataContext(const MetadataContext&) = delete;
    MetadataContext& operator=(const MetadataContext&) = delete;

    // The context an answer from `product` and `replyDeviceID` belongs to; none without an effect
    // or from another device.
    std::optional<LiveParameterMetadataContext> forReply(PCMProductID product, uint8_t replyDeviceID) const;
    // `context` is the edited algorithm on the configured device and the selected route.
    bool isCurrent(const LiveParameterMetadataContext& context) const;
    // The context an optional slot's refusal is remembered for.
    std::optional<UnsupportedOptionalMetadataContext> optionalSlotContext() const;
    // The live context is the current one, in the product the route speaks.
    bool liveIsCurrent() const;
    // A reply's context becomes the live one; another algorithm, device or route forgets what
    // was read. False without an effect or from another device.
    bool adoptReplyProduct(const PCMSysExHeader& header);
    // The same, and the discovery's remaining requests use the live product.
    bool adoptProductForRemainingRequests(const PCMSysExHeader& header);

    const std::optional<LiveParameterMetadataContext>& live() const { return live_; }
    const std::optional<LiveParameterMetadataContext>& completed() const { return completed_; }
    void setLive(std::optional<LiveParameterMetadataContext> context) { live_ = std::move(context); }
    // A discovery read everything the live context has.
    void markCompleted() { completed_ = live_; }
    bool isCompleted() const { return completed_ == live_; }
    // The live context is known under `renamed` now; what was read in it holds.
    void rename(const LiveParameterMetadataContext& old, const LiveParameterMetadataContext& renamed);
    void forget();
    // The context as the log shows it.
    static std::string text(const std::optional<LiveParameterMetadataContext>& context);
    // A context read before, as tests set it up.
    void setCompleted(std::optional<LiveParameterMetadataContext> context) { completed_ = std::move(context); }

private:
    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    MetadataDiscovery& discovery_;
    std::optional<LiveParameterMetadataContext> live_;
    std::optional<LiveParameterMetadataContext> completed_;
};

} // namespace ostrel
