/*
 * Supports the startup read: it checks, verifies and observes the route, moves the product proof
 * to the selected route, and settles what happens to actions waiting from startup. Transport
 * changes reach the caller's callback through the session's main queue. The startup actions can be
 * cancelled together, given a read, or preserved while other preset work is superseded. Edits
 * worth keeping come from the session, and the offline ones are released only once.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "editor/session/EditorSession.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/History.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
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
    // The setting is clamped before the cast because a uint8_t would wrap: 300 becomes 255 here
    // and not 44, and -1 becomes 0.
    session_.transport().beginRouteRoundTripVerification(
        uint8_t(std::clamp(parts_.files.settings().deviceID(), 0, 255)));
}

void EditorSessionReadingHost::refreshEndpoints()
{
    session_.transport().refreshEndpoints();
}

void EditorSessionReadingHost::handOffProductProof()
{
    // Equal keys mean that the proof already belongs to the selected route, so handing it over
    // again is skipped.
    if (parts_.link.productProof().routeKey() != parts_.link.productProof().selectedRouteKey())
        session_.handOffProductProofToSelectedRoute();
}

Subscription EditorSessionReadingHost::observeTransport(std::function<void()> changed)
{
    // The weak pointer keeps the subscription from extending the session's life. A change that
    // arrives after the session has gone is dropped, and otherwise the callback is posted and does
    // not run inside the transport's notification.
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

// Undo and redo are refreshed last, so that their availability reflects both cancellations.
void EditorSessionReadingHost::cancelStartupActions(const std::string& reason)
{
    parts_.creative.startup().cancelQuestion(reason, true);
    parts_.creative.randomParameters().cancel(reason, true);
    parts_.history.undoRedoAvailability().refresh();
}

void EditorSessionReadingHost::offerReadToRandomParameters(const std::optional<UUID>& token)
{
    auto& creative = parts_.creative.actions();
    // A token already expected is left in place, so a later read can't take over from the one the
    // action is waiting for.
    if (const auto& waiting = creative.startupRandomParameters(); waiting && !waiting->expectedReadToken)
        creative.expectRandomParametersRead(token);
}

std::optional<KeptEdit> EditorSessionReadingHost::editToKeep() const
{
    return session_.editToKeep();
}

// Hands the offline changes over once: later calls return empty until the offline mode marks
// changes as waiting again.
std::optional<KeptEdit> EditorSessionReadingHost::takeOfflineChangesToCompare()
{
    auto& s = session_;
    // All three conditions are tested before the mark is cleared. A call made before the effect or
    // its baseline exists leaves the changes waiting for a later one.
    if (!s.parts().files.offline().changesAwaitCompare() || !s.effect() ||
        !parts_.identity.soundIdentity().loadedEffectBaseline())
        return std::nullopt;
    s.parts().files.offline().setChangesAwaitCompare(false);
    return s.editToKeep();
}

bool EditorSessionReadingHost::isReading() const
{
    return session_.isReadingCurrentBuffer();
}

// Startup actions are preserved because they may be waiting for the very read this call makes room
// for.
void EditorSessionReadingHost::supersedeForStartupRead()
{
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = true});
}

} // namespace ostrel
