#pragma once

#include "platform/ISO8601.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;

// The undo history as the sheet lists it: a start row, then one row per step, with the row where
// the editor stands marked. Recomputed from the session on each change. Also the titles of the
// Edit menu's Undo and Redo items.
struct PCM91UndoHistoryRows {
    struct Row {
        int position = 0;
        std::string title;
        std::string subtitle;
        bool isDone = true;
        bool isCurrent = false;
        bool isEnabled = true;
        std::string tooltip;
        friend bool operator==(const Row&, const Row&) = default;
    };

    std::vector<Row> rows;
    int currentPosition = 0;
    std::string footer;

    // `timeOfDay` formats a step's time in the user's time style.
    static PCM91UndoHistoryRows of(const EditorSessionView& session,
                                   const std::function<std::string(TimePoint)>& timeOfDay);

    static constexpr const char* title = "Undo History";
    static constexpr const char* hint = "Click a step to undo or redo up to it. Loading a preset starts a new history.";
    static constexpr const char* applying = "Applying\xe2\x80\xa6";

    friend bool operator==(const PCM91UndoHistoryRows&, const PCM91UndoHistoryRows&) = default;
};

// "Undo", "Undo Mix", or "Undo unavailable — <reason>" while the session refuses with a reason.
std::string undoMenuTitle(bool canUndo, const std::string& actionName, const std::optional<std::string>& reason);
// "Redo" or "Redo <name>".
std::string redoMenuTitle(const std::string& actionName);
// The Undo item's tooltip: the refusal's reason, else "Undo the last editor action".
std::string undoMenuHelp(const std::optional<std::string>& reason);

} // namespace ostrel
