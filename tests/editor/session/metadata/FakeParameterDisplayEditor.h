/*
 * Backs both the display reads and the display refresh with one set of fields, so the two
 * interfaces see the same wire, context and selection. A test fills the fields, runs the code
 * under test and then inspects the recorded requests. Each answer is computed when asked, so a
 * field changed midway counts from the next call on.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "platform/ManualMainQueue.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ostrel {

// The edited sound's values and the wire as a test sets them: the output
// confirms each send after `confirmDelay` on the test's queue; every send and every call is kept.
class FakeParameterDisplayEditor : public ParameterDisplayReads::Editor,
                                   public DisplayRefresh::Editor,
                                   public FakeDeviceLink {
public:
    explicit FakeParameterDisplayEditor(ManualMainQueue& queue) : queue_(queue)
    {
        // Compares with the selection at call time: changing any of the four fields of `selected`
        // makes a route captured earlier stale.
        stillSelected = [this](const VerboseSuppressionRoute& route) {
            return route == VerboseSuppressionRoute{selected.product, selected.deviceID, selected.sourceID,
                                                    selected.destinationID};
        };
    }

    std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash> values;
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> offlineTexts;
    Seconds confirmDelay = 0;
    bool taken = false;      // a pass or a read owns the wire
    bool heavyRead = false;  // a reply-heavy read runs
    bool discovering = false;
    // Matches `selected` at the start but is not tied to it; a test that moves the selection must
    // change both to keep them in step.
    std::optional<LiveParameterMetadataContext> context =
        LiveParameterMetadataContext{1, PCMProductID::pcm91, 0, std::string("in"), std::string("out")};
    ParameterDisplayTarget selected{PCMProductID::pcm91, 0, "in", "out"};
    std::vector<PCMParameterKey> softRows;

    std::vector<std::vector<uint8_t>> sends;

    // The offset each Parameter Display request asked for, in order.
    std::vector<int> offsets() const
    {
        std::vector<int> asked;
        // `at` throws on a message shorter than eight bytes, so a malformed request cannot pass as
        // an offset.
        for (const auto& send : sends)
            asked.push_back(send.at(7));
        return asked;
    }

    bool hasOfflineText(uint8_t type, int offset, const PCMParameterValue&) const override
    {
        return offlineTexts.count({type, offset}) > 0;
    }

    DeviceRequestLane::Send metadataRequestSend() override
    {
        // The bytes are recorded at once, while the completion waits on the queue. The delay is
        // read per send, so a later change leaves pending confirmations alone. The sender keeps
        // `this` and must not outlive the fake.
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion completion) {
            sends.push_back(std::move(bytes));
            queue_.asyncAfter(confirmDelay, [completion = std::move(completion)] { completion(MIDISendResult()); });
        };
    }
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override
    {
        const auto it = values.find({rawValue(type), offset});
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool wireIsTaken() const override { return taken; }
    std::optional<LiveParameterMetadataContext> correlatedContext() const override { return context; }

    bool wireIsBusy() const override { return taken; }
    bool replyHeavyReadRuns() const override { return heavyRead; }
    bool discoveryRuns() const override { return discovering; }
    Seconds remainingPostWriteSettle(const PCMParameterKey&) const override { return 0; }
    // Follows `context` rather than `selected`, so clearing the context also removes the address.
    std::optional<std::pair<PCMProductID, uint8_t>> displayAddress() const override
    {
        return context ? std::optional(std::pair{context->product, context->deviceID}) : std::nullopt;
    }
    // The link's destination is the target's.
    bool hasDestination() const override { return selected.destinationID.has_value(); }
    ParameterDisplayTarget selectedTarget() const override { return selected; }
    std::vector<PCMParameterKey> softRowKeys() const override { return softRows; }

private:
    // Held by reference: the test's queue must outlive this object.
    ManualMainQueue& queue_;
};

} // namespace ostrel
