#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/history/HistoryHost.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/UUID.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class UndoRedoFade;
class EditHistory;

// A recorded state on another program: the device is sent there, then gets every saved value, or
// the whole sound when the program is not known to hold the state's algorithm.
struct PendingHistoryHardwareRestore {
    UUID id;
    HistoryHardwareRestorePhase phase = HistoryHardwareRestorePhase::selectingProgram;
    EditorHistoryState state;
    PCMEffect startingEffect;
    PCMLibraryPreset preset;
    std::string label;
    std::vector<PCMProductID> wireProducts;
    bool confirmRegisterAuthority = false;
    // The program is not known to hold the state's algorithm: its whole sound goes, no value singly.
    bool sendsWhole = false;
    friend bool operator==(const PendingHistoryHardwareRestore&, const PendingHistoryHardwareRestore&) = default;
};

// Recording the editor's changes as steps, and applying a recorded state: Undo and Redo, Revert,
// Restore to PCM and the end of a Creative action that failed. The editor takes the state at once; the device is
// brought along by the cheapest safe route: the changed values singly, a fade of the parameters, the whole Current Edit
// Buffer, or the program the state came from followed by its saved values.
//
// The device's part, one at a time:
//   idle -> uploading the whole buffer -> (sent: settling until `uploadSettlesAt`) -> idle
//   idle -> selecting the program -> settling the program -> applying saved scalars -> idle
//   (onto a program not known to hold the state's algorithm: ... -> settling the program ->
//   waiting for writes -> uploading the whole buffer -> idle)
// Each may fail back to idle with the editor restored and the device left as it was; a newer
// restore or a superseding read (`abandon`) ends the one running, and its late completions
// change nothing.
//
// Called by the edits, loads, openings and Creative actions that record a step, by the session's
// Undo and Redo commands and the history's step queue, by Revert, by the edited-sound recovery and
// by the Creative recovery; main thread only.
class HistoryRestore {
public:
    // All three must outlive the restore (the session owns them).
    HistoryRestore(SessionContext& context, DeviceLink& link, HistoryHost& host, UndoRedoFade& fade,
                   EditHistory& history);
    HistoryRestore(const HistoryRestore&) = delete;
    HistoryRestore& operator=(const HistoryRestore&) = delete;

    // The editor's state as a history entry records it and a restore puts it back.
    EditorHistoryState currentState() const { return host_.currentState(); }
    // Undo or Redo now; refused, with the reason shown, while something else owns the editor or
    // the device still takes the previous step.
    void applyStep(bool isUndo);
    // Queues one Undo or Redo step and applies it at once if the device has settled; the steps
    // after it follow one by one as the device settles, within the queue's deadline.
    void enqueue(bool isUndo);
    // Queues the steps that reach `position` in the history list (0: before the first entry).
    void moveTo(int position);
    // Restores `state`, and the device with it; `label` is what the user reads.
    void apply(const EditorHistoryState& state, HistoryScope scope, const std::string& label);
    // Records a change and tells the views what Undo and Redo offer; false, with nothing changed,
    // when the history took nothing.
    bool record(const EditorHistoryState& before, const EditorHistoryState& after, HistoryScope scope,
                const std::string& label, const std::string& key);
    // Records an edit of the sound alone, in the editor's context now; rapid edits of one `key` merge.
    void recordSoundEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                         const std::string& key, HistoryScope scope);
    // Records a load or an opening that landed: a step of its own over the whole context, from
    // `before` to the editor's state now.
    void recordLoad(const EditorHistoryState& before, const std::string& label);
    // The editor's state now with `sound` in it: what an edit or a Revert leaves, no snapshot active.
    EditorHistoryState currentStateWith(const std::optional<PCMEffect>& sound) const;
    // Records a step of its own (never merged into another) and applies its after state.
    void recordAndApply(const EditorHistoryState& before, const EditorHistoryState& after, HistoryScope scope,
                        const std::string& label, const std::string& keyPrefix);
    // Puts `sound` back in the editor's context now as a step of its own, and the device with it.
    void recordAndApplySound(const std::optional<PCMEffect>& sound, const std::string& label,
                             const std::string& keyPrefix);
    // Sends `sound` as the whole Current Edit Buffer; Undo and Redo wait until it is confirmed.
    void uploadEffect(const PCMEffect& sound, const std::string& label, const std::string& completionStatus,
                      bool refreshesMetadata);
    // A read or load took the device over: the running restore ends without a word.
    void abandon();
    // The user asked to read the device while a program recall has no value on the wire and only
    // waits for the device to describe its parameters: the recall ends, saying so, and the read
    // goes. False when no such recall waits.
    bool giveWayToARead(bool valuesOnTheWire);

    // Why the device cannot take `to` as single writes after `from`; none when it can.
    std::optional<std::string> scalarRestoreRefusal(const PCMEffect& from, const PCMEffect& to) const;

    const std::optional<PendingHistoryHardwareRestore>& programRecall() const { return recall_; }
    const std::optional<UUID>& uploadID() const { return uploadID_; }
    // Until then the device is still taking a restored Current Edit Buffer: the next step waits.
    const Seconds& uploadSettlesAt() const { return uploadSettlesAt_; }
    // A program recall or an upload still owns the device.
    bool ownsDevice() const { return recall_.has_value() || uploadID_.has_value(); }

private:
    void synchronizeDevice(const EditorHistoryState& state, HistoryScope scope, const std::string& label,
                           const std::optional<PCMEffect>& previous, PCMProductID oldProduct);
    void restoreScalars(const PCMEffect& from, const PCMEffect& to, const std::string& label, bool refreshesMetadata);
    // What happens to the step being applied when the device refuses one of its values: it goes
    // back to its list, or (a step recorded for this restore) it is gone.
    std::function<void()> whenRefused() const;
    void extendUnsolicitedEffectGuard();
    // `ontoProgram`: why the whole sound follows a program recall; an upload the output does not
    // take then leaves the device playing that program, and the sound shown awaits Send.
    void upload(const PCMEffect& sound, const std::string& label, const std::string& completionStatus,
                bool refreshesMetadata, const std::optional<std::string>& ontoProgram);
    void uploadDidComplete(const UUID& uploadID, const std::string& label, const std::string& completionStatus,
                           bool refreshesMetadata, const std::optional<std::string>& ontoProgram, bool sent);
    void startProgramRecall(const EditorHistoryState& state, const PCMEffect& startingEffect,
                            const PCMLibraryPreset& preset, const std::string& label);
    bool isRecall(const UUID& id, HistoryHardwareRestorePhase phase) const;
    void programDidSelect(const UUID& id, const std::optional<std::string>& error);
    void programDidSettle(const UUID& id);
    // Why the saved values cannot bring the program just selected to `target`; none when they can.
    std::optional<std::string> wholeSoundReason(const PCMEffect& start, const PCMEffect& target) const;
    void uploadOntoProgram(const UUID& id, const std::string& why);
    void programRecallDidFinish(const UUID& id, int count);
    void programRecallLeftValues(const UUID& id);
    void programRecallWasCancelled(const UUID& id, const PCMEffect& target);
    void failProgramRecall(const UUID& id, const std::string& message);
    // The device plays the program selected with values the editor does not know.
    void soundAwaitsSend();
    void drainQueue();
    void scheduleDrain();

    SessionContext& context_;
    DeviceLink& link_;
    HistoryHost& host_;
    UndoRedoFade& fade_;
    EditHistory& history_;
    std::optional<PendingHistoryHardwareRestore> recall_;
    std::optional<UUID> uploadID_;
    // While a step is applied: an Undo or a Redo taken from the history, or a step just recorded.
    std::optional<bool> applyingUndo_;
    std::optional<std::pair<std::optional<PCMEffect>, std::optional<PCMEffect>>> applyingRecorded_;
    Seconds uploadSettlesAt_ = -1e300;
    bool drainScheduled_ = false;
};

} // namespace ostrel
