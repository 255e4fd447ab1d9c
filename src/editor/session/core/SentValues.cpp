/*
 * Keeps a ledger of the single values sent, in sending order, so that a refusal can be traced back
 * to what was held before. begin sets the starting sound, and sent records each value with the one
 * it replaced. completed starts the time window after which an entry closes, and unsent takes an
 * entry back out. The queries about a refusal look at open entries only, and forgetTaken drops the
 * closed ones. Their times must come from the same clock as those given to completed.
 */
#include "editor/session/core/SentValues.h"

#include "protocol/PCM91Message.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMCustomControl.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace ostrel {

std::optional<SentValue> SentValues::decode(std::span<const uint8_t> message)
{
    // The length test comes first because bytes up to index 4 are read here. Messages of other
    // kinds leave before the decoder runs.
    if (message.size() < 6 || message[0] != 0xF0 || message[1] != PCM91SysEx::lexiconManufacturerID ||
        (message[4] != PCM91SysEx::parameterValueMessageID && message[4] != PCM91SysEx::customControlValueMessageID))
        return std::nullopt;
    PCM91Message decoded;
    try {
        decoded = PCM91SysEx::decode(message);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (const auto* write = std::get_if<PCMParameterValueMessage>(&decoded)) {
        if (write->type == PCMParameterType::patchable)
            return SentValue{{SentValueKey::Kind::type1, write->offset}, write->value};
        // Rebuilt from the plain number, as valueIn does for Type 2, so that both have the same
        // form when compared.
        if (write->type == PCMParameterType::nonPatchable)
            return SentValue{{SentValueKey::Kind::type2, write->offset},
                             PCMParameterValue::fromAbsoluteValue(write->value.absoluteValue())};
        return std::nullopt;
    }
    if (const auto* control = std::get_if<PCMCustomControlValue>(&decoded))
        return SentValue{{SentValueKey::Kind::control, control->controlID},
                         PCMParameterValue::fromAbsoluteValue(control->value)};
    return std::nullopt;
}

std::optional<PCMParameterValue> SentValues::valueIn(const PCMEffect& sound, const SentValueKey& key)
{
    // A negative index becomes a huge number here, but the next test returns before it is used.
    const auto i = size_t(key.index);
    if (key.index < 0)
        return std::nullopt;
    switch (key.kind) {
    case SentValueKey::Kind::type1:
        if (i < sound.type1Parameters.size())
            return sound.type1Parameters[i];
        return std::nullopt;
    case SentValueKey::Kind::type2:
        if (i < sound.type2Parameters.size())
            return PCMParameterValue::fromAbsoluteValue(sound.type2Parameters[i]);
        return std::nullopt;
    case SentValueKey::Kind::control:
        // ADJUST shares the control kind with the custom controls and is told apart by its index
        // alone, so its ID is tested before the array.
        if (key.index == PCMCustomControl::adjustID)
            return PCMParameterValue::fromAbsoluteValue(sound.adjust.lastValue);
        if (i < sound.customControls.size())
            return PCMParameterValue::fromAbsoluteValue(sound.customControls[i].lastValue);
        return std::nullopt;
    }
    return std::nullopt;
}

// The counterpart of valueIn: it stores to the same places and ignores a key the sound has no room
// for.
void SentValues::set(PCMEffect& sound, const SentValue& value)
{
    const auto i = size_t(value.key.index);
    if (value.key.index < 0)
        return;
    switch (value.key.kind) {
    case SentValueKey::Kind::type1:
        if (i < sound.type1Parameters.size())
            sound.type1Parameters[i] = value.value;
        return;
    case SentValueKey::Kind::type2:
        if (i < sound.type2Parameters.size())
            sound.type2Parameters[i] = value.value.absoluteValue();
        return;
    case SentValueKey::Kind::control:
        // Control values are kept in 8 bits, so 300 would be stored as 44.
        if (value.key.index == PCMCustomControl::adjustID)
            sound.adjust.lastValue = uint8_t(value.value.absoluteValue());
        else if (i < sound.customControls.size())
            sound.customControls[i].lastValue = uint8_t(value.value.absoluteValue());
        return;
    }
}

std::vector<uint8_t> SentValues::message(const SentValue& value, int deviceID, PCMProductID product)
{
    switch (value.key.kind) {
    case SentValueKey::Kind::type1:
        return PCM91SysEx::parameterValueMessage(deviceID, product, PCMParameterType::patchable, value.key.index,
                                                 value.value.tempoMode, value.value.messageValue());
    case SentValueKey::Kind::type2:
        return PCM91SysEx::parameterValueMessage(
            deviceID, product, PCMParameterType::nonPatchable, value.key.index, false,
            PCMParameterValue::fromAbsoluteValue(value.value.absoluteValue()).messageValue());
    case SentValueKey::Kind::control: break;
    }
    // ADJUST needs no case of its own, because its index is its control ID.
    return PCM91SysEx::customControlValue(deviceID, product, value.key.index, value.value.absoluteValue());
}

std::string SentValues::label(const SentValueKey& key)
{
    switch (key.kind) {
    case SentValueKey::Kind::type1: return fmt::format("Type 1 #{}", key.index);
    case SentValueKey::Kind::type2: return fmt::format("Type 2 #{}", key.index);
    case SentValueKey::Kind::control: break;
    }
    return key.index == PCMCustomControl::adjustID ? std::string("ADJUST") : fmt::format("Custom {}", key.index + 1);
}

// next_ is not reset, so a number handed out earlier matches no entry made after this call.
void SentValues::begin(const PCMEffect& held, bool known)
{
    entries_.clear();
    sound_ = held;
    soundKnown_ = known;
}

std::optional<SentValues::Number> SentValues::sent(std::span<const uint8_t> message, Seconds at)
{
    const auto value = decode(message);
    if (!value)
        return std::nullopt;
    // Read before `set` below overwrites it in sound_.
    const auto before = valueIn(sound_, value->key);
    // A value the editor sent itself is known; the held sound's own only when it was read.
    const bool sentBefore = std::any_of(entries_.begin(), entries_.end(),
                                        [&](const Entry& e) { return e.value.key == value->key; });
    const Number number = next_++;
    // If the sound lacks the key, the sent value itself fills `before`, and beforeKnown is false
    // so that valuesBefore leaves it out. With a known 10 held, sending 20 and then 30 records 10
    // and 20 as the values before.
    entries_.push_back({number, *value, before.value_or(value->value), before && (soundKnown_ || sentBefore), at, {}});
    set(sound_, *value);
    return number;
}

// Leaves sound_ untouched. The caller's `before` counts only if the key has no entry yet;
// otherwise the newest entry's value is what was held.
SentValues::Number SentValues::sent(const SentValue& value, const PCMParameterValue& before, Seconds at)
{
    PCMParameterValue held = before;
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if (e->value.key == value.key) {
            held = e->value.value;
            break;
        }
    const Number number = next_++;
    entries_.push_back({number, value, held, true, at, {}});
    return number;
}

void SentValues::completed(Number number, Seconds at)
{
    // Only the first completion counts, so a repeated call does not extend the window.
    for (auto& entry : entries_)
        if (entry.number == number && !entry.completedAt)
            entry.completedAt = at;
}

void SentValues::unsent(Number number)
{
    const auto gone = std::find_if(entries_.begin(), entries_.end(), [number](const Entry& e) { return e.number == number; });
    if (gone == entries_.end())
        return;
    // The next value of the key followed what the device held before this one.
    for (auto next = gone + 1; next != entries_.end(); ++next)
        if (next->value.key == gone->value.key) {
            // With 10 held and 20, then 30 sent, taking back 20 changes the value before 30 from
            // 20 to 10.
            next->before = gone->before;
            next->beforeKnown = gone->beforeKnown;
            break;
        }
    // Erased last, because the loop above reads through `gone`, which erasing invalidates.
    entries_.erase(gone);
}

void SentValues::clear()
{
    // sound_ and soundKnown_ stay, so the values sent so far remain the starting point for the
    // next message.
    entries_.clear();
}

void SentValues::forgetTaken(Seconds now, double window)
{
    std::erase_if(entries_, [&](const Entry& e) { return !isOpen(e, now, window); });
}

bool SentValues::isOpen(const Entry& entry, Seconds now, double window) const
{
    // An entry that is not completed stays open without limit. The window's end is exclusive:
    // completed at 10 with a window of 0.5, an entry is closed at 10.5.
    return !entry.completedAt || now < *entry.completedAt + window;
}

bool SentValues::mayBeRefused(Seconds now, double window) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return isOpen(e, now, window); });
}

// Several open entries are fine if they all carry the same key and value, since it then does not
// matter which was refused. Without an open entry the answer is false.
bool SentValues::refusedValueIsKnown(Seconds now, double window) const
{
    const Entry* first = nullptr;
    for (const auto& entry : entries_) {
        if (!isOpen(entry, now, window))
            continue;
        if (!first)
            first = &entry;
        else if (entry.value != first->value)
            return false;
    }
    return first != nullptr;
}

// Entries are in sending order, so this finds the key's oldest open one, whose `before` precedes
// all its open writes. The pointer holds only until entries_ changes.
const SentValues::Entry* SentValues::firstOpen(const SentValueKey& key, Seconds now, double window) const
{
    for (const auto& entry : entries_)
        if (entry.value.key == key && isOpen(entry, now, window))
            return &entry;
    return nullptr;
}

std::vector<SentValue> SentValues::valuesBefore(Seconds now, double window) const
{
    std::vector<SentValue> values;
    // If 20 and then 30 are open for a key that held 10, the result is 10, not 20.
    for (const auto& key : sentKeys())
        if (const Entry* first = firstOpen(key, now, window); first && first->beforeKnown)
            values.push_back({key, first->before});
    return values;
}

// Each key with an open entry appears either here or in valuesBefore, not in both.
std::vector<SentValueKey> SentValues::unknownBefore(Seconds now, double window) const
{
    std::vector<SentValueKey> keys;
    for (const auto& key : sentKeys())
        if (const Entry* first = firstOpen(key, now, window); first && !first->beforeKnown)
            keys.push_back(key);
    return keys;
}

// Works on its own copy of the sound. Keys that unknownBefore reports keep the value they came
// with.
PCMEffect SentValues::withValuesBefore(PCMEffect sound, Seconds now, double window) const
{
    for (const auto& value : valuesBefore(now, window))
        set(sound, value);
    return sound;
}

std::vector<SentValueKey> SentValues::sentKeys() const
{
    std::vector<SentValueKey> keys;
    for (const auto& entry : entries_)
        keys.push_back(entry.value.key);
    // std::unique removes only neighbouring duplicates, so the keys have to be sorted first. Keys
    // whose entries are all closed are included, which is why callers still ask firstOpen.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Compares the key's two newest open entries. With 20 sent twice, 20 is held whichever of them is
// refused; with 10 and then 20 it depends, so there is no answer. A single open entry gives none
// either.
std::optional<PCMParameterValue> SentValues::heldWhicheverRefused(const SentValueKey& key, Seconds now,
                                                                double window) const
{
    const Entry* last = nullptr;
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
        if (e->value.key != key || !isOpen(*e, now, window))
            continue;
        if (!last) {
            last = &*e;
            continue;
        }
        if (e->value == last->value)
            return last->value.value;
        return std::nullopt;
    }
    return std::nullopt;
}

// Drops the key's open and closed entries alike, while sound_ keeps its value.
void SentValues::forget(const SentValueKey& key)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.value.key == key; });
}

// Searches from the newest entry, the opposite end from firstOpen: with 20 and then 30 open it
// returns 30.
std::optional<PCMParameterValue> SentValues::openValue(const SentValueKey& key, Seconds now, double window) const
{
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if (e->value.key == key && isOpen(*e, now, window))
            return e->value.value;
    return std::nullopt;
}

} // namespace ostrel
