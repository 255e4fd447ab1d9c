#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/metadata/MetadataPassEditor.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The discovery around a metadata pass as a test sets it up: a discovery token, a selected
// route, the preset's published slots and a context that holds until the test says otherwise.
// Sends wait until the test confirms them; every call the pass makes is kept.
class FakeMetadataPassEditor : public virtual MetadataPassEditor, public virtual FakeDeviceLink {
public:
    std::optional<UUID> discovery;
    VerboseSuppressionRoute route{PCMProductID::pcm91, 0, "in", "out"};

    FakeMetadataPassEditor()
    {
        stillSelected = [this](const VerboseSuppressionRoute& r) { return r == route; };
    }
    std::vector<std::optional<uint8_t>> assignments = std::vector<std::optional<uint8_t>>(10);
    bool contextHolds = true;

    struct Send {
        std::vector<uint8_t> bytes;
        MIDISendCompletion completion;
    };
    std::vector<Send> sends;
    struct QuietWait {
        UUID owner;
        Seconds delay = 0;
        std::function<void()> then;
    };
    std::vector<QuietWait> quietWaits;
    std::optional<std::pair<std::string, std::string>> stopped; // status, log line
    std::optional<std::pair<UUID, std::vector<PCMParameterKey>>> finished;

    // The slot or control each request asked for, in order.
    std::vector<int> requested() const
    {
        std::vector<int> asked;
        for (const auto& send : sends)
            asked.push_back(send.bytes.at(6));
        return asked;
    }
    // The output confirms the newest send.
    void confirm()
    {
        if (auto completion = std::exchange(sends.back().completion, nullptr))
            completion(MIDISendResult());
    }

    DeviceRequestLane::Send metadataRequestSend() override
    {
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion completion) {
            sends.push_back({std::move(bytes), std::move(completion)});
        };
    }
    std::optional<UUID> discoveryToken() const override { return discovery; }
    std::optional<VerboseSuppressionRoute> readRoute() const override { return route; }
    const std::vector<std::optional<uint8_t>>& presetAssignments() const override { return assignments; }
    std::optional<LiveParameterMetadataContext> contextForReply(PCMProductID product, uint8_t deviceID) const override
    {
        if (!contextHolds)
            return std::nullopt;
        return LiveParameterMetadataContext{1, product, deviceID, route.sourceID, route.destinationID};
    }
    bool contextIsCurrent(const LiveParameterMetadataContext&) const override { return contextHolds; }
    bool adoptProductForRemainingRequests(const PCMSysExHeader&) override { return contextHolds; }
    bool adoptLateReplyProduct(const PCMSysExHeader&) override { return contextHolds; }
    bool extendQuietWait(const PCMSysExHeader&) override { return false; }
    void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) override
    {
        quietWaits.push_back({owner, delay, std::move(then)});
    }
    void stopForUnconfirmedSend(const UUID&, const std::string& status, const std::string& line) override
    {
        stopped = std::pair{status, line};
        discovery.reset();
    }
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) override
    {
        finished = std::pair{token, std::move(keys)};
    }
};

} // namespace ostrel
