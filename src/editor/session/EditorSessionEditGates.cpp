/*
 * Answers whether the session is free to edit or to start an operation, by asking the parts that
 * may be using the device. Two queries report unsettled selections and pending synchronization;
 * two gates build on such checks and put the reason for a refusal in the read status. The gates
 * test causes in a fixed order and report the first that applies, so specific causes must stand
 * before general ones.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

namespace {

// Undo, Redo and the other restores of a recorded state bring the device along through the fade
// engines; while one does, the user is told it is the restore that runs, not the engine's other work.
bool restoreOwnsTheTransition(const EditorSessionParts& parts)
{
    // A pending parameter fade settles the answer by its own work kind, even when that is no; the
    // history is asked only when no such fade is pending.
    if (const auto& fade = parts.transitions.parameterFade().pending())
        return fade->work == ParameterFadeWork::undoRedo;
    return parts.transitions.knownScalarTransitions().isRunning() && parts.history.historyRestore().ownsDevice();
}

} // namespace

bool EditorSession::presetSelectionIsUnsettled() const
{
    // A quiet wait counts only when its owner is a load, a Follow selection or a program read.
    // Other owners fall through to the checks below, which may still find the selection unsettled.
    if (const auto& quiescence = parts_->reading.quiescence().pending()) {
        switch (quiescence->owner) {
        case PresetReadQuiescenceOwner::generatedLoad:
        case PresetReadQuiescenceOwner::followSelection:
        case PresetReadQuiescenceOwner::selectedProgramRead: return true;
        default: break;
        }
    }
    return parts_->link.programSelection().isUnsettled() || libraryLoadAwaitsBuffer() ||
           parts_->reading.generations().isLoading();
}

bool EditorSession::hasPendingHardwareSynchronization() const
{
    // Snapshot recall is not part of this answer, which is why both gates below ask about it
    // separately.
    return parts_->transitions.parameterFade().isRunning() ||
           parts_->transitions.knownScalarTransitions().isRunning() ||
           parts_->snapshots.nativePresetRecall().isRunning() || parts_->history.historyRestore().ownsDevice() ||
           parts_->link.programSelection().holdsDeviceSynchronization();
}

bool EditorSession::canEditParameters()
{
    // The restore test must precede the two fade tests: an Undo that runs as a parameter fade also
    // makes that fade report running, and the user would be told of Random Parameters instead. In
    // the last branch the fades and the Native Preset are already ruled out, so the
    // synchronization check there can only add a history restore or a program selection that holds
    // the device.
    const char* refusal = nullptr;
    if (parts_->snapshots.snapshotRecall().isRunning())
        refusal = "Finish recalling the comparison Snapshot before editing parameters.";
    else if (restoreOwnsTheTransition(*parts_))
        refusal = "Finish the Undo/Redo hardware synchronization before editing another value.";
    else if (parts_->transitions.parameterFade().isRunning())
        refusal = "Finish the Random Parameters Fade before editing another value.";
    else if (parts_->transitions.knownScalarTransitions().isRunning())
        refusal = "Finish the saved-effect Fade before editing another value.";
    else if (parts_->snapshots.nativePresetRecall().isRunning())
        refusal = "Finish loading the Native Preset before editing another value.";
    else if (parts_->creative.actions().startupAction())
        refusal = "Choose how the pending Creative action should handle startup Read PCM before editing parameters.";
    else if (parts_->creative.actions().startupRandomParameters())
        refusal = "Wait for Random Parameters to receive the current PCM state before editing parameters.";
    else if (parts_->creative.actions().deferredStart())
        refusal = "Wait for the selected Library preset before editing parameters for the pending Creative action.";
    else if (parts_->creative.actions().probe() || parts_->creative.actions().transaction() ||
             hasPendingHardwareSynchronization())
        refusal = "Finish loading Creative Random before editing parameters.";
    if (!refusal)
        return true;
    // Set only on refusal; a permitted edit leaves the present status text alone.
    setReadStatus(std::string(refusal));
    return false;
}

// Creative actions are not consulted here, so a pending startup question stops parameter edits but
// does not by itself refuse an operation.
bool EditorSession::canStartOperation(const std::string& operation)
{
    // Each text ends in "wait before " and is completed by the operation's name, which should
    // therefore read as an activity: "loading a preset" gives "Snapshot recall is in progress ·
    // wait before loading a preset."
    const char* cause = nullptr;
    if (parts_->snapshots.snapshotRecall().isRunning())
        cause = "Snapshot recall is in progress · wait before ";
    else if (restoreOwnsTheTransition(*parts_))
        cause = "Undo/Redo hardware synchronization is in progress · wait before ";
    else if (parts_->transitions.parameterFade().isRunning())
        cause = "Random Parameters Fade is in progress · wait before ";
    else if (parts_->transitions.knownScalarTransitions().isRunning())
        cause = "A saved-effect Fade is in progress · wait before ";
    else if (parts_->snapshots.nativePresetRecall().isRunning())
        cause = "Native Preset synchronization is in progress · wait before ";
    else if (hasPendingHardwareSynchronization())
        cause = "Undo/Redo hardware synchronization is in progress · wait before ";
    if (!cause)
        return true;
    setReadStatus(cause + operation + ".");
    // Refusals for other causes appear in the status alone and leave no line in the event log from
    // here.
    if (parts_->snapshots.snapshotRecall().isRunning())
        parts_->context.eventLog().log("Blocked " + operation + " during serialized Snapshot recall");
    return false;
}

} // namespace ostrel
