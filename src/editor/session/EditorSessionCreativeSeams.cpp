/*
 * Turns the difference between two effects into parameter messages, hands them all to the
 * transport and reports completion from a task queued on the main thread. No intermediate fade
 * steps are computed; the duration is only passed on to the completion. A pending record keyed by
 * a fresh token links the start to that task, so a transition that was cleared or replaced in
 * between does not complete.
 */
#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <algorithm>

// What Creative actions need of the fade engine, in the least form they rely on. The paced,
// settle-aware transitions replace these.

namespace ostrel {

std::optional<UUID> EditorSession::startKnownScalarTransition(
    const std::string& label, const PCMEffect& startingEffect, const PCMEffect& targetEffect,
    std::vector<PCMProductID> wireProducts, bool forceAllTypeValues, bool, double fadeDuration,
    std::function<void(const ScalarFadeTiming&, int)> completion, std::function<void(const std::string&)>,
    std::function<void()>)
{
    if (!transport->selectedDestinationID() || wireProducts.empty())
        return std::nullopt;
    // Every differing scalar value at once, for each product; the transition is done on the next turn.
    std::vector<PCM91SysEx::Message> messages;
    // Restarts for each product, so the completion hears the values of one product, not the
    // messages sent: five differing values for two products make ten messages and a count of 5.
    int count = 0;
    try {
        for (const PCMProductID product : wireProducts) {
            count = 0;
            const int device = std::clamp(deviceID(), 0, 255);
            for (size_t i = 0; i < targetEffect.type1Parameters.size(); ++i) {
                const auto& value = targetEffect.type1Parameters[i];
                // An index past the end of the starting effect's list has nothing to compare with
                // and is sent.
                if (!forceAllTypeValues && i < startingEffect.type1Parameters.size() &&
                    startingEffect.type1Parameters[i] == value)
                    continue;
                messages.push_back(
                    PCM91SysEx::parameterValue(device, product, PCMParameterType::patchable, int(i), value));
                ++count;
            }
            for (size_t i = 0; i < targetEffect.type2Parameters.size(); ++i) {
                const uint16_t value = targetEffect.type2Parameters[i];
                if (!forceAllTypeValues && i < startingEffect.type2Parameters.size() &&
                    startingEffect.type2Parameters[i] == value)
                    continue;
                messages.push_back(PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::nonPatchable,
                                                                     int(i), false, value));
                ++count;
            }
        }
    } catch (const std::exception& error) {
        // The messages are all built before the first is sent, so a failure here leaves the device
        // untouched and no transition pending.
        log(label + " failed: " + error.what());
        return std::nullopt;
    }
    const UUID id = makeToken();
    snapshots.pendingKnownScalarTransition = PendingKnownScalarTransition{id};
    for (auto& message : messages)
        transport->sendPacedScalar(std::move(message), false);
    asyncOnMain([id, count, fadeDuration, completion = std::move(completion)](
                    EditorSession& session) {
        auto& pending = session.snapshots.pendingKnownScalarTransition;
        // A later start overwrites the record; the older task then finds another id and leaves
        // without calling its completion.
        if (!pending || pending->id != id)
            return;
        // Cleared first, so that the Undo/Redo refresh and the completion no longer see this
        // transition as pending.
        pending.reset();
        session.updateUndoRedoState();
        if (completion)
            completion(ScalarFadeTiming{1, fadeDuration, 0}, count);
    });
    return id;
}

bool EditorSession::startRandomParameterFade(const PCMEffect&, const PCMEffect&, const std::string&, int, double)
{
    return false; // no fade engine: the caller applies the result in the editor
}

} // namespace ostrel
