#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/presentation/EditHistoryStep.h"
#include "editor/session/history/EffectHistoryEntry.h"
#include "editor/session/presentation/EditorHistoryState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The record of undoable changes and the Undo and Redo steps waiting for the device.
//
// An entry's life: recorded (rapid moves of one control, or one gesture, merge into it) -> asked
// for (Undo, Redo or a position in the history list queues one step per entry) -> applied (the
// session restores its state, recording nothing meanwhile) -> on the other stack. A queued step
// runs once the device has settled after the previous one; steps the device does not take within
// their deadline are dropped, never applied late.
//
// The state before a preset load waits beside the record until the load's reply arrives: then
// the load becomes one step, or the state is forgotten when the load is superseded.
//
// Called by the session's commands (edits record), by the history's restore (which queues, takes
// and applies the steps Undo, Redo and the history list ask for) and by the concerns that start a
// new context (loading, opening, Follow, Creative actions), which forget steps or drop queued ones.
// It calls nobody back. Main thread only.
class EditHistory {
public:
    static constexpr size_t limit = 200;
    static constexpr Seconds mergeWindow = 0.65;

    // `context` must outlive this record (the session owns both).
    explicit EditHistory(SessionContext& context);
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Records a change: false, with nothing changed, while a step is being applied or when the two
    // states are equal. A new entry drops every queued step and every redo step.
    bool record(const EditorHistoryState& before, const EditorHistoryState& after, HistoryScope scope,
                const std::string& label, const std::string& key);
    // Restores the editor to `state`; `label` is the step's name with "Undo " or "Redo " before it.
    using StateApplier =
        std::function<void(const EditorHistoryState& state, HistoryScope scope, const std::string& label)>;
    // Moves the newest undo (or redo) entry to the other stack once `apply` has restored its state
    // (at once, recording nothing meanwhile); false when there is none.
    bool applyStep(bool isUndo, const StateApplier& apply);
    // Runs `apply` as a restore: whatever it changes records nothing.
    void whileApplying(const std::function<void()>& apply);

    // ---- The steps asked for, waiting until the device has settled after the one before
    // Queues one Undo or Redo step; the first of a queue is due within its deadline.
    void queueStep(bool isUndo);
    // How many steps reach `position` in the history list (0: before the first entry), and in
    // which direction; none when it is where the history is or outside the list.
    struct StepsTo {
        int count = 0;
        bool isUndo = true;
    };
    std::optional<StepsTo> stepsTo(int position) const;
    // The queue is due by `deadline`; steps still waiting then are dropped, never applied late.
    void setQueueDeadline(Seconds deadline) { queueDeadline_ = deadline; }
    Seconds queueDeadline() const { return queueDeadline_; }
    // The first queued step, taken off the queue (it must not be empty).
    bool takeQueuedStep();

    // ---- Steps the device did not take
    // The device kept `held` where the newest edit left `shown`: that edit ends at `held`, and is
    // gone when `held` is where it began. False when the newest entry did not leave `shown`.
    bool keepWhatTheDeviceHolds(const PCMEffect& shown, const PCMEffect& held);
    // The Undo (`wasUndo`) or Redo just applied did not reach the device: its entry goes back to
    // the list it came from, and the steps queued after it are dropped.
    bool returnAppliedStep(bool wasUndo);
    // The newest entry, which went from `from` to `to`, did not reach the device: it is gone, and
    // the steps queued after it are dropped. False when the newest entry is another.
    bool forgetNewestStep(const PCMEffect& from, const PCMEffect& to);

    // Every undo and redo entry is gone; queued steps stay (each finds nothing to do).
    void forgetSteps();
    void forgetRedoSteps();
    void dropQueuedSteps();

    // The editor before a preset load, kept until the load's reply makes the load one step.
    void rememberBeforeLoad(PresetLoadHistory before) { beforeLoad_ = std::move(before); }
    void forgetLoad() { beforeLoad_.reset(); }
    // What was kept for the load of `generation`, handed over once; a later load's stays kept.
    std::optional<PresetLoadHistory> takeLoad(uint64_t generation);
    const std::optional<PresetLoadHistory>& beforeLoad() const { return beforeLoad_; }

    const std::vector<EffectHistoryEntry>& undoEntries() const { return undo_; }
    const std::vector<EffectHistoryEntry>& redoEntries() const { return redo_; }
    const std::vector<QueuedHistoryStep>& queuedSteps() const { return queued_; }
    // The entries as the undo history lists them.
    std::vector<EditHistoryStep> steps() const;
    bool isApplying() const { return applying_; }

private:
    // A parameter's edits are named after the parameter and its row where the cards know them.
    std::string entryName(const std::string& label, const std::string& key) const;

    SessionContext& context_;
    std::vector<EffectHistoryEntry> undo_;
    std::vector<EffectHistoryEntry> redo_;
    std::vector<QueuedHistoryStep> queued_;
    std::optional<PresetLoadHistory> beforeLoad_;
    Seconds queueDeadline_ = -1e300;
    bool applying_ = false;
};

} // namespace ostrel
