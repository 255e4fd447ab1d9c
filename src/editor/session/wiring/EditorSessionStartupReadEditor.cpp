/*
 * Gives the startup read its access to the route, the competing work and the edits that must
 * survive it. Route questions and actions go to the transport, the reading flag to the session,
 * and waiting creative actions to their own parts. Edits are handed over either as the session's
 * current edit or, once, as offline changes to compare.
 */
#include "editor/session/wiring/EditorSessionStartupReadEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include <algorithm>

namespace ostrel {

bool EditorSessionStartupReadEditor::routeIsBound() const
{
    return session_.transport().isRouteBound();
}

bool EditorSessionStartupReadEditor::routeIsReady() const
{
    return session_.transport().isRoutingReady();
}

void EditorSessionStartupReadEditor::verifyRoute()
{
    // Clamped before the narrowing cast: 300 becomes 255 and -1 becomes 0, where the cast alone
    // would give 44 and 255.
    session_.transport().beginRouteRoundTripVerification(uint8_t(std::clamp(parts_.settings.deviceID(), 0, 255)));
}

void EditorSessionStartupReadEditor::refreshEndpoints()
{
    session_.transport().refreshEndpoints();
}

void EditorSessionStartupReadEditor::handOffProductProof()
{
    // Equal keys mean the proof already belongs to the selected route, so no hand-off is made.
    if (parts_.productProof.routeKey() != parts_.productProof.selectedRouteKey())
        session_.handOffProductProofToSelectedRoute();
}

Subscription EditorSessionStartupReadEditor::observeTransport(std::function<void()> changed)
{
    // The weak pointer keeps the subscription from extending the session's life; a signal after
    // its end does nothing. The callback is queued through the session instead of running inside
    // the signal.
    return session_.transport().objectWillChange().connect([weak = session_.weak_from_this(), changed] {
        if (auto self = weak.lock())
            self->asyncOnMain([changed](EditorSession&) { changed(); });
    });
}

void EditorSessionStartupReadEditor::routeChanged()
{
    session_.handleRouteChange();
}

void EditorSessionStartupReadEditor::flushVerboseRestores()
{
    parts_.verbose.flushDeferredRestores();
}

void EditorSessionStartupReadEditor::cancelStartupActions(const std::string& reason)
{
    parts_.creative.startup().cancelQuestion(reason, true);
    parts_.creative.randomParameters().cancel(reason, true);
    parts_.history.undoRedoAvailability().refresh();
}

void EditorSessionStartupReadEditor::offerReadToRandomParameters(const std::optional<UUID>& token)
{
    auto& creative = parts_.creative.actions();
    // An action that already expects a read keeps its token; only one still without a token takes
    // this one.
    if (const auto& waiting = creative.startupRandomParameters(); waiting && !waiting->expectedReadToken)
        creative.expectRandomParametersRead(token);
}

std::optional<KeptEdit> EditorSessionStartupReadEditor::editToKeep() const
{
    return session_.editToKeep();
}

bool EditorSessionStartupReadEditor::offlineSoundAwaitsSend() const
{
    return parts_.offline.soundAwaitsSend();
}

std::optional<KeptEdit> EditorSessionStartupReadEditor::takeOfflineChangesToCompare()
{
    auto& s = session_;
    // A missing effect or baseline returns before the flag is cleared, so the changes can still be
    // taken later. After a successful pass a second call gives nullopt until the flag is set
    // again.
    if (!s.parts().offline.changesAwaitCompare() || !s.effect() || !parts_.soundIdentity.loadedEffectBaseline())
        return std::nullopt;
    s.parts().offline.setChangesAwaitCompare(false);
    return s.editToKeep();
}

bool EditorSessionStartupReadEditor::isReading() const
{
    return session_.isReadingCurrentBuffer();
}

void EditorSessionStartupReadEditor::setReading(bool reading)
{
    session_.setIsReadingCurrentBuffer(reading);
}

void EditorSessionStartupReadEditor::supersedeForStartupRead()
{
    // Startup actions are preserved because they may be waiting for this very read.
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = true});
}

void EditorSessionStartupReadEditor::dropPendingLibraryLoad()
{
    session_.dropPendingLibraryLoad();
}

} // namespace ostrel
