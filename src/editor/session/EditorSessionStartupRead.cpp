#include "editor/session/EditorSession.h"

namespace ostrel {

void EditorSession::handOffProductProofToSelectedRoute()
{
    proof_.handOffToSelectedRoute();
}

void EditorSession::handleRouteChange()
{
    if (const auto& probe = creative_.probe()) {
        const auto route = selectedRouteKey();
        const bool stays = route && *route == probe->route && probe->deviceID == deviceID();
        if (!stays && !creativeProbe_.continueAcrossHandoff())
            creativeProbe_.cancel("the MIDI route changed");
    }
    if (creative_.deferredStart() && !selectedRouteKey())
        creativeStartup_.cancelParkedStart("the MIDI route disconnected");
    if (const auto& context = metadataContext_.live()) {
        if (context->sourceID != transport().selectedSourceID() ||
            context->destinationID != transport().selectedDestinationID()) {
            // What was learned on the old route belongs to another device.
            metadataResets_.forgetEverythingLearned();
            catalog_.rebuild();
            publishMetadataDiscoveryStatus("Connect and read PCM metadata for this MIDI route");
            setMetadataProgress(0);
        }
    }
}

std::optional<KeptEdit> EditorSession::editToKeep() const
{
    if (!effect() || !identity_.loadedEffectBaseline())
        return std::nullopt;
    return KeptEdit{*effect(), *identity_.loadedEffectBaseline(), currentSoundPresetLocation()};
}

} // namespace ostrel
