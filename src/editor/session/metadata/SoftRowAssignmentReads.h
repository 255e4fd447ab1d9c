#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/metadata/MetadataPass.h"
#include "platform/MainQueue.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class MetadataHost;
class MetadataContext;
class MetadataDiscovery;
class CustomControlNameReads;

// The Soft Row Assignment (0x12) pass of a metadata discovery: the device is asked what each of
// the ten Soft Row slots really shows, one slot at a time with up to four attempts. Its answers
// correct the edited effect and its baseline; a slot it never confirms stays unconfirmed and its
// row is hidden in Simple. It owns the preset's generation of Soft Row metadata: late answers of
// an older generation are refused. An answer nobody asked for is a change made on the front
// panel, followed when Follow PCM is on.
//
// Phases: idle -> slot i (sending, awaiting the answer, waiting for the quiet lane before a
// retry) -> the request interval, or the metadata quiet lane after a missing answer, a refusal or
// an answer to a retry -> slot i + 1 ... -> the slots are applied -> the custom-control names.
// An unconfirmed send stops the discovery. After an ended pass, for a short while, answers are
// taken neither as late ones nor as front-panel changes.
//
// Called by the discovery (start, reset, proven product), the reply routing (answers, front-panel
// changes, refusals), the preset's changes, the quarantine, the display refresh and the name pass
// (the preset's generation, its late records); main thread only.
class SoftRowAssignmentReads {
public:
    static constexpr int slotCount = 10;

    // Once the slots are known, `names` reads the custom-control names they show.
    SoftRowAssignmentReads(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                           CustomControlNameReads& names, const MetadataDiscovery& discovery,
                           MetadataContext& metadataContext);
    SoftRowAssignmentReads(const SoftRowAssignmentReads&) = delete;
    SoftRowAssignmentReads& operator=(const SoftRowAssignmentReads&) = delete;

    // Asks for the ten slots of the edited effect for the discovery `token`; without ten slots the
    // Soft Row stage ends at once.
    void begin(const UUID& token, std::vector<PCMParameterKey> keys);
    // Ends the pass; with `ignoresLateReplies` no answer is taken for a short while. Late records
    // and unconfirmed slots outlive it.
    void reset(bool ignoresLateReplies);
    // An answer for the slot in flight or a late one; false when it is neither.
    bool handleReply(const PCMSoftRowAssignment& reply);
    // An answer, or else a change made on the front panel of exactly this device.
    void replyArrived(const PCMSoftRowAssignment& reply);
    // The device refused a request: true when it was the one in flight (the slot stays unconfirmed).
    bool takeRefusal(const PCMSysExHeader& header);
    void adoptProduct(PCMProductID product);
    // The preset's Soft Row metadata is forgotten: a new generation, no late answers, no
    // unconfirmed slots, no pass.
    void forgetPreset(bool ignoresLateReplies);
    void releaseLateReplies();

    uint64_t presetGeneration() const { return presetGeneration_; }
    // A late record is still good for the preset, the context and the reply's Device ID.
    bool lateRecordHolds(const LateSoftRowAssignmentRequest& record, uint8_t replyDeviceID) const;
    bool isRunning() const { return pass_.isOpen(); }
    bool mayStillBeAnswered(Seconds now) const { return pass_.mayStillBeAnswered(now, !lateRequests_.empty()); }
    const DeviceRequestLane& lane() const { return pass_.lane(); }
    const std::vector<std::optional<uint8_t>>& slots() const { return working_; }
    const std::set<int>& unconfirmedSlots() const { return unconfirmed_; }
    const LateReplies<int, LateSoftRowAssignmentRequest>& lateRequests() const { return lateRequests_; }
    Seconds ignoresRepliesUntil() const { return pass_.ignoresLateRepliesUntil(); }
    // The slots from `lower` to below `upper` not answered yet; only slots the pass holds count.
    std::vector<int> unresolvedSlots(int lower, int upper) const;
    // "Soft 2 22→23" for each slot the device reported other than the effect stored it.
    static std::vector<std::string> changeTexts(const std::vector<uint8_t>& stored,
                                                const std::vector<std::optional<uint8_t>>& reported);

private:
    void request(const UUID& token, int slot);
    void attemptFailed(const UUID& token, int slot, int attempt, bool retries, DeviceRequestLane::Failure failure,
                       const std::string& detail);
    void finish(const UUID& token);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    MetadataContext& metadataContext_;
    CustomControlNameReads& names_;
    MetadataPass pass_;
    std::vector<std::optional<uint8_t>> working_;
    std::set<int> received_;
    LateReplies<int, LateSoftRowAssignmentRequest> lateRequests_;
    std::set<int> unconfirmed_;
    uint64_t presetGeneration_ = 0;
};

} // namespace ostrel
