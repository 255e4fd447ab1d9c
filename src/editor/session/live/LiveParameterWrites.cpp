/*
 * Takes one parameter value from an edit to the device. The value is checked and clamped against
 * the parameter metadata, held back while the device settles after a program change, dropped if
 * the same value went a moment ago, and otherwise sent together with the value the device held
 * before. Writes held back wait in a queue with one entry per parameter, which a timer empties one
 * message at a time. Selecting a program starts a new settle time and raises a generation number,
 * so timers set earlier find themselves stale.
 */
#include "editor/session/live/LiveEdits.h"

#include "editor/session/core/ReportingFailure.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

PCMParameterKey keyOf(PCMParameterType type, int offset)
{
    return {rawValue(type), offset};
}

// A selector above 162 names the same few sources in several codes; the device keeps two of them.
uint16_t snappedSourceCode(uint16_t value)
{
    // Codes up to 162 and the codes 254 and 255 pass unchanged.
    if (value < 163 || value > 253)
        return value;
    // 163 and 164 must be tested before the parity rule below, which would turn them into 162 and
    // 254.
    if (value == 163)
        return 254;
    if (value == 164)
        return 255;
    // From 165 to 253 odd codes become 162 and even ones 254: 165 gives 162, 200 gives 254.
    return value % 2 == 1 ? 162 : 254;
}

const char* typeCaseName(PCMParameterType type)
{
    switch (type) {
    case PCMParameterType::system: return "system";
    case PCMParameterType::patchable: return "patchable";
    case PCMParameterType::nonPatchable: return "nonPatchable";
    }
    // Reached only by a value outside the enumerators.
    return "system";
}

} // namespace

// Gives the value in the form that may be written, or none. A refusal can show a status text, so
// calling this just to test a parameter may be seen by the user.
std::optional<PCMParameterValue> LiveEdits::writableValue(PCMParameterType type, int offset,
                                                          const PCMParameterValue& value)
{
    if (offset < 0 || offset >= 128)
        return std::nullopt;
    const auto& current = context_.effect();
    if (!current)
        return std::nullopt;
    const PCMParameterKey key = keyOf(type, offset);
    const auto& list = context_.parameterMetadata();
    // A parameter that is listed but not editable live is treated like one that is not listed.
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key == key && m.isEditableLive();
    });
    if (entry == list.end()) {
        context_.showStatus("This parameter is read-only until the measured device map or PCM 0x16 provides its range "
                            "and active flags.");
        return std::nullopt;
    }
    switch (type) {
    case PCMParameterType::system: return std::nullopt;
    case PCMParameterType::patchable: {
        // The metadata may name an offset that this sound does not store.
        if (size_t(offset) >= current->type1Parameters.size())
            return std::nullopt;
        // A tempo value passes unclamped, because the maximum below applies to the absolute
        // number.
        if (value.tempoMode) {
            if (entry->flags & EditorParameterMetadata::tempoLinkableFlag)
                return value;
            context_.showStatus("The authoritative parameter specification does not permit tempo mode for this "
                                "parameter.");
            return std::nullopt;
        }
        // With a maximum of 100, 130 is written as 100 and 70 stays 70.
        return PCMParameterValue::fromAbsoluteValue(std::min(value.absoluteValue(), entry->maximumValue));
    }
    case PCMParameterType::nonPatchable: {
        if (size_t(offset) >= current->type2Parameters.size())
            return std::nullopt;
        if (value.tempoMode) {
            context_.showStatus("This tempo-capable parameter cannot be written as a plain scalar value.");
            return std::nullopt;
        }
        // The clamp comes before the snapping, so an oversized number is first brought into range:
        // with a maximum of 255, 300 becomes 255 and is left alone.
        uint16_t number = std::min(value.absoluteValue(), entry->maximumValue);
        if (entry->isControlSourceSelector())
            number = snappedSourceCode(number);
        return PCMParameterValue::fromAbsoluteValue(number);
    }
    }
    return std::nullopt;
}

// `before` is what the device held. A caller that has already stored the new value in the sound
// must pass it, since the fallback reads the sound as it is now.
void LiveEdits::writeParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                               std::optional<PCMParameterValue> before)
{
    if (offset >= 128)
        return;
    const auto validated = writableValue(type, offset, value);
    if (!validated)
        return;
    // A system parameter cannot be mistaken for Type 2 here, as writableValue has already turned
    // it away.
    const SentValueKey sentKey{type == PCMParameterType::patchable ? SentValueKey::Kind::type1
                                                                   : SentValueKey::Kind::type2,
                               offset};
    if (!before && context_.effect())
        before = SentValues::valueIn(*context_.effect(), sentKey);
    auto& l = state_;
    const Seconds now = context_.now();
    if (l.programChangeWritesAllowedAt > now) {
        // emplace keeps the first entry: if a parameter goes from 10 to 20 to 30 during the settle
        // time, the value before stays 10, which the device still holds, while the queued value
        // becomes 30.
        deferredBefore_.emplace(std::pair(rawValue(type), offset), before.value_or(*validated));
        deferWrite(keyOf(type, offset), *validated, l.programChangeWritesAllowedAt - now);
        return;
    }
    const PCMParameterKey key = keyOf(type, offset);
    // Only the last value of each parameter is compared, so 5, 6, 5 in quick succession goes out
    // three times and 5, 5 once.
    if (const auto last = l.lastLiveParameterWrites.find(key);
        last != l.lastLiveParameterWrites.end() && last->second.value == *validated &&
        now - last->second.sentAt < EditorSessionPacing::parameterWriteRepeatWindow)
        return;
    l.lastLiveParameterWrites[key] = {*validated, now};
    // This value replaces whatever a drag's previews left on the device.
    heldAfterPreviews_.erase(std::pair(key.type, key.offset));
    // The device's display of this value settles before its text is asked for.
    noteValueWritten(key);
    reportingFailure(context_, "Live parameter",
                     [&] { sendParameterValue(type, offset, *validated, before.value_or(*validated)); });
}

void LiveEdits::sendParameterValue(PCMParameterType type, int offset, const PCMParameterValue& value,
                                   const PCMParameterValue& before)
{
    auto message = PCM91SysEx::parameterValueMessage(context_.deviceID(), link_.wireProduct(), type, offset,
                                                     value.tempoMode, value.messageValue());
    sendValue(std::move(message), fmt::format("Live {} #{}", typeCaseName(type), offset), before, {});
}

// Queues a write for the end of the settle time.
void LiveEdits::deferWrite(const PCMParameterKey& key, const PCMParameterValue& value, double delay)
{
    auto& queue = state_.deferredParameterWrites;
    const bool wasEmpty = queue.empty();
    // A newer value replaces the older one and moves to the back: A=1, B=2, A=3 leaves B=2, A=3.
    std::erase_if(queue, [&](const auto& record) { return record.first == key; });
    queue.emplace_back(key, value);
    // A queue that already has entries has its timer running; a second one would break the spacing
    // between messages.
    if (!wasEmpty)
        return;
    context_.log(
        fmt::format("Deferred live edits for {:.2f} s until the PCM accepts writes after the Program Change", delay));
    const uint64_t generation = state_.programChangeWriteGeneration;
    context_.after(delay, [this, generation] { flushDeferredWrites(generation); });
}

void LiveEdits::flushDeferredWrites(uint64_t generation)
{
    auto& l = state_;
    // A timer from before the latest program change must not send values meant for the earlier
    // program.
    if (generation != l.programChangeWriteGeneration || l.deferredParameterWrites.empty())
        return;
    auto again = [this, generation](double delay) {
        context_.after(delay, [this, generation] { flushDeferredWrites(generation); });
    };
    const Seconds now = context_.now();
    if (l.programChangeWritesAllowedAt > now) {
        again(l.programChangeWritesAllowedAt - now);
        return;
    }
    // The entry is copied, so it outlives its removal from the queue.
    const auto [key, value] = l.deferredParameterWrites.front();
    l.deferredParameterWrites.erase(l.deferredParameterWrites.begin());
    std::optional<PCMParameterValue> before;
    // Taking the record out lets a later deferral of this parameter start with its own value
    // before.
    if (const auto held = deferredBefore_.extract(std::pair(key.type, key.offset)))
        before = held.mapped();
    // If live editing was switched off during the wait, the entry is dropped and the queue still
    // empties.
    if (link_.liveEditingEnabled())
        writeParameter(PCMParameterType(key.type), key.offset, value, before);
    if (!l.deferredParameterWrites.empty())
        again(messageSpacing());
}

void LiveEdits::programSelected()
{
    auto& l = state_;
    l.programChangeWritesAllowedAt = context_.now() + std::max(context_.timings().programChangeWriteSettle, 0.0);
    ++l.programChangeWriteGeneration;
    // The new program brings its own values, so a value equal to the last one sent is no longer a
    // repeat.
    l.lastLiveParameterWrites.clear();
    deferredBefore_.clear();
    heldAfterPreviews_.clear();
    if (!l.deferredParameterWrites.empty()) {
        context_.log(fmt::format("Dropped {} deferred live edit(s): another program was selected",
                                 l.deferredParameterWrites.size()));
        l.deferredParameterWrites.clear();
    }
}

double LiveEdits::writesWaitFor() const
{
    return std::max(0.0, state_.programChangeWritesAllowedAt - context_.now());
}

// Enters a preview in the record that writeParameter checks for repeats, and touches neither the
// deferred writes nor heldAfterPreviews_.
void LiveEdits::notePreviewSent(const PCMParameterKey& key, const PCMParameterValue& value)
{
    state_.lastLiveParameterWrites[key] = {value, context_.now()};
}

} // namespace ostrel
