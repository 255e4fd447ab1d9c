#pragma once

#include "platform/Published.h"

#include <optional>
#include <string>
#include <utility>

namespace ostrel {

class EditHistory;
class HistoryHost;

// What the Undo and Redo commands offer the menus, the toolbar and the history list: whether each
// can run now, the step each would take, and why Undo is unavailable when no step could be kept.
//
// Phases: offered (the newest entry on each stack, by name) <-> held (nothing offered while a
// Creative action, a product probe or a restore holds the device; the record itself stays).
//
// Refreshed by the session whenever the record changes or a hold begins or ends; the reason is set
// by the Creative actions that start before the PCM state was read and cleared by a new context
// (a read, an opened session). Main thread only.
class UndoRedoAvailability {
public:
    // `owner` announces the changes; it, `history` and `host` (which says whether something holds
    // the device, so that no step may run now) outlive this state (the session owns them all).
    UndoRedoAvailability(ObservableObject& owner, const EditHistory& history, const HistoryHost& host)
        : history_(history), host_(host), canUndo_(owner, false), canRedo_(owner, false), undoActionName_(owner, {}),
          redoActionName_(owner, {}), unavailableReason_(owner, std::nullopt)
    {
    }
    UndoRedoAvailability(const UndoRedoAvailability&) = delete;
    UndoRedoAvailability& operator=(const UndoRedoAvailability&) = delete;

    // Offers again what the record and the hold allow now.
    void refresh();
    void setUnavailableReason(std::optional<std::string> reason) { unavailableReason_.setIfChanged(std::move(reason)); }

    Published<bool>& canUndo() { return canUndo_; }
    Published<bool>& canRedo() { return canRedo_; }
    Published<std::string>& undoActionName() { return undoActionName_; }
    Published<std::string>& redoActionName() { return redoActionName_; }
    Published<std::optional<std::string>>& unavailableReason() { return unavailableReason_; }
    bool offersUndo() const { return canUndo_.get(); }
    bool offersRedo() const { return canRedo_.get(); }
    const std::string& undoName() const { return undoActionName_.get(); }
    const std::string& redoName() const { return redoActionName_.get(); }
    const std::optional<std::string>& undoUnavailableReason() const { return unavailableReason_.get(); }

private:
    const EditHistory& history_;
    const HistoryHost& host_;
    Published<bool> canUndo_;
    Published<bool> canRedo_;
    Published<std::string> undoActionName_;
    Published<std::string> redoActionName_;
    Published<std::optional<std::string>> unavailableReason_;
};

} // namespace ostrel
