#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/metadata/MetadataPass.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SoftRowAssignmentReads;
class MetadataHost;
class MetadataContext;
class MetadataDiscovery;

// The Custom Control Name (0x1C) pass of a metadata discovery: the name of every custom control a
// confirmed Soft Row slot shows, one request at a time on one lane. Whatever goes wrong, the
// catalogue's name stays in use; nothing here makes a parameter read-only. It ends the Soft Row
// stage of the discovery.
//
// Phases: idle -> requesting control i (sending, awaiting the answer) -> the request interval, or
// the metadata quiet lane after a time-out or a refusal -> control i + 1 ... -> the Soft Row stage
// ends. An unconfirmed send stops the discovery. Late answers of requests the pass gave up are
// taken while their preset and context hold; after an ended pass, for a short while, none are.
//
// Called by the Soft Row Assignment pass (start), by the discovery (reset, the product its replies
// proved), by the reply routing (names and refusals) and by the reply quarantine; main thread only.
class CustomControlNameReads {
public:
    // All of them outlive the pass (the session owns them). The names belong to the preset whose
    // Soft Row slots `softRows` read: its generation and late records hold for them too.
    CustomControlNameReads(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                           const SoftRowAssignmentReads& softRows, const MetadataDiscovery& discovery,
                           MetadataContext& metadataContext);
    CustomControlNameReads(const CustomControlNameReads&) = delete;
    CustomControlNameReads& operator=(const CustomControlNameReads&) = delete;

    // Reads the names of the custom controls the preset's Soft Row shows for the discovery
    // `token`; with none, the Soft Row stage ends at once.
    void begin(const UUID& token, std::vector<PCMParameterKey> keys);
    // Ends the pass; with `ignoresLateReplies` its late answers are refused for a short while.
    void reset(bool ignoresLateReplies);
    // A name arrived, for the request in flight or a late one.
    void handleReply(const PCMCustomControlName& reply);
    // The device refused a request: true when it was the one in flight (the pass moves on).
    bool takeRefusal(const PCMSysExHeader& header);
    // The pass's product as a reply or a proof established it.
    void adoptProduct(PCMProductID product);
    // Late answers are not taken any more (the preset's metadata or the quarantine is gone).
    void forgetLateRequests() { lateRequests_.clear(); }
    void releaseLateReplies();

    // The pass runs for the discovery `token`.
    bool belongsTo(const UUID& token) const { return pass_.belongsTo(token); }
    bool isRunning() const { return pass_.isOpen(); }
    // A request is in flight or a late answer may still come.
    bool mayStillBeAnswered(Seconds now) const { return pass_.mayStillBeAnswered(now, !lateRequests_.empty()); }
    // A request of the pass is on its way to the output.
    bool isSending() const { return pass_.lane().phase() == DeviceRequestLane::Phase::sending; }
    bool laneIsOpen() const { return pass_.lane().isOpen(); }
    const LateReplies<uint8_t, LateCustomControlNameRequest>& lateRequests() const { return lateRequests_; }
    Seconds ignoresLateRepliesUntil() const { return pass_.ignoresLateRepliesUntil(); }

private:
    void request(const UUID& token, int index);
    void apply(const PCMCustomControlName& reply);
    void finish(const UUID& token);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    MetadataContext& metadataContext_;
    const SoftRowAssignmentReads& softRows_;
    MetadataPass pass_;
    std::vector<uint8_t> controlIDs_;
    LateReplies<uint8_t, LateCustomControlNameRequest> lateRequests_;
};

} // namespace ostrel
