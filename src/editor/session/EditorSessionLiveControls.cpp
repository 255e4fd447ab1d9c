#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

constexpr int adjustIndex = PCMCustomControl::adjustID;

// The control's record inside an effect, or none for an index the effect does not have.
PCMCustomControl* controlIn(PCMEffect& effect, int index)
{
    if (index == adjustIndex)
        return &effect.adjust;
    if (index < 0 || size_t(index) >= effect.customControls.size())
        return nullptr;
    return &effect.customControls[size_t(index)];
}

std::string controlEditLabel(int index)
{
    return index == adjustIndex ? std::string("ADJUST") : fmt::format("Custom Control {}", index + 1);
}

// The patch source code by which patches name a control.
uint8_t patchSourceCode(int index)
{
    return index == adjustIndex ? 157 : uint8_t(index + 158);
}

} // namespace

void EditorSession::setControlValue(int index, uint8_t value)
{
    if (!canEditParameters())
        return;
    const auto old = effect();
    if (!old)
        return;
    PCMEffect changed = *old;
    PCMCustomControl* control = controlIn(changed, index);
    if (!control)
        return;
    control->lastValue = value;
    if (changed == *old)
        return;
    setEffect(changed);
    recordEdit(*old, changed, controlEditLabel(index), fmt::format("control:{}", index), HistoryScope::effectOnly);
    refreshDirtyState();
}

void EditorSession::sendControlValueLive(int index, uint8_t value)
{
    if (!canEditParameters() || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    live.pendingControlSends[index] = value;
    sendPendingControlValues(index);
    refreshControlDisplays(uint8_t(index), value);
}

bool EditorSession::controlDiffersFromBaseline(int index) const
{
    const auto& current = effect();
    const auto& baseline = identity.loadedEffectBaseline;
    if (!current || !baseline)
        return false;
    const auto a = customControlRecord(*current, index);
    const auto b = customControlRecord(*baseline, index);
    return a && b && a->lastValue != b->lastValue;
}

void EditorSession::sendPendingControlValues(int index)
{
    auto& l = live;
    const auto pending = l.pendingControlSends.find(index);
    if (pending == l.pendingControlSends.end())
        return;
    const Seconds now = mainQueue().now();
    // One message per control on the wire; a marker whose completion never came stops blocking.
    if (const auto inFlight = l.controlSendsInFlight.find(index);
        inFlight != l.controlSendsInFlight.end() && now - inFlight->second < timings.controlSendInFlightLimit)
        return;
    if (const auto last = l.lastControlSendAt.find(index); last != l.lastControlSendAt.end()) {
        const double wait = timings.controlSendInterval - (now - last->second);
        if (wait > 0) {
            if (l.controlSendScheduled.insert(index).second)
                mainQueue().asyncAfter(wait, [weak = weak_from_this(), index] {
                    if (auto self = weak.lock()) {
                        self->live.controlSendScheduled.erase(index);
                        self->sendPendingControlValues(index);
                    }
                });
            return;
        }
    }
    const uint8_t value = pending->second;
    l.pendingControlSends.erase(pending);
    l.controlSendsInFlight[index] = now;
    l.lastControlSendAt[index] = now;
    if (index == adjustIndex) {
        std::erase_if(l.expectedAdjustEchoes,
                      [&](const ExpectedAdjustEcho& e) { return now - e.sentAt > timings.adjustEchoWindow; });
        l.expectedAdjustEchoes.push_back({value, now});
    }
    trySendControlValue(index, value, "Control", [weak = weak_from_this(), index] {
        if (auto self = weak.lock()) {
            self->live.controlSendsInFlight.erase(index);
            self->sendPendingControlValues(index);
        }
    });
}

void EditorSession::trySendControlValue(int index, uint8_t value, const std::string& label,
                                        std::function<void()> completion)
{
    performReportingFailure(label, [&] { sendControlValueMessage(index, value, std::move(completion)); });
}

void EditorSession::sendControlValueMessage(int index, uint8_t value, std::function<void()> completion)
{
    auto message = PCM91SysEx::customControlValue(deviceID(), wireProduct(), index, value);
    const std::string label =
        index == adjustIndex ? fmt::format("ADJUST {}", value) : fmt::format("Custom {} {}", index + 1, value);
    // Success or failure, the lane moves on to the control's next value.
    std::function<void(const MIDISendResult&)> failure;
    if (completion)
        failure = [completion](const MIDISendResult&) { completion(); };
    sendSysEx(std::move(message), label, completion, std::move(failure));
}

bool EditorSession::consumeAdjustEcho(uint8_t value)
{
    auto& echoes = live.expectedAdjustEchoes;
    const Seconds now = mainQueue().now();
    std::erase_if(echoes, [&](const ExpectedAdjustEcho& e) { return now - e.sentAt > timings.adjustEchoWindow; });
    const auto match = std::find_if(echoes.begin(), echoes.end(), [&](const auto& e) { return e.value == value; });
    if (match == echoes.end())
        return false;
    // Echoes come back in order: every older value was overtaken.
    echoes.erase(echoes.begin(), match + 1);
    return true;
}

void EditorSession::applyControlValueFromPCM(uint8_t controlID, uint8_t value)
{
    const auto& current = effect();
    if (!current)
        return;
    PCMEffect changed = *current;
    PCMCustomControl* control = controlIn(changed, controlID);
    if (!control)
        return;
    control->lastValue = value;
    setEffect(changed);
    refreshDirtyState();
    refreshControlDisplays(controlID, value);
}

void EditorSession::refreshControlDisplays(uint8_t control, uint8_t)
{
    const auto& current = effect();
    if (!current)
        return;
    const uint8_t source = patchSourceCode(control);
    const uint8_t algorithm = current->algorithmID;
    const std::vector<PCMPatch> patches = current->patches;
    for (const auto& patch : patches) {
        if (!patch.isConnected || patch.sourceIndex != source)
            continue;
        const auto entry =
            EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
        if (!entry)
            continue;
        metadata.parameterDisplayMemory.advanceValueGeneration(algorithm, entry->key);
        const auto value = parameterValue(PCMParameterType(entry->key.type), entry->key.offset);
        if (!value)
            continue;
        metadata.displayRefreshPendingValues[entry->key] = *value;
        scheduleParameterDisplayRefresh(entry->key);
    }
}

bool EditorSession::customControlTextsDiffer(const PCMEffect& from, const PCMEffect& to, int index)
{
    const auto a = customControlRecord(from, index);
    const auto b = customControlRecord(to, index);
    if (!a || !b)
        return false;
    return a->id != b->id || a->name != b->name || a->highLabel != b->highLabel || a->lowLabel != b->lowLabel ||
           a->midLabel != b->midLabel || a->highRangeLabel != b->highRangeLabel || a->lowRangeLabel != b->lowRangeLabel;
}

std::optional<PCMCustomControl> EditorSession::customControlRecord(const PCMEffect& effect, int index)
{
    if (index == adjustIndex)
        return effect.adjust;
    if (index < 0 || size_t(index) >= effect.customControls.size())
        return std::nullopt;
    return effect.customControls[size_t(index)];
}

void EditorSession::setControlText(int index, std::string PCMCustomControl::*field, const std::string& text)
{
    if (!canEditParameters())
        return;
    const auto old = effect();
    if (!old || !field)
        return;
    PCMEffect changed = *old;
    PCMCustomControl* control = controlIn(changed, index);
    if (!control)
        return;
    // Fitting the text to the device's field is the message's work; the editor keeps it as typed.
    control->*field = text;
    if (changed == *old)
        return;
    setEffect(changed);
    recordEdit(*old, changed, controlEditLabel(index), fmt::format("control:{}", index), HistoryScope::effectOnly);
    refreshDirtyState();
    if (customControlTextsDiffer(*old, changed, index))
        scheduleCustomControlNameUpload(index);
}

void EditorSession::scheduleCustomControlNameUpload(int index)
{
    if (!isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    auto& uploads = live.customControlNameUploads;
    if (const auto pending = uploads.find(index); pending != uploads.end())
        pending->second.cancel();
    uploads[index] = mainQueue().asyncAfter(timings.customControlNameUploadDelay, [weak = weak_from_this(), index] {
        if (auto self = weak.lock()) {
            self->live.customControlNameUploads.erase(index);
            self->uploadCustomControlName(index);
        }
    });
}

void EditorSession::uploadCustomControlName(int index)
{
    auto& uploads = live.customControlNameUploads;
    if (const auto pending = uploads.find(index); pending != uploads.end()) {
        pending->second.cancel();
        uploads.erase(pending);
    }
    if (!isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    const auto& current = effect();
    if (!current)
        return;
    if (const auto control = customControlRecord(*current, index))
        trySendCustomControlName(index, *control, "Custom Control Name");
}

void EditorSession::trySendCustomControlName(int index, const PCMCustomControl& control, const std::string& label)
{
    performReportingFailure(label, [&] { sendCustomControlNameMessage(index, control); });
}

void EditorSession::sendCustomControlNameMessage(int index, const PCMCustomControl& control)
{
    auto message = PCM91SysEx::customControlName(deviceID(), wireProduct(), index, control);
    sendSysEx(std::move(message),
              index == adjustIndex ? std::string("ADJUST name") : fmt::format("Custom {} name", index + 1));
}

} // namespace ostrel
