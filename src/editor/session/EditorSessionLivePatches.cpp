/*
 * Changes the patches of the current sound from two sides. editPatch applies an edit from the
 * editor to a copy, checks its pivots, records it and schedules the upload.
 * applyPatchDestinationConfirmation takes over an assignment reported by the PCM, without
 * recording an edit or scheduling an upload, so the report is not sent back from here.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

constexpr int noDestinationOffset = 127;

} // namespace

void EditorSession::editPatch(int index, std::optional<UUID> gestureID, const std::function<void(PCMPatch&)>& mutation)
{
    if (!canEditParameters())
        return;
    const auto old = effect();
    if (!old || index < 0 || size_t(index) >= old->patches.size())
        return;
    PCMEffect changed = *old;
    // The mutation works on a copy, so an edit that is refused below leaves the sound untouched.
    mutation(changed.patches[size_t(index)]);
    if (changed == *old)
        return;
    if (const auto reason = validatePivotSources(changed.patches[size_t(index)])) {
        setReadStatus(fmt::format("Patch {}: {}; the edit was not applied.", index + 1, *reason));
        log(fmt::format("Patch {} edit rejected: {}", index + 1, *reason));
        return;
    }
    setEffect(changed);
    // All edits of one gesture share a key; without a gesture, the edits of one patch do.
    const std::string key = gestureID ? "gesture:" + gestureID->uuidString() : fmt::format("patch:{}", index);
    recordEdit(*old, changed, fmt::format("Patch {}", index + 1), key, HistoryScope::effectOnly);
    refreshDirtyState();
    live_.schedulePatchUpload(index);
}

// Returns the reason for a refusal, or nothing if the patch is fine. Disconnected patches and
// those with fewer than two points have no order to keep.
std::optional<std::string> EditorSession::validatePivotSources(const PCMPatch& patch)
{
    if (!patch.isConnected || patch.pointCount < 2)
        return std::nullopt;
    const size_t count = std::min<size_t>(patch.pointCount, patch.points.size());
    bool rising = true;
    std::string positions;
    for (size_t i = 0; i < count; ++i) {
        // Equal positions fail as well: 10, 40, 40 is refused. The loop still runs to the end, so
        // the message lists every position: "10 · 40 · 40".
        if (i > 0 && patch.points[i].position <= patch.points[i - 1].position)
            rising = false;
        positions += (i ? " · " : "") + std::to_string(patch.points[i].position);
    }
    if (rising)
        return std::nullopt;
    return fmt::format("pivot Sources must rise from Pivot 1 to Pivot {} (would be {})", count, positions);
}

void EditorSession::applyPatchDestinationConfirmation(const PCMPatchAssignment& assignment)
{
    const auto& current = effect();
    if (!current || assignment.patchID >= current->patches.size())
        return;
    PCMEffect changed = *current;
    PCMPatch& patch = changed.patches[assignment.patchID];
    // Either sign is enough for a disconnected patch: the offset 127 or a point count of zero. The
    // old destination fields then stay in the patch, while source and points are replaced.
    const bool connected = assignment.destinationOffset != noDestinationOffset && assignment.pointCount != 0;
    std::vector<PCMStoredPatchPoint> points;
    for (const auto& point : assignment.points)
        points.push_back({point.position, point.value});
    bool tempoMode = false;
    if (connected) {
        const auto& list = editorMetadata();
        const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
            return m.key.type == rawValue(PCMParameterType::patchable) && m.key.offset == assignment.destinationOffset;
        });
        if (entry != list.end()) {
            patch.destinationListID = entry->destinationListID;
            patch.destinationListIndex = entry->destinationListIndex;
            // The confirmation sets no tempo mode of its own here; it follows the destination's
            // stored value, and an offset past the parameters gives false.
            tempoMode = assignment.destinationOffset < changed.type1Parameters.size() &&
                        changed.type1Parameters[assignment.destinationOffset].tempoMode;
        } else {
            // Without metadata for the offset, the raw offset is kept as the list index, so the
            // destination is not lost.
            patch.destinationListID = 127;
            patch.destinationListIndex = assignment.destinationOffset;
        }
    }
    patch.isConnected = connected;
    patch.tempoMode = tempoMode;
    patch.sourceIndex = assignment.sourceIndex;
    patch.pointCount = connected ? assignment.pointCount : 0;
    patch.points = std::move(points);
    setEffect(changed);
    refreshDirtyState();
    setReadStatus(connected ? fmt::format("PCM confirmed Patch {} destination.", assignment.patchID + 1)
                            : fmt::format("PCM confirmed Patch {} is disconnected.", assignment.patchID + 1));
}

} // namespace ostrel
