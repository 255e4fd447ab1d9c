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
    if (!canEditParameters() || reading.activeReadToken || library.isLoadingLibraryPreset ||
        !validateScalarWrite(type, offset, PCMParameterValue{}))
        return std::nullopt;
    const PCMParameterKey key = keyOf(type, offset);
    cancelExpertParameterPreview(type, offset);
    std::erase_if(commands.expertParameterGestures, [&](const auto& entry) { return entry.second.key == key; });
    const UUID token = makeToken();
    commands.expertParameterGestures[token] = {key, commands.expertParameterEffectGeneration};
    return token;
}

bool EditorSession::isCurrentExpertGesture(const UUID& gesture, PCMParameterType type, int offset) const
{
    const auto it = commands.expertParameterGestures.find(gesture);
    return it != commands.expertParameterGestures.end() && it->second.key == keyOf(type, offset) &&
           it->second.effectGeneration == commands.expertParameterEffectGeneration;
}

bool EditorSession::hasCurrentExpertGesture(PCMParameterType type, int offset) const
{
    const PCMParameterKey key = keyOf(type, offset);
    return std::any_of(commands.expertParameterGestures.begin(), commands.expertParameterGestures.end(),
                       [&](const auto& entry) {
                           return entry.second.key == key &&
                                  entry.second.effectGeneration == commands.expertParameterEffectGeneration;
                       });
}

void EditorSession::cancelExpertParameterPreview(PCMParameterType type, int offset)
{
    auto& c = commands;
    const PCMParameterKey key = keyOf(type, offset);
    if (const auto work = c.expertParameterPreviewWorkItems.find(key); work != c.expertParameterPreviewWorkItems.end()) {
        work->second.cancel();
        c.expertParameterPreviewWorkItems.erase(work);
    }
    c.expertParameterPreviewValues.erase(key);
    c.expertParameterPreviewLastSentAt.erase(key);
}

void EditorSession::previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                           const UUID& gesture)
{
    auto& c = commands;
    if (!isCurrentExpertGesture(gesture, type, offset)) {
        if (const auto known = c.expertParameterGestures.find(gesture); known != c.expertParameterGestures.end()) {
            const PCMParameterKey stale = known->second.key;
            c.expertParameterGestures.erase(known);
            cancelExpertParameterPreview(PCMParameterType(stale.type), stale.offset);
        }
        return;
    }
    if (!canEditParameters() || reading.activeReadToken || library.isLoadingLibraryPreset)
        return;
    const auto validated = validateScalarWrite(type, offset, value);
    if (!validated || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    const PCMParameterKey key = keyOf(type, offset);
    c.expertParameterPreviewValues[key] = *validated;
    if (c.expertParameterPreviewWorkItems.count(key))
        return; // the scheduled send takes the latest value
    double delay = 0;
    if (const auto last = c.expertParameterPreviewLastSentAt.find(key); last != c.expertParameterPreviewLastSentAt.end())
        delay = std::max(timings.expertParameterPreviewInterval - (mainQueue().now() - last->second), 0.0);
    if (delay <= 0) {
        sendExpertParameterPreview(type, offset);
        return;
    }
    c.expertParameterPreviewWorkItems[key] = mainQueue().asyncAfter(delay, [weak = weak_from_this(), type, offset] {
        if (auto self = weak.lock())
            self->sendExpertParameterPreview(type, offset);
    });
}

void EditorSession::sendExpertParameterPreview(PCMParameterType type, int offset)
{
    auto& c = commands;
    const PCMParameterKey key = keyOf(type, offset);
    c.expertParameterPreviewWorkItems.erase(key);
    const auto pending = c.expertParameterPreviewValues.find(key);
    if (pending == c.expertParameterPreviewValues.end())
        return;
    const PCMParameterValue value = pending->second;
    c.expertParameterPreviewValues.erase(pending);
    if (!canEditParameters() || reading.activeReadToken || library.isLoadingLibraryPreset ||
        !hasCurrentExpertGesture(type, offset))
        return;
    const auto validated = validateScalarWrite(type, offset, value);
    if (!validated || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    const Seconds now = mainQueue().now();
    c.expertParameterPreviewLastSentAt[key] = now;
    auto& feedback = reading.ignoreHardwareFeedbackUntil;
    feedback = std::max(feedback, now + std::max(3 * timings.expertParameterPreviewInterval, previewFeedbackGuard));
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::parameterValueMessage(deviceID(), wireProduct(), type, offset, validated->tempoMode,
                                                    validated->messageValue());
    } catch (const std::exception& error) {
        setErrorText(std::string("Live parameter preview: ") + error.what());
        return;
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
    transport->send(std::move(message), [weak = weak_from_this(), type, offset, key,
                                         value = *validated](const MIDISendResult& result) {
        auto self = weak.lock();
        if (!self)
            return;
        self->asyncOnMain([result, type, offset, key, value](EditorSession& session) {
            if (result.failed()) {
                session.setErrorText("Live parameter preview: " + result.errorDescription());
                return;
            }
            if (!session.hasCurrentExpertGesture(type, offset))
                return;
            session.metadata.displayRefreshPendingValues[key] = value;
            session.scheduleParameterDisplayRefresh(key);
        });
    });
}

void EditorSession::commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                              const UUID& gesture)
{
    auto& c = commands;
    if (!isCurrentExpertGesture(gesture, type, offset) || reading.activeReadToken || library.isLoadingLibraryPreset) {
        if (const auto known = c.expertParameterGestures.find(gesture); known != c.expertParameterGestures.end()) {
            const PCMParameterKey stale = known->second.key;
            c.expertParameterGestures.erase(known);
            cancelExpertParameterPreview(PCMParameterType(stale.type), stale.offset);
        }
        return;
    }
    c.expertParameterGestures.erase(gesture);
    cancelExpertParameterPreview(type, offset);
    if (!canEditParameters())
        return;
    const auto validated = validateScalarWrite(type, offset, value);
    const auto old = effect();
    if (!validated || !old || type == PCMParameterType::system || offset < 0)
        return;
    PCMEffect changed = *old;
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
    auto& c = commands;
    const auto known = c.expertParameterGestures.find(gesture);
    if (known == c.expertParameterGestures.end())
        return;
    const ExpertParameterGestureContext context = known->second;
    c.expertParameterGestures.erase(known);
    const auto type = PCMParameterType(context.key.type);
    cancelExpertParameterPreview(type, context.key.offset);
    if (!commit || context.effectGeneration != c.expertParameterEffectGeneration)
        return;
    const auto value = parameterValue(type, context.key.offset);
    if (!value || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    auto& feedback = reading.ignoreHardwareFeedbackUntil;
    feedback = std::max(feedback, mainQueue().now() + finalWriteFeedbackGuard);
    writeLiveParameter(type, context.key.offset, *value);
    metadata.displayRefreshPendingValues[context.key] = *value;
    scheduleParameterDisplayRefresh(context.key);
}

} // namespace ostrel
