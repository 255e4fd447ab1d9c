#pragma once

#include "editor/session/EditorSessionView.h"

#include <memory>

namespace ostrel {

// The real session behind the view-facing interface. It keeps the session alive as long as the
// window that holds it.
class EditorSessionViewAdapter final : public EditorSessionView {
public:
    explicit EditorSessionViewAdapter(std::shared_ptr<EditorSession> session);

    const std::shared_ptr<EditorSession>& session() const { return session_; }

    Signal<>& objectWillChange() override;
    EditorSession* commandAddressee() override { return session_.get(); }

    const std::optional<PCMEffect>& effect() const override;
    const std::vector<NativePresetLibraryItem>& nativePresetFiles() const override;
    int nativePresetsDownloading() const override;
    bool hasReceivedRegisterBanks() const override;
    const std::optional<std::string>& errorText() const override;
    const std::optional<std::string>& readStatus() const override;
    const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const override;
    const std::optional<PCMStateRecovery>& pendingPCMStateRecovery() const override;
    bool offlineMode() const override;
    bool isCreativeRandomBusy() const override;
    bool hasMIDIDestination() const override;

    void setErrorText(std::optional<std::string> text) override;
    void setReadStatus(std::optional<std::string> text) override;
    void log(const std::string& line) override;
    void writeLastSessionNow() override;
    void scanNativePresetFolder() override;
    void observeRouteReadiness() override;
    void refreshMIDIEndpoints() override;
    bool isRoutingReady() const override;
    void setOfflineMode(bool on) override;
    void revertToLoadedPreset() override;
    void readPCM() override;
    void randomFX(double fadeDuration) override;
    void wildFX(double fadeDuration) override;
    void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice) override;

private:
    std::shared_ptr<EditorSession> session_;
};

} // namespace ostrel
