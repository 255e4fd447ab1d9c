#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "editor/session/EditorSession.h"

#include "editor/session/link/VerboseMode.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>

namespace ostrel {

bool EditorSessionReadingHost::routeIsBound() const
{
    return session_.transport().isRouteBound();
}

bool EditorSessionReadingHost::routeIsReady() const
{
    return session_.transport().isRoutingReady();
}

void EditorSessionReadingHost::verifyRoute()
{
    session_.transport().beginRouteRoundTripVerification(uint8_t(std::clamp(parts_.settings.deviceID(), 0, 255)));
}

void EditorSessionReadingHost::refreshEndpoints()
{
    session_.transport().refreshEndpoints();
}

void EditorSessionReadingHost::handOffProductProof()
{
    if (parts_.productProof.routeKey() != parts_.productProof.selectedRouteKey())
        session_.handOffProductProofToSelectedRoute();
}

Subscription EditorSessionReadingHost::observeTransport(std::function<void()> changed)
{
    return session_.transport().objectWillChange().connect([weak = session_.weak_from_this(), changed] {
        if (auto self = weak.lock())
            self->asyncOnMain([changed](EditorSession&) { changed(); });
    });
}

void EditorSessionReadingHost::routeChanged()
{
    session_.handleRouteChange();
}

void EditorSessionReadingHost::flushVerboseRestores()
{
    parts_.link.verbose().flushDeferredRestores();
}

void EditorSessionReadingHost::cancelStartupActions(const std::string& reason)
{
    parts_.creativeStartup.cancelQuestion(reason, true);
    parts_.randomParameters.cancel(reason, true);
    parts_.undoRedoAvailability.refresh();
}

void EditorSessionReadingHost::offerReadToRandomParameters(const std::optional<UUID>& token)
{
    auto& creative = parts_.creativeActions;
    if (const auto& waiting = creative.startupRandomParameters(); waiting && !waiting->expectedReadToken)
        creative.expectRandomParametersRead(token);
}

std::optional<KeptEdit> EditorSessionReadingHost::editToKeep() const
{
    return session_.editToKeep();
}

bool EditorSessionReadingHost::offlineSoundAwaitsSend() const
{
    return parts_.offline.soundAwaitsSend();
}

std::optional<KeptEdit> EditorSessionReadingHost::takeOfflineChangesToCompare()
{
    auto& s = session_;
    if (!s.parts().offline.changesAwaitCompare() || !s.effect() || !parts_.soundIdentity.loadedEffectBaseline())
        return std::nullopt;
    s.parts().offline.setChangesAwaitCompare(false);
    return s.editToKeep();
}

bool EditorSessionReadingHost::isReading() const
{
    return session_.isReadingCurrentBuffer();
}

void EditorSessionReadingHost::supersedeForStartupRead()
{
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = true});
}

} // namespace ostrel
