#pragma once

#include "editor/session/reading/SysExIngress.h"

namespace ostrel {

class EditorSession;

// The request state, the dispatcher and the transport's input as the SysEx ingress sees them.
// What it hands back to the main queue runs only while the session exists.
class EditorSessionIngressEditor final : public SysExIngress::Editor {
public:
    explicit EditorSessionIngressEditor(EditorSession& session) : session_(session) {}

    ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>& bytes) override;
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation) override;
    void reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                const ReceivedSysExCorrelation& correlation) override;
    bool transportIsReceiving() const override;
    Seconds decodeDelay() const override;
    std::function<void(std::function<void()>)> mainQueueHandBack() override;

    bool isOffline() const override;
    int midiChannel() const override;
    int adjustFeedbackCC() const override;
    bool followsDevice() const override;
    std::optional<uint8_t> devicePresetBank() const override;
    bool consumeAdjustEcho(uint8_t value) override;
    void adjustReceived(uint8_t value) override;
    void frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description) override;
    void programChangeWithoutBank(uint8_t program) override;

private:
    EditorSession& session_;
};

} // namespace ostrel
