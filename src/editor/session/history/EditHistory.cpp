/*
 * Keeps undo and redo as two vectors used as stacks, newest entry at the back. An entry holds the
 * state before and after its change, so a step in either direction hands one of the two to a
 * callback and moves the entry across. The queue of requested steps holds directions only: which
 * entry a step means is decided when it is applied. Callers queue, take and apply steps, then
 * correct the stacks through the later methods when the device did not follow.
 */
#include "editor/session/history/EditHistory.h"

#include "platform/TextPieces.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// The whole text must be a number that fits: "12" gives 12, while "12x", an empty text and, for
// uint8_t, "300" give none.
template <class Number> std::optional<Number> decimal(std::string_view text)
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

EditHistory::EditHistory(SessionContext& context) : context_(context) {}

bool EditHistory::record(const EditorHistoryState& before, const EditorHistoryState& after, HistoryScope scope,
                         const std::string& label, const std::string& key)
{
    // Without the applying_ check, a change made by a restore would become a new entry and wipe
    // the redo steps.
    if (applying_ || before == after)
        return false;
    queued_.clear();
    const Seconds now = context_.now();
    const TimePoint date = context_.date();
    // Each merge renews modifiedAt, so the window counts from the last move: edits at 0, 0.5 and
    // 1.0 s under one key and scope are one entry, and one at 1.8 s starts another. A "gesture:"
    // key merges however long the pause.
    if (!undo_.empty() && undo_.back().coalescingKey == key && undo_.back().scope == scope &&
        (now - undo_.back().modifiedAt <= mergeWindow || key.rfind("gesture:", 0) == 0)) {
        // `before` and the name stay as first recorded, so one Undo returns to where the run of
        // edits began.
        undo_.back().after = after;
        undo_.back().modifiedAt = now;
        undo_.back().modifiedDate = date;
    } else {
        undo_.push_back({entryName(label, key), before, after, scope, label, key, now, date});
        if (undo_.size() > limit)
            undo_.erase(undo_.begin(), undo_.begin() + ptrdiff_t(undo_.size() - limit));
    }
    redo_.clear();
    return true;
}

bool EditHistory::applyStep(bool isUndo, const StateApplier& apply)
{
    auto& from = isUndo ? undo_ : redo_;
    if (from.empty())
        return false;
    // A copy, because pop_back destroys the element while `apply` still needs its states.
    const EffectHistoryEntry entry = from.back();
    from.pop_back();
    whileApplying(
        [&] { apply(isUndo ? entry.before : entry.after, entry.scope, (isUndo ? "Undo " : "Redo ") + entry.name); });
    (isUndo ? redo_ : undo_).push_back(entry);
    return true;
}

void EditHistory::whileApplying(const std::function<void()>& apply)
{
    // Puts back the earlier value, not false, so a nested call leaves the outer restore still
    // marked; the destructor does it even when `apply` throws.
    struct Applying {
        bool& flag;
        bool was;
        ~Applying() { flag = was; }
    } applying{applying_, std::exchange(applying_, true)};
    apply();
}

void EditHistory::queueStep(bool isUndo)
{
    // Steps that join a waiting queue do not extend its deadline.
    if (queued_.empty())
        queueDeadline_ = context_.now() + EditorSessionPacing::historyQueueDeadline;
    queued_.push_back({isUndo});
}

std::optional<EditHistory::StepsTo> EditHistory::stepsTo(int position) const
{
    const int undoCount = int(undo_.size());
    const int redoCount = int(redo_.size());
    // A position is the number of entries in effect. With 3 undo and 2 redo entries, position 1
    // means two Undos, 5 means two Redos, and 3 is where the history already stands.
    if (position < 0 || position > undoCount + redoCount || position == undoCount)
        return std::nullopt;
    return StepsTo{std::abs(position - undoCount), position < undoCount};
}

bool EditHistory::takeQueuedStep()
{
    const QueuedHistoryStep step = queued_.front();
    queued_.erase(queued_.begin());
    return step.isUndo;
}

std::optional<PresetLoadHistory> EditHistory::takeLoad(uint64_t generation)
{
    if (!beforeLoad_ || beforeLoad_->generation != generation)
        return std::nullopt;
    return std::exchange(beforeLoad_, std::nullopt);
}

bool EditHistory::keepWhatTheDeviceHolds(const PCMEffect& shown, const PCMEffect& held)
{
    if (undo_.empty() || undo_.back().after.effect != shown)
        return false;
    // An edit from 10 to 20 where the device holds 15 becomes 10 to 15; if it holds 10, the entry
    // would undo nothing and goes.
    if (undo_.back().before.effect == held)
        undo_.pop_back();
    else
        undo_.back().after.effect = held;
    return true;
}

bool EditHistory::returnAppliedStep(bool wasUndo)
{
    // applyStep has already moved the entry across, so an applied Undo is now the newest redo
    // entry.
    auto& from = wasUndo ? redo_ : undo_;
    if (from.empty())
        return false;
    (wasUndo ? undo_ : redo_).push_back(from.back());
    from.pop_back();
    queued_.clear();
    return true;
}

bool EditHistory::forgetNewestStep(const PCMEffect& from, const PCMEffect& to)
{
    // Both ends must match: an entry that has since merged another edit ends elsewhere and stays.
    if (undo_.empty() || undo_.back().before.effect != from || undo_.back().after.effect != to)
        return false;
    undo_.pop_back();
    queued_.clear();
    return true;
}

void EditHistory::forgetSteps()
{
    undo_.clear();
    redo_.clear();
}

void EditHistory::forgetRedoSteps()
{
    redo_.clear();
}

void EditHistory::dropQueuedSteps()
{
    queued_.clear();
}

std::vector<EditHistoryStep> EditHistory::steps() const
{
    std::vector<EditHistoryStep> steps;
    steps.reserve(undo_.size() + redo_.size());
    for (size_t i = 0; i < undo_.size(); ++i)
        steps.push_back({int(i) + 1, undo_[i].name, undo_[i].modifiedDate, true});
    for (size_t j = 0; j < redo_.size(); ++j) {
        // The next step to redo is at the back, so redo_ is read backwards. With two entries on
        // each stack, redo_[1] gets position 3 and redo_[0] position 4, the numbering stepsTo
        // expects.
        const auto& entry = redo_[redo_.size() - 1 - j];
        steps.push_back({int(undo_.size() + j) + 1, entry.name, entry.modifiedDate, false});
    }
    return steps;
}

// Reads type and offset from the key: "type1:12" is type 1, offset 12, and "expert-drag:2:40" is
// type 2, offset 40. A key of another form, or one without matching metadata, keeps the label.
std::string EditHistory::entryName(const std::string& label, const std::string& key) const
{
    const auto pieces = nonEmptyPieces(key, ':');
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
    const auto& list = context_.parameterMetadata();
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key.type == *type && m.key.offset == *offset;
    });
    if (entry == list.end() || entry->parameterName.empty())
        return label;
    const std::string row = trimmedSpacesAndTabs(entry->rowName);
    return row.empty() ? entry->parameterName : entry->parameterName + " \u00B7 " + row;
}

} // namespace ostrel
