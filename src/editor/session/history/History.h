#pragma once

#include <memory>

namespace ostrel {

class DeviceLink;
class EditHistory;
class EditedSoundRecovery;
class HistoryHost;
class HistoryRestore;
class LoadedPresetRevert;
class ObservableObject;
class SessionContext;
class Transitions;
class UndoRedoAvailability;

// The record of undoable changes and everything that puts a recorded state back, built in order:
// the record, its restores, the edited sound's recovery, Revert and what Undo and Redo offer. One
// per session; main thread only.
class History {
public:
    // `owner` announces the published changes; all of them outlive the history (the session owns
    // them). The restores fade the device's parameters through the transitions' parameter fade.
    History(SessionContext& context, DeviceLink& link, HistoryHost& host, ObservableObject& owner,
            Transitions& transitions);
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    EditHistory& editHistory();
    const EditHistory& editHistory() const;
    HistoryRestore& historyRestore();
    const HistoryRestore& historyRestore() const;
    EditedSoundRecovery& editedSoundRecovery();
    const EditedSoundRecovery& editedSoundRecovery() const;
    LoadedPresetRevert& revert();
    const LoadedPresetRevert& revert() const;
    UndoRedoAvailability& undoRedoAvailability();
    const UndoRedoAvailability& undoRedoAvailability() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
