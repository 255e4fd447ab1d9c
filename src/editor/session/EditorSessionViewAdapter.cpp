#include "editor/session/EditorSessionViewAdapter.h"

#include "editor/session/EditorSession.h"

namespace ostrel {

EditorSessionViewAdapter::EditorSessionViewAdapter(std::shared_ptr<EditorSession> session)
    : session_(std::move(session))
{
}

Signal<>& EditorSessionViewAdapter::objectWillChange()
{
    return session_->objectWillChange();
}

const std::optional<PCMEffect>& EditorSessionViewAdapter::effect() const
{
    return session_->effect();
}

const std::vector<NativePresetLibraryItem>& EditorSessionViewAdapter::nativePresetFiles() const
{
    return session_->nativePresetFiles();
}

int EditorSessionViewAdapter::nativePresetsDownloading() const
{
    return session_->library.nativePresetsDownloading;
}

bool EditorSessionViewAdapter::hasReceivedRegisterBanks() const
{
    return !session_->library.receivedRegisterBanks.empty();
}

const std::optional<std::string>& EditorSessionViewAdapter::errorText() const
{
    return session_->errorText();
}

const std::optional<std::string>& EditorSessionViewAdapter::readStatus() const
{
    return session_->readStatus();
}

const std::optional<StartupCreativeRandomDecision>&
EditorSessionViewAdapter::pendingStartupCreativeRandomDecision() const
{
    return session_->pendingStartupCreativeRandomDecision();
}

const std::optional<PCMStateRecovery>& EditorSessionViewAdapter::pendingPCMStateRecovery() const
{
    return session_->snapshots.pendingPCMStateRecovery;
}

bool EditorSessionViewAdapter::offlineMode() const
{
    return session_->offlineMode();
}

bool EditorSessionViewAdapter::isCreativeRandomBusy() const
{
    return session_->isCreativeRandomBusy();
}

bool EditorSessionViewAdapter::hasMIDIDestination() const
{
    return session_->transport->selectedDestinationID().has_value();
}

void EditorSessionViewAdapter::setErrorText(std::optional<std::string> text)
{
    session_->setErrorText(std::move(text));
}

void EditorSessionViewAdapter::setReadStatus(std::optional<std::string> text)
{
    session_->setReadStatus(std::move(text));
}

void EditorSessionViewAdapter::log(const std::string& line)
{
    session_->log(line);
}

void EditorSessionViewAdapter::writeLastSessionNow()
{
    session_->writeLastSessionNow();
}

void EditorSessionViewAdapter::scanNativePresetFolder()
{
    session_->scanNativePresetFolder();
}

void EditorSessionViewAdapter::observeRouteReadiness()
{
    session_->startRouteReadinessObservation();
    // A route proven before anyone listened announces nothing more: look at it once now.
    session_->asyncOnMain([](EditorSession& session) { session.handleRouteReadinessChange(); });
}

void EditorSessionViewAdapter::refreshMIDIEndpoints()
{
    session_->transport->refreshEndpoints();
}

bool EditorSessionViewAdapter::isRoutingReady() const
{
    return session_->transport->isRoutingReady();
}

void EditorSessionViewAdapter::setOfflineMode(bool on)
{
    session_->setOfflineMode(on);
}

void EditorSessionViewAdapter::revertToLoadedPreset()
{
    session_->revertToLoadedPreset();
}

void EditorSessionViewAdapter::readPCM()
{
    session_->readPCM();
}

void EditorSessionViewAdapter::randomFX(double fadeDuration)
{
    if (session_->offlineMode()) {
        if (const auto preset = session_->randomFactoryPresetExcludingLoaded())
            session_->openOfflineBankPreset(*preset);
        return;
    }
    session_->startRandomFX(fadeDuration);
}

void EditorSessionViewAdapter::wildFX(double fadeDuration)
{
    session_->wildFXCommand(fadeDuration);
}

void EditorSessionViewAdapter::resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice)
{
    session_->resolveStartupCreativeRandomDecision(choice);
}

} // namespace ostrel
