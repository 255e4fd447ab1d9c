#pragma once

#include "editor/session/EditorSessionView.h"

#include <string>
#include <vector>

namespace ostrel::presentationtest {

// The view-facing session as a window test sets it: published values it can change, announced
// like the session's, and a record of the commands it was given.
class FakeEditorSessionView final : public EditorSessionView, public ObservableObject {
public:
    Published<std::optional<PCMEffect>> effectValue{this, std::nullopt};
    Published<std::optional<std::string>> errorTextValue{this, std::nullopt};
    Published<std::optional<std::string>> readStatusValue{this, std::nullopt};
    Published<bool> offline{this, false};
    Published<int> downloading{this, 0};
    Published<std::string> unrelated{this, ""}; // a session value no window frame shows
    std::vector<NativePresetLibraryItem> files;
    std::optional<StartupCreativeRandomDecision> decision;
    std::optional<PCMStateRecovery> recovery;
    bool receivedBanks = false;
    bool creativeBusy = false;
    bool destination = false;
    bool routingReady = false;
    std::vector<std::string> calls;
    std::vector<std::string> logLines;

    Signal<>& objectWillChange() override { return ObservableObject::objectWillChange(); }
    EditorSession* commandAddressee() override { return nullptr; }

    const std::optional<PCMEffect>& effect() const override { return effectValue.get(); }
    const std::vector<NativePresetLibraryItem>& nativePresetFiles() const override { return files; }
    int nativePresetsDownloading() const override { return downloading.get(); }
    bool hasReceivedRegisterBanks() const override { return receivedBanks; }
    const std::optional<std::string>& errorText() const override { return errorTextValue.get(); }
    const std::optional<std::string>& readStatus() const override { return readStatusValue.get(); }
    const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const override
    {
        return decision;
    }
    const std::optional<PCMStateRecovery>& pendingPCMStateRecovery() const override { return recovery; }
    bool offlineMode() const override { return offline.get(); }
    bool isCreativeRandomBusy() const override { return creativeBusy; }
    bool hasMIDIDestination() const override { return destination; }

    void setErrorText(std::optional<std::string> text) override { errorTextValue = std::move(text); }
    void setReadStatus(std::optional<std::string> text) override { readStatusValue = std::move(text); }
    void log(const std::string& line) override { logLines.push_back(line); }
    void writeLastSessionNow() override { calls.push_back("writeLastSessionNow"); }
    void scanNativePresetFolder() override { calls.push_back("scanNativePresetFolder"); }
    void observeRouteReadiness() override { calls.push_back("observeRouteReadiness"); }
    void refreshMIDIEndpoints() override { calls.push_back("refreshMIDIEndpoints"); }
    bool isRoutingReady() const override { return routingReady; }
    void setOfflineMode(bool on) override
    {
        calls.push_back(on ? "offline on" : "offline off");
        offline = on;
    }
    void revertToLoadedPreset() override { calls.push_back("revertToLoadedPreset"); }
    void readPCM() override { calls.push_back("readPCM"); }
    void randomFX(double fade) override { calls.push_back("randomFX " + std::to_string(fade)); }
    void wildFX(double fade) override { calls.push_back("wildFX " + std::to_string(fade)); }
    void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice) override
    {
        calls.push_back("resolve " + std::to_string(int(choice)));
    }
};

} // namespace ostrel::presentationtest
