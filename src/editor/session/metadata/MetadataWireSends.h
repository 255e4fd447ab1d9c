#pragma once

#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/SessionContext.h"
#include "platform/UUID.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ostrel {

// Metadata requests on the wire, whichever lane sent them: each from its hand-off until the output
// confirms it, whatever became of its lane, since a late reply may still follow a confirmed send.
// When a discovery's context ends, the sends still in flight are retired; a retired send the output
// confirms at last means its answer may still come.
//
// Phases of a send: in flight -> confirmed, or in flight -> retired -> confirmed (the owner hears)
// or given up. Called by every metadata lane (send) and by the reply quarantine; main thread only.
class MetadataWireSends {
public:
    // `retiredSendConfirmed` runs, on a later turn, when the output confirms a retired send;
    // `heldUntil` tells until when a request must wait because a Failure could not be told from
    // another lane's (a value message the device may still refuse), none when it may go.
    MetadataWireSends(SessionContext& context, DeviceRequestLane::Send send, std::function<void()> retiredSendConfirmed,
                      std::function<std::optional<Seconds>()> heldUntil = {});
    MetadataWireSends(const MetadataWireSends&) = delete;
    MetadataWireSends& operator=(const MetadataWireSends&) = delete;

    // Sends a metadata request, tracked until the output confirms it.
    DeviceRequestLane::Send send();
    // Every send in flight is retired.
    void retireInFlight();
    // The retired sends are given up: the messages of those the output never confirmed.
    std::vector<uint8_t> giveUpRetired();

    bool inFlight() const { return !inFlight_.empty(); }
    bool hasRetired() const { return !retired_.empty(); }
    size_t retiredCount() const { return retired_.size(); }

private:
    void confirmed(const UUID& id);
    void sendNow(std::vector<uint8_t> request, MIDISendCompletion completion);

    SessionContext& context_;
    DeviceRequestLane::Send send_;
    std::function<void()> retiredSendConfirmed_;
    std::function<std::optional<Seconds>()> heldUntil_;
    std::map<UUID, uint8_t> inFlight_; // with the message each asks for
    std::set<UUID> retired_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace ostrel
