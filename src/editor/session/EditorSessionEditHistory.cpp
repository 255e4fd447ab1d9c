#include "editor/session/EditorSession.h"
#include "platform/TextPieces.h"

#include <charconv>
#include <limits>

// The record of undoable changes: one entry per edit or change of context, rapid edits of one
// control merged into one step, at most 200 steps, each with a name a user can read.

namespace ostrel {

namespace {

constexpr size_t historyLimit = 200;
constexpr double mergeWindow = 0.65;

std::vector<std::string> keyPieces(const std::string& key)
{
    const auto pieces = nonEmptyPieces(key, ':');
    return {pieces.begin(), pieces.end()};
}

template <class Number>
std::optional<Number> decimal(const std::string& text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string trimmedSpacesAndTabs(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

void EditorSession::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                               const std::string& coalescingKey, HistoryScope scope)
{
    EditorHistoryState afterState = currentHistoryState();
    afterState.effect = after;
    afterState.activeComparisonSnapshotSlot.reset();
    EditorHistoryState beforeState = afterState;
    beforeState.effect = before;
    beforeState.activeComparisonSnapshotSlot = activeComparisonSnapshotSlot();
    pushHistoryEntry(beforeState, afterState, scope, label, coalescingKey);
}

void EditorSession::pushHistoryEntry(const EditorHistoryState& before, const EditorHistoryState& after,
                                     HistoryScope scope, const std::string& label, const std::string& key)
{
    auto& s = snapshots;
    if (s.isApplyingHistory || before == after)
        return;
    s.queuedHistorySteps.clear();
    const Seconds now = mainQueue().now();
    const TimePoint date = environment().wallClock ? environment().wallClock() : TimePoint{};
    auto& undo = s.undoHistory;
    if (!undo.empty() && undo.back().coalescingKey == key && undo.back().scope == scope &&
        (now - undo.back().modifiedAt <= mergeWindow || key.rfind("gesture:", 0) == 0)) {
        undo.back().after = after;
        undo.back().modifiedAt = now;
        undo.back().modifiedDate = date;
    } else {
        undo.push_back({historyEntryName(label, key), before, after, scope, label, key, now, date});
        if (undo.size() > historyLimit)
            undo.erase(undo.begin(), undo.begin() + ptrdiff_t(undo.size() - historyLimit));
    }
    s.redoHistory.clear();
    updateUndoRedoState();
}

std::string EditorSession::historyEntryName(const std::string& label, const std::string& key) const
{
    const auto pieces = keyPieces(key);
    if (pieces.empty())
        return label;
    std::optional<uint8_t> type;
    std::optional<int> offset;
    if ((pieces[0] == "type1" || pieces[0] == "type2") && pieces.size() >= 2) {
        type = pieces[0] == "type1" ? uint8_t(1) : uint8_t(2);
        offset = decimal<int>(pieces[1]);
    } else if (pieces[0] == "expert-drag" && pieces.size() >= 3) {
        if (const auto kind = decimal<uint8_t>(pieces[1]); kind && *kind < 3)
            type = *kind;
        offset = decimal<int>(pieces[2]);
    }
    if (!type || !offset)
        return label;
    const auto& list = editorMetadata();
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key.type == *type && m.key.offset == *offset;
    });
    if (entry == list.end() || entry->parameterName.empty())
        return label;
    const std::string row = trimmedSpacesAndTabs(entry->rowName);
    return row.empty() ? entry->parameterName : entry->parameterName + " \u00B7 " + row;
}

std::vector<EditHistoryStep> EditorSession::editHistorySteps() const
{
    const auto& undo = snapshots.undoHistory;
    const auto& redo = snapshots.redoHistory;
    std::vector<EditHistoryStep> steps;
    steps.reserve(undo.size() + redo.size());
    for (size_t i = 0; i < undo.size(); ++i)
        steps.push_back({int(i) + 1, undo[i].name, undo[i].modifiedDate, true});
    for (size_t j = 0; j < redo.size(); ++j) {
        const auto& entry = redo[redo.size() - 1 - j];
        steps.push_back({int(undo.size() + j) + 1, entry.name, entry.modifiedDate, false});
    }
    return steps;
}

} // namespace ostrel
