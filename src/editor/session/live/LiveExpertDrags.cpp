#include "editor/session/live/LiveEdits.h"

#include "editor/session/live/LiveHost.h"

#include <algorithm>

namespace ostrel {

UUID LiveEdits::beginGesture(const PCMParameterKey& key)
{
    cancelPreview(key);
    auto& gestures = state_.expertParameterGestures;
    std::erase_if(gestures, [&](const auto& entry) { return entry.second.key == key; });
    const UUID token = context_.makeToken();
    gestures[token] = {key, state_.expertParameterEffectGeneration};
    return token;
}

bool LiveEdits::isCurrentGesture(const UUID& gesture, const PCMParameterKey& key) const
{
    const auto it = state_.expertParameterGestures.find(gesture);
    return it != state_.expertParameterGestures.end() && it->second.key == key && isOfCurrentSound(it->second);
}

bool LiveEdits::hasCurrentGesture(const PCMParameterKey& key) const
{
    return std::any_of(state_.expertParameterGestures.begin(), state_.expertParameterGestures.end(),
                       [&](const auto& entry) { return entry.second.key == key && isOfCurrentSound(entry.second); });
}

bool LiveEdits::isOfCurrentSound(const ExpertParameterGestureContext& gesture) const
{
    return gesture.effectGeneration == state_.expertParameterEffectGeneration;
}

std::optional<ExpertParameterGestureContext> LiveEdits::endGesture(const UUID& gesture)
{
    const auto known = state_.expertParameterGestures.find(gesture);
    if (known == state_.expertParameterGestures.end())
        return std::nullopt;
    const ExpertParameterGestureContext context = known->second;
    state_.expertParameterGestures.erase(known);
    cancelPreview(context.key);
    return context;
}

void LiveEdits::soundChanged()
{
    ++state_.expertParameterEffectGeneration;
    state_.expertParameterPreviewsScheduled.clear();
    state_.expertParameterPreviewValues.clear();
    state_.expertParameterPreviewLastSentAt.clear();
    state_.expertParameterGestures.clear();
}

void LiveEdits::previewValue(const PCMParameterKey& key, const PCMParameterValue& value)
{
    auto& l = state_;
    l.expertParameterPreviewValues[key] = value;
    if (l.expertParameterPreviewsScheduled.count(key))
        return; // the scheduled send takes the latest value
    double delay = 0;
    if (const auto last = l.expertParameterPreviewLastSentAt.find(key); last != l.expertParameterPreviewLastSentAt.end())
        delay = std::max(context_.timings().expertParameterPreviewInterval - (context_.now() - last->second), 0.0);
    if (delay <= 0) {
        sendPreviewNow(key);
        return;
    }
    const uint64_t token = ++l.expertParameterPreviewsArmed;
    l.expertParameterPreviewsScheduled[key] = token;
    context_.after(delay, [this, key, token] {
        const auto armed = state_.expertParameterPreviewsScheduled.find(key);
        if (armed != state_.expertParameterPreviewsScheduled.end() && armed->second == token)
            sendPreviewNow(key);
    });
}

void LiveEdits::sendPreviewNow(const PCMParameterKey& key)
{
    auto& l = state_;
    l.expertParameterPreviewsScheduled.erase(key);
    const auto pending = l.expertParameterPreviewValues.find(key);
    if (pending == l.expertParameterPreviewValues.end())
        return;
    const PCMParameterValue value = pending->second;
    l.expertParameterPreviewValues.erase(pending);
    const Seconds now = context_.now();
    if (host_.sendPreview(key, value))
        l.expertParameterPreviewLastSentAt[key] = now;
}

void LiveEdits::cancelPreview(const PCMParameterKey& key)
{
    state_.expertParameterPreviewsScheduled.erase(key);
    state_.expertParameterPreviewValues.erase(key);
    state_.expertParameterPreviewLastSentAt.erase(key);
}

} // namespace ostrel
