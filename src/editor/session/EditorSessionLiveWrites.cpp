#include "editor/session/EditorSession.h"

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
    if (value < 163 || value > 253)
        return value;
    if (value == 163)
        return 254;
    if (value == 164)
        return 255;
    return value % 2 == 1 ? 162 : 254;
}

// The effect with one parameter replaced, or none when the effect has no such parameter.
std::optional<PCMEffect> withParameter(const PCMEffect& effect, PCMParameterType type, int offset,
                                       const PCMParameterValue& value)
{
    if (offset < 0)
        return std::nullopt;
    PCMEffect changed = effect;
    if (type == PCMParameterType::patchable && size_t(offset) < changed.type1Parameters.size())
        changed.type1Parameters[size_t(offset)] = value;
    else if (type == PCMParameterType::nonPatchable && size_t(offset) < changed.type2Parameters.size())
        changed.type2Parameters[size_t(offset)] = uint16_t(value.lowByte + 256 * value.highByte);
    else
        return std::nullopt;
    return changed;
}

// The stored value of one parameter of an effect, Type 2 as a plain number.
std::optional<PCMParameterValue> storedValue(const PCMEffect& effect, PCMParameterType type, int offset)
{
    if (offset < 0)
        return std::nullopt;
    if (type == PCMParameterType::patchable && size_t(offset) < effect.type1Parameters.size())
        return effect.type1Parameters[size_t(offset)];
    if (type == PCMParameterType::nonPatchable && size_t(offset) < effect.type2Parameters.size())
        return PCMParameterValue::fromAbsoluteValue(effect.type2Parameters[size_t(offset)]);
    return std::nullopt;
}

} // namespace

bool EditorSession::isLiveEditingEnabled() const
{
    return onlineEditing() && !commands.offlineSoundAwaitsSend && !commands.offlineMode;
}

void EditorSession::setType1Value(int offset, const PCMParameterValue& value)
{
    if (!canEditParameters())
        return;
    const auto validated = validateScalarWrite(PCMParameterType::patchable, offset, value);
    const auto old = effect();
    if (!validated || !old)
        return;
    const auto changed = withParameter(*old, PCMParameterType::patchable, offset, *validated);
    if (!changed || *changed == *old)
        return;
    setEffect(*changed);
    recordEdit(*old, *changed, "Parameter", fmt::format("type1:{}", offset), HistoryScope::effectOnly);
    refreshDirtyState();
    if (!isLiveEditingEnabled())
        return;
    writeLiveParameter(PCMParameterType::patchable, offset, *validated);
    if (const auto now = parameterValue(PCMParameterType::patchable, offset)) {
        const PCMParameterKey key = keyOf(PCMParameterType::patchable, offset);
        metadata.displayRefreshPendingValues[key] = *now;
        scheduleParameterDisplayRefresh(key);
    }
}

void EditorSession::setType2Value(int offset, const PCMParameterValue& value)
{
    if (!canEditParameters())
        return;
    const auto validated = validateScalarWrite(PCMParameterType::nonPatchable, offset, value);
    const auto old = effect();
    if (!validated || !old)
        return;
    const auto changed = withParameter(*old, PCMParameterType::nonPatchable, offset, *validated);
    if (!changed || *changed == *old)
        return;
    setEffect(*changed);
    recordEdit(*old, *changed, "Parameter", fmt::format("type2:{}", offset), HistoryScope::effectOnly);
    refreshDirtyState();
    if (!isLiveEditingEnabled())
        return;
    writeLiveParameter(PCMParameterType::nonPatchable, offset, *validated);
    if (const auto now = parameterValue(PCMParameterType::nonPatchable, offset)) {
        const PCMParameterKey key = keyOf(PCMParameterType::nonPatchable, offset);
        metadata.displayRefreshPendingValues[key] = *now;
        scheduleParameterDisplayRefresh(key);
    }
}

std::optional<PCMParameterValue> EditorSession::validateScalarWrite(PCMParameterType type, int offset,
                                                                    const PCMParameterValue& value)
{
    if (offset < 0 || offset >= 128)
        return std::nullopt;
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    const PCMParameterKey key = keyOf(type, offset);
    const auto& list = editorMetadata();
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key == key && (m.cameFromDevice || m.cameFromDeviceMap) && m.isActive();
    });
    if (entry == list.end()) {
        setReadStatus("This parameter is read-only until the measured device map or PCM 0x16 provides its range and "
                      "active flags.");
        return std::nullopt;
    }
    switch (type) {
    case PCMParameterType::system: return std::nullopt;
    case PCMParameterType::patchable: {
        if (size_t(offset) >= current->type1Parameters.size())
            return std::nullopt;
        if (value.tempoMode) {
            if (entry->flags & EditorParameterMetadata::tempoLinkableFlag)
                return value;
            setReadStatus("The authoritative parameter specification does not permit tempo mode for this parameter.");
            return std::nullopt;
        }
        return PCMParameterValue::fromAbsoluteValue(std::min(value.absoluteValue(), entry->maximumValue));
    }
    case PCMParameterType::nonPatchable: {
        if (size_t(offset) >= current->type2Parameters.size())
            return std::nullopt;
        if (value.tempoMode) {
            setReadStatus("This tempo-capable parameter cannot be written as a plain scalar value.");
            return std::nullopt;
        }
        uint16_t number = std::min(value.absoluteValue(), entry->maximumValue);
        if (entry->isControlSourceSelector())
            number = snappedSourceCode(number);
        return PCMParameterValue::fromAbsoluteValue(number);
    }
    }
    return std::nullopt;
}

void EditorSession::writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    live_.writeParameter(type, offset, value);
}

void EditorSession::sendSysEx(std::vector<uint8_t> message, const std::string& label, std::function<void()> completion,
                              std::function<void(const MIDISendResult&)> failure)
{
    if (commands.offlineMode) {
        log("Offline mode: " + label + " was not sent");
        return;
    }
    const size_t length = message.size();
    transport->send(std::move(message), [weak = weak_from_this(), label, length, completion = std::move(completion),
                                         failure = std::move(failure)](const MIDISendResult& result) {
        auto self = weak.lock();
        if (result.succeeded()) {
            if (self)
                self->log(fmt::format("Sent {} ({} bytes)", label, length));
            if (completion)
                completion();
            return;
        }
        if (self) {
            self->setErrorText(result.errorDescription());
            self->log("Send failed: " + result.errorDescription());
        }
        if (failure)
            failure(result);
    });
}

bool EditorSession::parameterDiffersFromBaseline(PCMParameterType type, int offset) const
{
    const auto& current = effect();
    const auto& baseline = identity.loadedEffectBaseline;
    if (!current || !baseline || type == PCMParameterType::system)
        return false;
    const auto a = storedValue(*current, type, offset);
    const auto b = storedValue(*baseline, type, offset);
    return a && b && *a != *b;
}

bool EditorSession::canRevertParameterToBaseline(PCMParameterType type, int offset) const
{
    const auto origin = currentFoundFactoryOrigin();
    const auto& current = effect();
    if (!origin || !current || type == PCMParameterType::system || parameterDiffersFromBaseline(type, offset))
        return false;
    const auto& baseline = identity.loadedEffectBaseline;
    const auto mine = storedValue(*current, type, offset);
    const auto factory = storedValue(origin->factory, type, offset);
    return baseline && storedValue(*baseline, type, offset) && mine && factory && *mine != *factory;
}

void EditorSession::revertParameterToBaseline(PCMParameterType type, int offset)
{
    if (!canEditParameters())
        return;
    std::optional<PCMParameterValue> target;
    if (canRevertParameterToBaseline(type, offset))
        target = storedValue(currentFoundFactoryOrigin()->factory, type, offset);
    else if (const auto& baseline = identity.loadedEffectBaseline; baseline && type != PCMParameterType::system)
        target = storedValue(*baseline, type, offset);
    if (!target)
        return;
    if (type == PCMParameterType::patchable)
        setType1Value(offset, *target);
    else
        setType2Value(offset, *target);
}

void EditorSession::applyEchoedParameterValue(const PCMParameterValueMessage& message)
{
    // The device reports a value of its own: the next live write of any key must go out.
    live_.forgetLastWrites();
    const auto& current = effect();
    if (!current)
        return;
    const auto changed = withParameter(*current, message.type, message.offset, message.value);
    if (!changed)
        return;
    setEffect(*changed);
    refreshDirtyState();
}

} // namespace ostrel
