/*
 * Edits the values and texts of the ADJUST control and the custom controls, and takes in control
 * values reported by the PCM. Edits made in the editor change a copy of the effect and go on to
 * setEffect, recordEdit and refreshDirtyState only if the copy differs. Values from the PCM skip
 * recordEdit, so they add no undo step here. Live sends and incoming values both end in
 * refreshControlDisplays, which follows the connected patches from the control to the parameters
 * it drives.
 */
#include "editor/session/EditorSession.h"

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
    // ADJUST sits one below the first custom control: index 0 gives 158, index 3 gives 161.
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
    // The merge key names the control but not what was edited, so value and text edits of one
    // control share the key "control:<index>".
    recordEdit(*old, changed, controlEditLabel(index), fmt::format("control:{}", index), HistoryScope::effectOnly);
    refreshDirtyState();
}

// Leaves the stored effect as it is; setControlValue is what stores the value and records the
// edit.
void EditorSession::sendControlValueLive(int index, uint8_t value)
{
    if (!canEditParameters() || !isLiveEditingEnabled() || !transport->selectedDestinationID())
        return;
    live_.sendControlValue(index, value);
    refreshControlDisplays(uint8_t(index), value);
}

bool EditorSession::controlDiffersFromBaseline(int index) const
{
    const auto& current = effect();
    const auto& baseline = identity.loadedEffectBaseline;
    if (!current || !baseline)
        return false;
    const auto a = LiveEdits::customControlRecord(*current, index);
    const auto b = LiveEdits::customControlRecord(*baseline, index);
    // Only lastValue counts: a control that was renamed but holds its old value does not differ. A
    // control missing on either side does not differ either.
    return a && b && a->lastValue != b->lastValue;
}

bool EditorSession::consumeAdjustEcho(uint8_t value)
{
    return live_.consumeAdjustEcho(value);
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
    // The loop runs over a copy, so it does not depend on the effect staying in place during the
    // calls below.
    const std::vector<PCMPatch> patches = current->patches;
    for (const auto& patch : patches) {
        if (!patch.isConnected || patch.sourceIndex != source)
            continue;
        const auto entry =
            EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
        if (!entry)
            continue;
        // The generation moves on even if no value can be read below; only the refresh is skipped
        // then.
        metadata.parameterDisplayMemory.advanceValueGeneration(algorithm, entry->key);
        const auto value = parameterValue(PCMParameterType(entry->key.type), entry->key.offset);
        if (!value)
            continue;
        metadata.displayRefreshPendingValues[entry->key] = *value;
        scheduleParameterDisplayRefresh(entry->key);
    }
}

// The member pointer picks which text of the record is replaced, so one method serves every text
// field; a null pointer changes nothing.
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
    // The edit is already stored and recorded here. The upload is a separate matter and waits for
    // a difference that LiveEdits sees in the control's texts.
    if (LiveEdits::customControlTextsDiffer(*old, changed, index))
        live_.scheduleControlNameUpload(index);
}

} // namespace ostrel
