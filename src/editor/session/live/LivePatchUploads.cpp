/*
 * Sends patches to the device, either as a single patch assignment or, where a tempo patch is
 * involved, as a dump of the whole sound into the edit buffer. Quick edits of one patch are
 * gathered behind a timer, and what goes out is the patch as it stands when the timer fires. After
 * a single patch has left, a delayed request asks the device for its version of it. Comparing two
 * sounds sends the differing patches at once, without that timer.
 */
#include "editor/session/live/LiveEdits.h"

#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/ReportingFailure.h"
#include "editor/session/live/LiveHost.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Sent as the destination of a disconnected patch, so a real destination must lie below it.
constexpr int noDestinationOffset = 127;
// Bank and program 127 address the Current Edit Buffer.
constexpr int editBuffer = 127;

} // namespace

// Each call stores a new token for the patch. Timers of earlier calls then hold an outdated token
// and do nothing, so a run of edits ends in one upload.
void LiveEdits::schedulePatchUpload(int index)
{
    if (!link_.liveEditingEnabled() || !link_.hasDestination())
        return;
    auto& l = state_;
    const UUID token = context_.makeToken();
    const Seconds now = context_.now();
    // Without a token nothing is pending and this edit starts the maximum wait; later edits keep
    // the first time, so that a long run of edits cannot put the upload off forever.
    if (!l.patchUploadTokens.count(index))
        l.patchUploadFirstPending[index] = now;
    const auto first = l.patchUploadFirstPending.find(index);
    const double waited = first == l.patchUploadFirstPending.end() ? 0.0 : now - first->second;
    // The quiet delay is cut short near the maximum. If the maximum were 1 s, the quiet delay 0.2
    // s and the first edit 0.9 s ago, the upload would come in 0.1 s.
    const double delay =
        std::min(context_.timings().patchUploadMaximumWait - waited, EditorSessionPacing::patchUploadQuietDelay);
    l.patchUploadTokens[index] = token;
    // Once the maximum wait has passed the delay is negative, and the upload is due at once.
    context_.after(std::max(delay, 0.0), [this, index, token] { uploadPatch(index, token); });
}

// The timer still fires but finds no token. The time of the first edit may stay behind, because
// the next schedule overwrites it.
void LiveEdits::forgetPatchUpload(int index)
{
    state_.patchUploadTokens.erase(index);
}

void LiveEdits::forgetPatchUploads()
{
    state_.patchUploadTokens.clear();
}

void LiveEdits::uploadPatch(int index, const UUID& token)
{
    auto& tokens = state_.patchUploadTokens;
    if (const auto stored = tokens.find(index); stored == tokens.end() || stored->second != token)
        return;
    const auto& current = context_.effect();
    if (!current || index < 0 || size_t(index) >= current->patches.size())
        return;
    // With the token gone, an edit made after this send starts a wait of its own.
    tokens.erase(index);
    const PCMPatch patch = current->patches[size_t(index)];
    if (patch.tempoMode) {
        reportingFailure(context_, fmt::format("Live tempo Patch {}", index + 1),
                         [&] { sendLivePatch(*current, index); });
        return;
    }
    int destination = noDestinationOffset;
    // A patch that is not connected, or has no points, goes out with destination 127.
    if (patch.isConnected && patch.pointCount != 0) {
        const auto entry = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex,
                                                          context_.parameterMetadata());
        // Only offsets 0 to 126 are accepted, since 127 would tell the device to disconnect the
        // patch.
        if (!entry || entry->key.offset < 0 || entry->key.offset >= noDestinationOffset) {
            context_.showError(
                fmt::format("Patch {}: the selected destination has no valid PCM Type-1 offset.", index + 1));
            context_.log(fmt::format("Patch {} destination could not be resolved", index + 1));
            return;
        }
        destination = entry->key.offset;
    }
    reportingFailure(context_, fmt::format("Live Patch {}", index + 1), [&] {
        auto message = PCM91SysEx::patchAssignment(context_.deviceID(), link_.wireProduct(), patch, destination);
        // The read request is scheduled only once the assignment has left.
        host_.send(std::move(message), fmt::format("Patch {} assignment", index + 1),
                   [this, index] { scheduleReadback(index); }, {});
    });
}

void LiveEdits::sendLivePatch(const PCMEffect& effect, int index)
{
    auto message =
        PCM91SysEx::singleEffectDump(effect, context_.deviceID(), link_.wireProduct(), editBuffer, editBuffer);
    host_.send(std::move(message), fmt::format("Live tempo Patch {}", index + 1),
               [this, index] { scheduleReadback(index); }, {});
}

void LiveEdits::sendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label)
{
    auto message = PCM91SysEx::patchAssignment(context_.deviceID(), link_.wireProduct(), patch, destinationOffset);
    // The id is copied, because the patch reference may be gone when the callback runs.
    host_.send(std::move(message), label, [this, id = int(patch.id)] { scheduleReadback(id); }, {});
}

void LiveEdits::trySendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label)
{
    reportingFailure(context_, label, [&] { sendPatchAssignment(patch, destinationOffset, label); });
}

// Unlike the sends of a single patch, this one asks for no patch back.
void LiveEdits::trySendPatchMatrix(const PCMEffect& effect, const std::string& label)
{
    reportingFailure(context_, label, [&] {
        auto message =
            PCM91SysEx::singleEffectDump(effect, context_.deviceID(), link_.wireProduct(), editBuffer, editBuffer);
        host_.send(std::move(message), label + " · whole Current Edit Buffer for the Patch Matrix", {}, {});
    });
}

void LiveEdits::scheduleReadback(int patchNumber)
{
    // Patch numbers run from 0 to 9; others are ignored.
    if (patchNumber < 0 || patchNumber > 9 || !link_.hasDestination())
        return;
    context_.after(EditorSessionPacing::patchReadbackDelay, [this, patchNumber] {
        try {
            // The answer arrives through ingress; a failed request is not worth telling.
            link_.send(PCM91SysEx::requestPatchAssignment(context_.deviceID(), link_.wireProduct(), patchNumber),
                       [](const MIDISendResult&) {});
        } catch (const std::exception&) {
            // A request that cannot be built leaves the patch as edited; nothing to tell the user.
        }
    });
}

// Brings the device from the patches of `from` to those of `to`. With forceAll a default effect
// takes the place of `from` in the comparison.
void LiveEdits::sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label, bool forceAll)
{
    if (!link_.hasDestination())
        return;
    const PCMEffect nothing;
    const PCMEffect& before = forceAll ? nothing : from;
    const auto& metadata = context_.parameterMetadata();
    // A tempo patch, or one whose destination no single write reaches, goes only with the whole buffer.
    if (!changedPatches(0, int(to.patches.size()), before, to, metadata).empty())
        return trySendPatchMatrix(to, label);
    // Equal patches are skipped, while a patch beyond the end of the earlier list counts as
    // changed.
    for (size_t i = 0; i < to.patches.size(); ++i) {
        const PCMPatch& patch = to.patches[i];
        if (i < before.patches.size() && before.patches[i] == patch)
            continue;
        const bool connected = patch.isConnected && patch.pointCount > 0;
        // The lookup result is used without a test. This relies on the check above having sent
        // sounds with an unreachable destination out as a whole buffer.
        const int destination =
            connected ? EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, metadata)
                            ->key.offset
                      : noDestinationOffset;
        reportingFailure(context_, label,
                         [&] { sendPatchAssignment(patch, destination, fmt::format("{} · Patch {}", label, i + 1)); });
    }
}

} // namespace ostrel
