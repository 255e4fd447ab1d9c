#pragma once

#include "editor/session/core/SessionPhases.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <string>

namespace ostrel {

// One Undo or Redo step: the states on either side, how much of the editor it concerns, the
// edit's kind, its display name, the key that merges rapid edits and when it last changed.
struct EffectHistoryEntry {
    std::string name;
    EditorHistoryState before;
    EditorHistoryState after;
    HistoryScope scope = HistoryScope::effectOnly;
    std::string label;
    std::string coalescingKey;
    Seconds modifiedAt = 0;   // on the session's clock: what merging compares
    TimePoint modifiedDate{}; // the same moment as the history list shows it
    friend bool operator==(const EffectHistoryEntry&, const EffectHistoryEntry&) = default;
};

// An Undo or Redo step waiting for the device to take the previous one.
struct QueuedHistoryStep {
    bool isUndo = true;
    friend bool operator==(const QueuedHistoryStep&, const QueuedHistoryStep&) = default;
};

// The editor state before a preset load, kept until the load's reply makes it one undo step.
struct PresetLoadHistory {
    uint64_t generation = 0;
    EditorHistoryState state;
    std::string label;
    friend bool operator==(const PresetLoadHistory&, const PresetLoadHistory&) = default;
};

} // namespace ostrel
