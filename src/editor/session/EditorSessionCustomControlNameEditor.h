#pragma once

#include "editor/session/metadata/CustomControlNameReads.h"

namespace ostrel {

class EditorSession;

// The discovery and the device link as the Custom Control Name pass sees them: the root owns one
// and hands it to the pass. Completions it is handed run only while the session exists.
class EditorSessionCustomControlNameEditor final : public CustomControlNameReads::Editor {
public:
    explicit EditorSessionCustomControlNameEditor(EditorSession& session) : session_(session) {}

    const EditorSessionTimings& timings() const override;
    DeviceRequestLane::Send requestSend() override;

    std::optional<UUID> discoveryToken() const override;
    std::optional<VerboseSuppressionRoute> readRoute() const override;
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const override;
    std::vector<std::optional<uint8_t>> presetSoftRowAssignments() const override;
    uint64_t presetGeneration() const override;
    std::optional<LiveParameterMetadataContext> contextForReply(PCMProductID product, uint8_t deviceID) const override;
    bool lateRecordHolds(const LateCustomControlNameRequest& record, uint8_t replyDeviceID) const override;
    bool adoptProductForRemainingRequests(const PCMSysExHeader& header) override;
    bool adoptLateReplyProduct(const PCMSysExHeader& header) override;
    bool extendQuietWait(const PCMSysExHeader& header) override;
    void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) override;
    void stopForUnconfirmedSend(const UUID& token, const std::string& status, const std::string& line) override;
    void showName(uint8_t controlID, const std::string& name) override;
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) override;

private:
    EditorSession& session_;
};

} // namespace ostrel
