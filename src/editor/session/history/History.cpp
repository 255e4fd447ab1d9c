/*
 * Owns the session's history objects behind one pointer, so that users of the header need none of
 * their definitions. The constructor builds the parts in dependency order inside Members, handing
 * the same context, host and record to the parts that need them. The accessors then return
 * references into that block, which stay valid as long as the History does.
 */
#include "editor/session/history/History.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/LoadedPresetRevert.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/transitions/Transitions.h"

namespace ostrel {

struct History::Members {
    Members(SessionContext& context, DeviceLink& link, HistoryHost& host, ObservableObject& owner,
            Transitions& transitions)
        : editHistory(context),
          historyRestore(context, link, host, transitions.parameterFade(), editHistory),
          editedSoundRecovery(owner, context, link, host, editHistory, historyRestore),
          revert(context, host, historyRestore), undoRedoAvailability(owner, editHistory, host)
    {
    }

    // Members are constructed in the order declared here and destroyed in reverse. The record
    // comes first because the other parts are given references to it or to historyRestore, so
    // moving a line changes what exists when a constructor runs.
    EditHistory editHistory;
    HistoryRestore historyRestore;
    EditedSoundRecovery editedSoundRecovery;
    LoadedPresetRevert revert;
    UndoRedoAvailability undoRedoAvailability;
};

History::History(SessionContext& context, DeviceLink& link, HistoryHost& host, ObservableObject& owner,
                 Transitions& transitions)
    : members_(std::make_unique<Members>(context, link, host, owner, transitions))
{
}

// Defaulted here, where Members is complete: unique_ptr cannot delete the incomplete type the
// header declares.
History::~History() = default;

EditHistory& History::editHistory()
{
    return members_->editHistory;
}

const EditHistory& History::editHistory() const
{
    return members_->editHistory;
}

HistoryRestore& History::historyRestore()
{
    return members_->historyRestore;
}

const HistoryRestore& History::historyRestore() const
{
    return members_->historyRestore;
}

EditedSoundRecovery& History::editedSoundRecovery()
{
    return members_->editedSoundRecovery;
}

const EditedSoundRecovery& History::editedSoundRecovery() const
{
    return members_->editedSoundRecovery;
}

LoadedPresetRevert& History::revert()
{
    return members_->revert;
}

const LoadedPresetRevert& History::revert() const
{
    return members_->revert;
}

UndoRedoAvailability& History::undoRedoAvailability()
{
    return members_->undoRedoAvailability;
}

const UndoRedoAvailability& History::undoRedoAvailability() const
{
    return members_->undoRedoAvailability;
}

} // namespace ostrel
