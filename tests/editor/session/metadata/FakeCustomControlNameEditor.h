#pragma once

#include "editor/session/metadata/CustomControlNameReads.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The discovery around the Custom Control Name pass as a test sets it up: a discovery token, a
// selected route, the preset's Soft Row slots and a context that holds until the test says
// otherwise. Sends wait until the test confirms them; every call the pass makes is kept.
class FakeCustomControlNameEditor : public CustomControlNameReads::Editor {
public:
    EditorSessionTimings sessionTimings;
    std::optional<UUID> discovery;
    VerboseSuppressionRoute route{PCMProductID::pcm91, 0, "in", "out"};
    std::vector<std::optional<uint8_t>> assignments = std::vector<std::optional<uint8_t>>(10);
    uint64_t generation = 0;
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
    std::map<uint8_t, std::string> names;
    std::optional<std::pair<UUID, std::vector<PCMParameterKey>>> finished;

    // The controls asked for, in order.
    std::vector<int> requestedControls() const
    {
        std::vector<int> controls;
        for (const auto& send : sends)
            controls.push_back(send.bytes.at(6));
        return controls;
    }
    // The output confirms the newest send.
    void confirm()
    {
        if (auto completion = std::exchange(sends.back().completion, nullptr))
            completion(MIDISendResult());
    }

    const EditorSessionTimings& timings() const override { return sessionTimings; }
    DeviceRequestLane::Send requestSend() override
    {
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion completion) {
            sends.push_back({std::move(bytes), std::move(completion)});
        };
    }
    std::optional<UUID> discoveryToken() const override { return discovery; }
    std::optional<VerboseSuppressionRoute> readRoute() const override { return route; }
    bool routeIsStillSelected(const VerboseSuppressionRoute& r) const override { return r == route; }
    std::vector<std::optional<uint8_t>> presetSoftRowAssignments() const override { return assignments; }
    uint64_t presetGeneration() const override { return generation; }
    std::optional<LiveParameterMetadataContext> contextForReply(PCMProductID product, uint8_t deviceID) const override
    {
        if (!contextHolds)
            return std::nullopt;
        return LiveParameterMetadataContext{1, product, deviceID, route.sourceID, route.destinationID};
    }
    bool lateRecordHolds(const LateCustomControlNameRequest& record, uint8_t) const override
    {
        return contextHolds && record.presetGeneration == generation;
    }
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
    void showName(uint8_t controlID, const std::string& name) override { names[controlID] = name; }
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) override
    {
        finished = std::pair{token, std::move(keys)};
    }
};

} // namespace ostrel
