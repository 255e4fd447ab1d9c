#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Dragging a breakpoint edits a patch many times a second; the device gets the patch this long
// after the last edit of a burst.
constexpr double patchUploadQuietDelay = 0.16;
// The device has stored the patch by then; its answer confirms what it took.
constexpr double patchReadbackDelay = 0.22;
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
    mutation(changed.patches[size_t(index)]);
    if (changed == *old)
        return;
    if (const auto reason = validatePivotSources(changed.patches[size_t(index)])) {
        setReadStatus(fmt::format("Patch {}: {}; the edit was not applied.", index + 1, *reason));
        log(fmt::format("Patch {} edit rejected: {}", index + 1, *reason));
        return;
    }
    setEffect(changed);
    const std::string key = gestureID ? "gesture:" + gestureID->uuidString() : fmt::format("patch:{}", index);
    recordEdit(*old, changed, fmt::format("Patch {}", index + 1), key, HistoryScope::effectOnly);
    refreshDirtyState();
    schedulePatchUpload(index);
}

std::optional<std::string> EditorSession::validatePivotSources(const PCMPatch& patch)
{
    if (!patch.isConnected || patch.pointCount < 2)
        return std::nullopt;
    const size_t count = std::min<size_t>(patch.pointCount, patch.points.size());
    bool rising = true;
    std::string positions;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && patch.points[i].position <= patch.points[i - 1].position)
            rising = false;
        positions += (i ? " · " : "") + std::to_string(patch.points[i].position);
    }
    if (rising)
        return std::nullopt;
    return fmt::format("pivot Sources must rise from Pivot 1 to Pivot {} (would be {})", count, positions);
}

void EditorSession::schedulePatchUpload(int index)
{
    if (!isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    auto& l = live;
    const UUID token = makeToken();
    const Seconds now = mainQueue().now();
    if (!l.patchUploadTokens.count(index))
        l.patchUploadFirstPending[index] = now;
    const auto first = l.patchUploadFirstPending.find(index);
    const double waited = first == l.patchUploadFirstPending.end() ? 0.0 : now - first->second;
    const double delay = std::min(timings.patchUploadMaximumWait - waited, patchUploadQuietDelay);
    l.patchUploadTokens[index] = token;
    mainQueue().asyncAfter(std::max(delay, 0.0), [weak = weak_from_this(), index, token] {
        if (auto self = weak.lock())
            self->uploadPatch(index, token);
    });
}

void EditorSession::uploadPatch(int index, const UUID& token)
{
    auto& tokens = live.patchUploadTokens;
    if (const auto stored = tokens.find(index); stored == tokens.end() || stored->second != token)
        return;
    const auto& current = effect();
    if (!current || index < 0 || size_t(index) >= current->patches.size())
        return;
    tokens.erase(index);
    const PCMPatch patch = current->patches[size_t(index)];
    if (patch.tempoMode) {
        trySendLiveTempoPatchBuffer(*current, index, fmt::format("Live tempo Patch {}", index + 1));
        return;
    }
    int destination = noDestinationOffset;
    if (patch.isConnected && patch.pointCount != 0) {
        const auto entry =
            EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
        if (!entry || entry->key.offset < 0 || entry->key.offset >= noDestinationOffset) {
            setErrorText(fmt::format("Patch {}: the selected destination has no valid PCM Type-1 offset.", index + 1));
            log(fmt::format("Patch {} destination could not be resolved", index + 1));
            return;
        }
        destination = entry->key.offset;
    }
    trySendLivePatchAssignment(patch, destination, index, fmt::format("Live Patch {}", index + 1));
}

void EditorSession::sendLiveTempoPatchBuffer(const PCMEffect& effect, int patchIndex)
{
    auto message = PCM91SysEx::singleEffectDump(effect, deviceID(), wireProduct(), 127, 127);
    sendSysEx(std::move(message), fmt::format("Live tempo Patch {}", patchIndex + 1),
              [weak = weak_from_this(), patchIndex] {
                  if (auto self = weak.lock())
                      self->schedulePatchReadback(patchIndex);
              });
}

void EditorSession::sendLivePatchAssignment(const PCMPatch& patch, int destinationOffset, int patchIndex)
{
    auto message = PCM91SysEx::patchAssignment(deviceID(), wireProduct(), patch, destinationOffset);
    sendSysEx(std::move(message), fmt::format("Patch {} assignment", patchIndex + 1),
              [weak = weak_from_this(), patchIndex] {
                  if (auto self = weak.lock())
                      self->schedulePatchReadback(patchIndex);
              });
}

void EditorSession::trySendLiveTempoPatchBuffer(const PCMEffect& effect, int patchIndex, const std::string& label)
{
    performReportingFailure(label, [&] { sendLiveTempoPatchBuffer(effect, patchIndex); });
}

void EditorSession::trySendLivePatchAssignment(const PCMPatch& patch, int destinationOffset, int patchIndex,
                                               const std::string& label)
{
    performReportingFailure(label, [&] { sendLivePatchAssignment(patch, destinationOffset, patchIndex); });
}

void EditorSession::sendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label)
{
    auto message = PCM91SysEx::patchAssignment(deviceID(), wireProduct(), patch, destinationOffset);
    sendSysEx(std::move(message), label, [weak = weak_from_this(), id = patch.id] {
        if (auto self = weak.lock())
            self->schedulePatchReadback(id);
    });
}

void EditorSession::sendPatchMatrixBuffer(const PCMEffect& effect, const std::string& label)
{
    auto message = PCM91SysEx::singleEffectDump(effect, deviceID(), wireProduct(), 127, 127);
    sendSysEx(std::move(message), label + " · whole Current Edit Buffer for the Patch Matrix");
}

void EditorSession::trySendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label)
{
    performReportingFailure(label, [&] { sendPatchAssignment(patch, destinationOffset, label); });
}

void EditorSession::trySendPatchMatrixBuffer(const PCMEffect& effect, const std::string& label)
{
    performReportingFailure(label, [&] { sendPatchMatrixBuffer(effect, label); });
}

void EditorSession::schedulePatchReadback(int patchNumber)
{
    if (patchNumber < 0 || patchNumber > 9 || !transport->selectedDestinationID())
        return;
    mainQueue().asyncAfter(patchReadbackDelay, [weak = weak_from_this(), patchNumber] {
        if (auto self = weak.lock())
            self->requestPatchAssignmentReadback(patchNumber);
    });
}

void EditorSession::requestPatchAssignmentReadback(int patchNumber)
{
    try {
        transport->send(PCM91SysEx::requestPatchAssignment(deviceID(), wireProduct(), patchNumber),
                        [](const MIDISendResult&) {});
    } catch (const std::exception&) {
        // A request that cannot be built leaves the patch as edited; nothing to tell the user.
    }
}

void EditorSession::applyPatchDestinationConfirmation(const PCMPatchAssignment& assignment)
{
    const auto& current = effect();
    if (!current || assignment.patchID >= current->patches.size())
        return;
    PCMEffect changed = *current;
    PCMPatch& patch = changed.patches[assignment.patchID];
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
            tempoMode = assignment.destinationOffset < changed.type1Parameters.size() &&
                        changed.type1Parameters[assignment.destinationOffset].tempoMode;
        } else {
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
