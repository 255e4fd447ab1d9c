/*
 * Carries one parameter drag from its first touch to its final write. beginExpertParameterGesture
 * hands out an id, and previewExpertParameter passes validated values to live_, which can send
 * them through sendExpertParameterPreview. Previews reach the device but leave the stored effect
 * alone; commitExpertParameterDrag is the step that stores the value and records the edit.
 * endExpertParameterGesture closes a gesture without storing anything, and can write the stored
 * value to the device once more. Device writes push ignoreHardwareFeedbackUntil forward, so that
 * the device's answers are not taken for new moves.
 */
#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

PCMParameterKey keyOf(PCMParameterType type, int offset)
{
    return {rawValue(type), offset};
}

// The device's own feedback must not fight a drag: after a preview, and for longer after the
// final write, incoming values are not taken for front-panel moves.
constexpr double previewFeedbackGuard = 0.18;
constexpr double finalWriteFeedbackGuard = 0.35;

} // namespace

std::optional<UUID> EditorSession::beginExpertParameterGesture(PCMParameterType type, int offset)
{
    // No value is known yet, so a default one is tried: a parameter for which validateScalarWrite
    // yields nothing gets no gesture.
    if (!canEditParameters() || reading.activeReadToken || library.isLoadingLibraryPreset ||
        !validateScalarWrite(type, offset, PCMParameterValue{}))
        return std::nullopt;
    return live_.beginGesture(keyOf(type, offset));
}

void EditorSession::previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                           const UUID& gesture)
{
    // A stale id, or one that belongs to another parameter, is closed at once, so later previews
    // with it are turned away too.
    if (!live_.isCurrentGesture(gesture, keyOf(type, offset))) {
        live_.endGesture(gesture);
        return;
    }
    if (!canEditParameters() || reading.activeReadToken || library.isLoadingLibraryPreset)
        return;
    const auto validated = validateScalarWrite(type, offset, value);
    if (!validated || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    live_.previewValue(keyOf(type, offset), *validated);
}

bool EditorSession::sendExpertParameterPreview(const PCMParameterKey& key, const PCMParameterValue& value)
{
    // The checks are made again because the session may have changed since the preview was handed
    // to live_: a read may have begun, or the gesture may have ended.
    const auto type = PCMParameterType(key.type);
    const int offset = key.offset;
    if (!canEditParameters() || reading.activeReadToken || library.isLoadingLibraryPreset ||
        !live_.hasCurrentGesture(key))
        return false;
    const auto validated = validateScalarWrite(type, offset, value);
    if (!validated || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return false;
    const Seconds now = mainQueue().now();
    auto& feedback = reading.ignoreHardwareFeedbackUntil;
    // The guard is the longer of three preview intervals and 0.18 s: an interval of 0.05 gives
    // 0.15, so 0.18 holds, while 0.1 gives 0.3. The outer max keeps a later deadline that is
    // already set.
    feedback = std::max(feedback, now + std::max(3 * timings.expertParameterPreviewInterval, previewFeedbackGuard));
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::parameterValueMessage(deviceID(), wireProduct(), type, offset, validated->tempoMode,
                                                    validated->messageValue());
    } catch (const std::exception& error) {
        // The preview counts as dealt with once the error is shown; false is kept for previews
        // that the checks above turn away.
        setErrorText(std::string("Live parameter preview: ") + error.what());
        return true;
    }
    if (const auto& current = effect()) {
        metadata.parameterDisplayMemory.noteValueChange(current->algorithmID, key);
        live_.settleDependentDisplays({key});
        metadata.parameterDisplays.clear();
        scheduleOnce(0.075, metadata.parameterDisplayPublishScheduled,
                     [](EditorSession& session) { session.publishParameterDisplayRevision(); });
    }
    // A final write of this same value right after the drag is a repeat.
    live_.notePreviewSent(key, *validated);
    // The callback holds only a weak pointer, so a pending send does not keep the session alive.
    // The result is handled on the main queue, where session state may be touched.
    transport->send(std::move(message), [weak = weak_from_this(), key, value = *validated](const MIDISendResult& result) {
        auto self = weak.lock();
        if (!self)
            return;
        self->asyncOnMain([result, key, value](EditorSession& session) {
            if (result.failed()) {
                session.setErrorText("Live parameter preview: " + result.errorDescription());
                return;
            }
            // The drag may have ended while the message was under way. Its preview value must then
            // not replace the pending display value set by the final write.
            if (!session.live_.hasCurrentGesture(key))
                return;
            session.metadata.displayRefreshPendingValues[key] = value;
            session.scheduleParameterDisplayRefresh(key);
        });
    });
    return true;
}

void EditorSession::commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                              const UUID& gesture)
{
    // Read before endGesture, which closes the gesture. The gesture is closed in any case, even if
    // the commit is then refused.
    const bool current = live_.isCurrentGesture(gesture, keyOf(type, offset)) && !reading.activeReadToken &&
                         !library.isLoadingLibraryPreset;
    live_.endGesture(gesture);
    if (!current || !canEditParameters())
        return;
    const auto validated = validateScalarWrite(type, offset, value);
    const auto old = effect();
    if (!validated || !old || type == PCMParameterType::system || offset < 0)
        return;
    PCMEffect changed = *old;
    // Patchable values are stored whole, with their tempo mode. Non-patchable ones are joined into
    // one number, low byte first: low 52 and high 18 give 52 + 256 * 18 = 4660.
    if (type == PCMParameterType::patchable && size_t(offset) < changed.type1Parameters.size())
        changed.type1Parameters[size_t(offset)] = *validated;
    else if (type == PCMParameterType::nonPatchable && size_t(offset) < changed.type2Parameters.size())
        changed.type2Parameters[size_t(offset)] = uint16_t(validated->lowByte + 256 * validated->highByte);
    else
        return;
    if (changed != *old) {
        setEffect(changed);
        // Each drag is its own undo step.
        recordEdit(*old, changed, "Parameter",
                   fmt::format("expert-drag:{}:{}:{}", rawValue(type), offset, gesture.uuidString()),
                   HistoryScope::effectOnly);
        refreshDirtyState();
    }
    // This part runs even if the sound did not change. A drag that returns to its starting value
    // adds no undo step, but its previews have moved the device, which needs the final value.
    if (!isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    auto& feedback = reading.ignoreHardwareFeedbackUntil;
    feedback = std::max(feedback, mainQueue().now() + finalWriteFeedbackGuard);
    writeLiveParameter(type, offset, *validated);
    if (const auto now = parameterValue(type, offset)) {
        metadata.displayRefreshPendingValues[keyOf(type, offset)] = *now;
        scheduleParameterDisplayRefresh(keyOf(type, offset));
    }
}

void EditorSession::endExpertParameterGesture(const UUID& gesture, bool commit)
{
    const auto context = live_.endGesture(gesture);
    // A gesture begun on another sound must not write here, since the same key would then name a
    // parameter of the sound loaded since.
    if (!context || !commit || !live_.isOfCurrentSound(*context))
        return;
    const auto type = PCMParameterType(context->key.type);
    // The value comes from the session, not from the last preview, so the device is brought back
    // in line with what the editor holds.
    const auto value = parameterValue(type, context->key.offset);
    if (!value || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    auto& feedback = reading.ignoreHardwareFeedbackUntil;
    feedback = std::max(feedback, mainQueue().now() + finalWriteFeedbackGuard);
    writeLiveParameter(type, context->key.offset, *value);
    metadata.displayRefreshPendingValues[context->key] = *value;
    scheduleParameterDisplayRefresh(context->key);
}

} // namespace ostrel
