#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/session/PCMStateRecovery.h"
#include "editor/session/StartupCreativeRandomDecision.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSession;

// What the windows, the application and the plug-in see of an editing session: the published
// state they show and the commands they give. They build against this alone, so their tests run
// against the real session on the emulator or against a fake. Main thread only; every change is
// announced on objectWillChange() before it happens.
class EditorSessionView {
public:
    virtual ~EditorSessionView() = default;

    virtual Signal<>& objectWillChange() = 0;
    // The session that menus, keys and the command channel address; none for a stand-in.
    virtual EditorSession* commandAddressee() = 0;

    // ---- Published state
    virtual const std::optional<PCMEffect>& effect() const = 0;
    virtual const std::vector<NativePresetLibraryItem>& nativePresetFiles() const = 0;
    virtual int nativePresetsDownloading() const = 0;
    virtual bool hasReceivedRegisterBanks() const = 0;
    virtual const std::optional<std::string>& errorText() const = 0;
    virtual const std::optional<std::string>& readStatus() const = 0;
    virtual const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const = 0;
    virtual const std::optional<PCMStateRecovery>& pendingPCMStateRecovery() const = 0;
    virtual bool offlineMode() const = 0;
    virtual bool isCreativeRandomBusy() const = 0;
    // A MIDI output to the device is chosen (it need not be proven).
    virtual bool hasMIDIDestination() const = 0;

    // ---- Commands
    virtual void setErrorText(std::optional<std::string> text) = 0;
    virtual void setReadStatus(std::optional<std::string> text) = 0;
    virtual void log(const std::string& line) = 0;
    virtual void writeLastSessionNow() = 0;
    virtual void scanNativePresetFolder() = 0;
    // Until the start-up routing coordination exists: the session follows the route's readiness
    // and reads the edit buffer once the route is proven, also when it is proven already.
    virtual void observeRouteReadiness() = 0;
    // Lists the MIDI endpoints again (the saved route comes back when it reappears).
    virtual void refreshMIDIEndpoints() = 0;
    virtual bool isRoutingReady() const = 0;
    virtual void setOfflineMode(bool on) = 0;
    virtual void revertToLoadedPreset() = 0;
    virtual void readPCM() = 0;
    virtual void randomFX(double fadeDuration) = 0;
    virtual void wildFX(double fadeDuration) = 0;
    virtual void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice) = 0;
};

} // namespace ostrel
