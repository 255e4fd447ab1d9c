/*
 * Builds the undo sheet's rows from the session's current steps and position, and words the menu
 * items. Row 0 stands for the state before the first step, and each step's id serves as its
 * position.
 */
#include "editor/presentation/PCM91UndoHistoryRows.h"

#include "editor/session/EditorSessionView.h"

namespace ostrel {

PCM91UndoHistoryRows PCM91UndoHistoryRows::of(const EditorSessionView& session,
                                               const std::function<std::string(TimePoint)>& timeOfDay)
{
    const auto steps = session.editHistorySteps();
    PCM91UndoHistoryRows r;
    // Must be set before the first add, which reads it through its reference to r.
    r.currentPosition = session.historyPosition();
    r.footer = session.hasQueuedHistorySteps() ? applying : hint;
    const auto add = [&](int position, std::string title, std::string subtitle, bool done) {
        Row row{position, std::move(title), std::move(subtitle), done};
        row.isCurrent = position == r.currentPosition;
        if (row.isCurrent) {
            row.tooltip = "The editor is here";
        } else {
            row.tooltip = done ? "Undo up to here" : "Redo up to here";
            // With the editor at 3, row 1 depends on canUndo and row 5 on canRedo. The current row
            // skips this and stays enabled.
            row.isEnabled = position < r.currentPosition ? session.canUndo() : session.canRedo();
        }
        r.rows.push_back(std::move(row));
    };
    add(0, "Start", steps.empty() ? "Nothing to undo yet" : "Before the first step", true);
    // A default TimePoint counts as no time and leaves the subtitle empty.
    for (const auto& step : steps)
        add(step.id, step.label, step.time == TimePoint{} ? std::string() : timeOfDay(step.time), step.isDone);
    return r;
}

std::string undoMenuTitle(bool canUndo, const std::string& actionName, const std::optional<std::string>& reason)
{
    // An empty reason falls through to the ordinary title, and a reason is ignored while undo is
    // possible.
    if (!canUndo && reason && !reason->empty())
        return "Undo unavailable \xe2\x80\x94 " + *reason;
    return actionName.empty() ? std::string("Undo") : "Undo " + actionName;
}

std::string redoMenuTitle(const std::string& actionName)
{
    return actionName.empty() ? std::string("Redo") : "Redo " + actionName;
}

std::string undoMenuHelp(const std::optional<std::string>& reason)
{
    return reason ? *reason : std::string("Undo the last editor action");
}

} // namespace ostrel
