/*
 * Tracks expert drags by token, paces their previews, and remembers what the device holds of each
 * previewed parameter. `previewValue` stores the newest value and passes it to the host through
 * `sendPreviewNow`, at once or by timer. `sendPreviewValue` puts a finished message on the wire
 * and records it for a possible refusal. The value it leaves behind waits for
 * `takeHeldAfterPreviews`, unless a new sound or `forgetLastWrites` clears it first.
 */
#include "editor/session/live/LiveEdits.h"

#include "editor/session/live/LiveHost.h"

#include <algorithm>
#include <utility>

namespace ostrel {

UUID LiveEdits::beginGesture(const PCMParameterKey& key)
{
    cancelPreview(key);
    auto& gestures = state_.expertParameterGestures;
    // The older drag's token becomes unknown, so a late `endGesture` with it returns none and
    // leaves the new drag's preview alone.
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
    // Copied, because the erase destroys the entry and the key is still needed after it.
    const ExpertParameterGestureContext context = known->second;
    state_.expertParameterGestures.erase(known);
    cancelPreview(context.key);
    return context;
}

void LiveEdits::soundChanged()
{
    ++state_.expertParameterEffectGeneration;
    // Timers already set are not cancelled, but they find no entry for their key and do nothing.
    state_.expertParameterPreviewsScheduled.clear();
    state_.expertParameterPreviewValues.clear();
    state_.expertParameterPreviewLastSentAt.clear();
    state_.expertParameterGestures.clear();
    // The device now holds what the new sound gave it, not what the previews left.
    heldAfterPreviews_.clear();
}

void LiveEdits::previewValue(const PCMParameterKey& key, const PCMParameterValue& value)
{
    auto& l = state_;
    l.expertParameterPreviewValues[key] = value;
    if (l.expertParameterPreviewsScheduled.count(key))
        return; // the scheduled send takes the latest value
    double delay = 0;
    // With an interval of 0.1 and a last preview at 2.00, a value at 2.03 waits 0.07. The first
    // preview of a drag finds no time here and goes at once.
    if (const auto last = l.expertParameterPreviewLastSentAt.find(key); last != l.expertParameterPreviewLastSentAt.end())
        delay = std::max(context_.timings().expertParameterPreviewInterval - (context_.now() - last->second), 0.0);
    if (delay <= 0) {
        sendPreviewNow(key);
        return;
    }
    // The number tells this timer from an earlier one for the key: `cancelPreview` drops the entry
    // but not the timer, and a new drag may schedule again before the old timer fires.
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
    // The interval counts only from a preview for which the host returned true, so one it turned
    // down does not hold back the next.
    if (host_.sendPreview(key, value))
        l.expertParameterPreviewLastSentAt[key] = now;
}

void LiveEdits::sendPreviewValue(std::vector<uint8_t> message, const PCMParameterKey& key,
                                 const PCMParameterValue& value,
                                 std::function<void(const std::optional<std::string>& error)> done)
{
    const auto slot = std::pair(key.type, key.offset);
    // The first preview takes its earlier value from the editor's sound, later ones from the
    // preview before: starting at 40, previews of 50 and 60 record 40 and then 50.
    std::optional<PCMParameterValue> before;
    if (const auto held = heldAfterPreviews_.find(slot); held != heldAfterPreviews_.end())
        before = held->second;
    // A preview is a value like any other: the device may refuse it, and then holds what it held.
    std::optional<SentValues::Number> number;
    // Only a message that decodes to a value, on a link that is not offline, is recorded.
    // Otherwise `number` stays empty and the completion skips that bookkeeping.
    if (const auto sent = SentValues::decode(message); sent && !link_.isOffline()) {
        if (!before && context_.effect())
            before = SentValues::valueIn(*context_.effect(), sent->key);
        sentValues_.forgetTaken(context_.now(), refusalWindow());
        number = sentValues_.sent(*sent, before.value_or(sent->value), context_.now());
    }
    // Set before the send, so that a completion running at once finds the slot and can put it
    // back.
    heldAfterPreviews_[slot] = value;
    host_.sendPreviewMessage(std::move(message), [this, number, slot, before, value,
                                                  done = std::move(done)](const std::optional<std::string>& error) {
        if (number) {
            if (error)
                sentValues_.unsent(*number);
            else
                sentValues_.completed(*number, context_.now());
        }
        // The output did not take it: the device never heard it.
        if (const auto held = heldAfterPreviews_.find(slot);
            error && held != heldAfterPreviews_.end() && held->second == value) {
            // Reached only while the slot still holds this value: if 50 fails after 60 went out,
            // 60 stays. With no earlier value known, the entry is dropped so that it does not
            // claim a value the device never got.
            if (before)
                held->second = *before;
            else
                heldAfterPreviews_.erase(held);
        }
        if (done)
            done(error);
    });
}

std::optional<PCMParameterValue> LiveEdits::takeHeldAfterPreviews(const PCMParameterKey& key)
{
    // Extracting empties the slot, so a second call gives none until another preview goes out.
    if (auto held = heldAfterPreviews_.extract(std::pair(key.type, key.offset)))
        return held.mapped();
    return std::nullopt;
}

void LiveEdits::cancelPreview(const PCMParameterKey& key)
{
    state_.expertParameterPreviewsScheduled.erase(key);
    state_.expertParameterPreviewValues.erase(key);
    // Forgetting the last send time lets the next drag's first preview go without waiting.
    state_.expertParameterPreviewLastSentAt.erase(key);
}

} // namespace ostrel
