/*
 * Changes the sound in the editor and hands the user's changes on to the live lanes. A parameter
 * edit is validated, made on a copy of the sound, stored with an undo step, and only then written
 * to the device if live writing is on. Values and patches that come from the device are stored
 * without an undo step and are not written back. During a drag the previews go to the device while
 * the stored sound stays as it was, so the end of a drag has to bring the two together again.
 */
#include "editor/session/live/SoundEdits.h"

#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/LiveHost.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace ostrel {
namespace {

constexpr int adjustIndex = PCMCustomControl::adjustID;
// A patch answer with this destination is disconnected.
constexpr int noDestinationOffset = 127;

PCMParameterKey keyOf(PCMParameterType type, int offset)
{
    return {rawValue(type), offset};
}

// The effect with one parameter replaced, or none when the effect has no such parameter.
std::optional<PCMEffect> withParameter(const PCMEffect& effect, PCMParameterType type, int offset,
                                       const PCMParameterValue& value)
{
    // A negative offset would turn into a huge index in the casts below.
    if (offset < 0)
        return std::nullopt;
    PCMEffect changed = effect;
    // Type 2 parameters are stored as one 16-bit number, so the two bytes are joined: low byte 44
    // and high byte 1 give 300. A system parameter matches neither branch and yields none.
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
    // Wrapping the number lets callers compare and write both types in the same way.
    if (type == PCMParameterType::nonPatchable && size_t(offset) < effect.type2Parameters.size())
        return PCMParameterValue::fromAbsoluteValue(effect.type2Parameters[size_t(offset)]);
    return std::nullopt;
}

// One parameter's edit as the device takes it: the value after validation, and the sound before
// and after it. None when the value cannot be written or there is no such parameter.
struct ParameterEdit {
    PCMParameterValue value;
    PCMEffect before;
    PCMEffect after;
};

// Works out an edit without applying it, so the caller decides when the sound changes.
std::optional<ParameterEdit> parameterEdit(LiveEdits& live, SessionContext& context, PCMParameterType type, int offset,
                                           const PCMParameterValue& value)
{
    const auto validated = live.writableValue(type, offset, value);
    // This is a copy, since the caller will replace the sound in the context and still needs the
    // old one for the undo step.
    const auto old = context.effect();
    if (!validated || !old)
        return std::nullopt;
    auto changed = withParameter(*old, type, offset, *validated);
    if (!changed)
        return std::nullopt;
    return ParameterEdit{*validated, *old, std::move(*changed)};
}

// Writes the edited value to the device, which held `held` for it, and shows the text of the value
// the sound now stores.
void writeAndShow(LiveEdits& live, SessionContext& context, LiveHost& host, PCMParameterType type, int offset,
                  const PCMParameterValue& value, std::optional<PCMParameterValue> held)
{
    // The write comes before the request for the text, so that the device is asked about a value
    // it has been sent.
    live.writeParameter(type, offset, value, held);
    if (const auto& now = context.effect())
        if (const auto stored = storedValue(*now, type, offset))
            host.refreshDisplay(keyOf(type, offset), *stored);
}

// The control's record inside an effect, or none for an index the effect does not have.
PCMCustomControl* controlIn(PCMEffect& effect, int index)
{
    // ADJUST has a record of its own outside customControls, so its index must be tested before
    // the range check.
    if (index == adjustIndex)
        return &effect.adjust;
    if (index < 0 || size_t(index) >= effect.customControls.size())
        return nullptr;
    return &effect.customControls[size_t(index)];
}

// A copy of `sound` with its control `index` changed by `change`; none when it has no such control.
template <class Change> std::optional<PCMEffect> withControlChanged(const PCMEffect& sound, int index, Change change)
{
    // The pointer below points into this copy, so the change never reaches the caller's sound.
    PCMEffect changed = sound;
    PCMCustomControl* control = controlIn(changed, index);
    if (!control)
        return std::nullopt;
    change(*control);
    return changed;
}

std::string controlEditLabel(int index)
{
    return index == adjustIndex ? std::string("ADJUST") : fmt::format("Custom Control {}", index + 1);
}

// The patch source code by which patches name a control.
uint8_t patchSourceCode(int index)
{
    // ADJUST is 157 and the custom controls follow: index 0 gives 158, index 3 gives 161.
    return index == adjustIndex ? 157 : uint8_t(index + 158);
}

} // namespace

SoundEdits::SoundEdits(SessionContext& context, DeviceLink& link, LiveHost& host, LiveEdits& live)
    : context_(context), link_(link), host_(host), live_(live)
{
}

// The one way by which the user's edits here enter the sound. It does not send anything; true
// tells the caller that the sound changed and a send may follow.
bool SoundEdits::applyEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                           const std::string& mergeKey)
{
    // An edit that changes nothing must leave no empty undo step.
    if (after == before)
        return false;
    // The new sound is in place before the history and the listeners hear of it, so whoever reads
    // the context then sees the edited state.
    context_.setEffect(after);
    host_.recordEdit(before, after, label, mergeKey);
    context_.editedSoundChanged();
    return true;
}

// Makes a single edit outside a drag. The value stored is the validated one, which may differ from
// the value asked for.
void SoundEdits::setParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    if (type == PCMParameterType::system || !context_.canEditParameters())
        return;
    const auto edit = parameterEdit(live_, context_, type, offset, value);
    // Edits of the same parameter in a row share a key such as type1:12 and become one undo step.
    const std::string mergeKey = fmt::format("{}:{}", type == PCMParameterType::patchable ? "type1" : "type2", offset);
    // If clamping brings the value back to the one already stored, nothing is recorded and nothing
    // is sent.
    if (!edit || !applyEdit(edit->before, edit->after, "Parameter", mergeKey))
        return;
    if (!live_.writesGoLive())
        return;
    // The value held before comes from the earlier sound, because the context already has the new
    // one.
    writeAndShow(live_, context_, host_, type, offset, edit->value, storedValue(edit->before, type, offset));
}

// Stores a value the device reported. It skips writableValue, so the value is neither clamped nor
// refused for missing metadata, and it is not sent back.
void SoundEdits::applyEchoedValue(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    // The device reports a value of its own: the next live write of any key must go out.
    live_.forgetLastWrites();
    const auto& current = context_.effect();
    if (!current)
        return;
    const auto changed = withParameter(*current, type, offset, value);
    if (!changed)
        return;
    context_.setEffect(*changed);
    context_.editedSoundChanged();
}

// False also when no baseline is loaded or one of the two sounds lacks the parameter.
bool SoundEdits::parameterDiffersFromBaseline(PCMParameterType type, int offset) const
{
    const auto& current = context_.effect();
    const auto& baseline = context_.soundRecord().loadedEffectBaseline();
    if (!current || !baseline || type == PCMParameterType::system)
        return false;
    const auto a = storedValue(*current, type, offset);
    const auto b = storedValue(*baseline, type, offset);
    return a && b && *a != *b;
}

// True only when the parameter stands at its baseline value and the factory sound has another one,
// which is the case where a revert goes to the factory value.
bool SoundEdits::canRevertParameterToBaseline(PCMParameterType type, int offset) const
{
    const auto factory = host_.factorySound();
    const auto& current = context_.effect();
    const auto& baseline = context_.soundRecord().loadedEffectBaseline();
    // While the value differs from the baseline, the baseline is the target of a revert and not
    // the factory sound.
    if (!factory || !current || !baseline || type == PCMParameterType::system ||
        parameterDiffersFromBaseline(type, offset))
        return false;
    const auto mine = storedValue(*current, type, offset);
    const auto factoryValue = storedValue(*factory, type, offset);
    return storedValue(*baseline, type, offset) && mine && factoryValue && *mine != *factoryValue;
}

// Reverts in two steps. With a baseline of 40, a factory value of 50 and a current value of 60,
// the first call gives 40 and the second 50; a third call goes back to 40, since 50 differs from
// the baseline.
void SoundEdits::revertParameterToBaseline(PCMParameterType type, int offset)
{
    if (!context_.canEditParameters())
        return;
    std::optional<PCMParameterValue> target;
    // The factory sound can be read without a test because canRevertParameterToBaseline has just
    // found one.
    if (canRevertParameterToBaseline(type, offset))
        target = storedValue(*host_.factorySound(), type, offset);
    else if (const auto& baseline = context_.soundRecord().loadedEffectBaseline(); baseline && type != PCMParameterType::system)
        target = storedValue(*baseline, type, offset);
    // A revert runs as an ordinary edit, with its undo step and its live write.
    if (target)
        setParameter(type, offset, *target);
}

// Changes the control in the editor's sound only; sendControlValue does the sending.
void SoundEdits::setControlValue(int index, uint8_t value)
{
    if (!context_.canEditParameters())
        return;
    const auto old = context_.effect();
    if (!old)
        return;
    const auto changed = withControlChanged(*old, index, [&](PCMCustomControl& c) { c.lastValue = value; });
    if (!changed)
        return;
    // The live lane is told the value from before the edit, and only when the edit changed
    // something.
    if (applyEdit(*old, *changed, controlEditLabel(index), fmt::format("control:{}", index)))
        if (const auto control = LiveEdits::customControlRecord(*old, index))
            live_.noteControlEdited(index, control->lastValue);
}

// Sends a value without storing it, so the sound must be changed through setControlValue.
void SoundEdits::sendControlValue(int index, uint8_t value)
{
    if (!context_.canEditParameters() || !live_.controlsGoLive())
        return;
    live_.sendControlValue(index, value);
    // The control may drive parameters through patches, whose cards would otherwise keep showing
    // old texts.
    refreshControlDisplays(uint8_t(index));
}

// Compares only the control's last value; a changed text does not count.
bool SoundEdits::controlDiffersFromBaseline(int index) const
{
    const auto& current = context_.effect();
    const auto& baseline = context_.soundRecord().loadedEffectBaseline();
    if (!current || !baseline)
        return false;
    const auto a = LiveEdits::customControlRecord(*current, index);
    const auto b = LiveEdits::customControlRecord(*baseline, index);
    return a && b && a->lastValue != b->lastValue;
}

// `field` selects which text of the control is set; with a null pointer nothing happens.
void SoundEdits::setControlText(int index, std::string PCMCustomControl::*field, const std::string& text)
{
    if (!context_.canEditParameters())
        return;
    const auto old = context_.effect();
    if (!old || !field)
        return;
    // Fitting the text to the device's field is the message's work; the editor keeps it as typed.
    const auto changed = withControlChanged(*old, index, [&](PCMCustomControl& c) { c.*field = text; });
    if (!changed)
        return;
    // The merge key is the one setControlValue uses, so value and text edits of one control in a
    // row become one undo step. The upload is scheduled only if the control's texts differ between
    // the two sounds.
    if (applyEdit(*old, *changed, controlEditLabel(index), fmt::format("control:{}", index)) &&
        LiveEdits::customControlTextsDiffer(*old, *changed, index))
        live_.scheduleControlNameUpload(index);
}

// The name can be edited only after a read has confirmed the sound in its register; otherwise the
// call does nothing.
void SoundEdits::setPresetName(const std::string& text)
{
    if (!context_.canEditParameters() || !context_.effect() || !host_.soundIsConfirmedInItsRegister())
        return;
    const PCMEffect old = *context_.effect();
    PCMEffect changed = old;
    // The text is cleaned and limited to 12 characters before it is compared, so typing beyond the
    // limit may change nothing and then leaves no undo step.
    changed.name = PCM91SysEx::sanitizedLexiconText(text, 12);
    applyEdit(old, changed, "Preset Name", "name");
}

// Stores a control value without an undo step or a send, then renews the cards of the parameters
// that the control drives.
void SoundEdits::applyControlValue(uint8_t index, uint8_t value)
{
    const auto& current = context_.effect();
    if (!current)
        return;
    const auto changed = withControlChanged(*current, index, [&](PCMCustomControl& c) { c.lastValue = value; });
    if (!changed)
        return;
    context_.setEffect(*changed);
    context_.editedSoundChanged();
    refreshControlDisplays(index);
}

// Looks for the connected patches whose source is this control and asks for new texts for their
// destinations. The stored parameter values stay the same; what moves is the value the patch
// produces on the device.
void SoundEdits::refreshControlDisplays(uint8_t index)
{
    const auto& current = context_.effect();
    if (!current)
        return;
    const uint8_t source = patchSourceCode(index);
    const uint8_t algorithm = current->algorithmID;
    // The list is copied because the host calls in the loop might replace the sound while it is
    // being walked.
    const std::vector<PCMPatch> patches = current->patches;
    for (const auto& patch : patches) {
        if (!patch.isConnected || patch.sourceIndex != source)
            continue;
        const auto entry = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex,
                                                          context_.parameterMetadata());
        if (!entry)
            continue;
        // Texts asked for earlier become stale first; in the other order the request made below
        // would be among them.
        host_.displayedValueMoved(algorithm, entry->key);
        // The sound is read again here, as the call before may have changed it.
        const auto& now = context_.effect();
        const auto value = now ? storedValue(*now, PCMParameterType(entry->key.type), entry->key.offset) : std::nullopt;
        if (value)
            host_.refreshDisplay(entry->key, *value);
    }
}

// Starts a drag and returns the token that the preview, commit and end calls must bring along.
// None means that the parameter cannot be dragged now.
std::optional<UUID> SoundEdits::beginDrag(PCMParameterType type, int offset)
{
    // The default value only probes whether the parameter may be written; the result is thrown
    // away.
    if (!context_.canEditParameters() || host_.soundIsBeingReplaced() || !live_.writableValue(type, offset, PCMParameterValue{}))
        return std::nullopt;
    return live_.beginGesture(keyOf(type, offset));
}

void SoundEdits::previewDrag(PCMParameterType type, int offset, const PCMParameterValue& value, const UUID& gesture)
{
    // A token that no longer matches belongs to a drag that was replaced or ended; it is cleared
    // and its value ignored.
    if (!live_.isCurrentGesture(gesture, keyOf(type, offset))) {
        live_.endGesture(gesture);
        return;
    }
    if (!context_.canEditParameters() || host_.soundIsBeingReplaced())
        return;
    const auto validated = live_.writableValue(type, offset, value);
    if (!validated || !live_.controlsGoLive())
        return;
    // The lane gets the value only; the message itself is built in sendDragPreview.
    live_.previewValue(keyOf(type, offset), *validated);
}

// Repeats the checks of previewDrag, since the drag may have ended or the sound may have changed
// between the two. False means the value was not taken.
bool SoundEdits::sendDragPreview(const PCMParameterKey& key, const PCMParameterValue& value)
{
    const auto type = PCMParameterType(key.type);
    if (!context_.canEditParameters() || host_.soundIsBeingReplaced() || !live_.hasCurrentGesture(key))
        return false;
    const auto validated = live_.writableValue(type, key.offset, value);
    if (!validated || !live_.controlsGoLive())
        return false;
    // The device's feedback is ignored for three preview intervals or for the fixed guard,
    // whichever is longer: an interval of 0.1 s asks for 0.3 s. Without it, echoes of older
    // previews could move the value during the drag.
    link_.extendHardwareFeedbackIgnore(context_.now() + std::max(3 * context_.timings().expertParameterPreviewInterval,
                                                                 EditorSessionPacing::previewWriteFeedbackGuard));
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::parameterValueMessage(context_.deviceID(), link_.wireProduct(), type, key.offset,
                                                    validated->tempoMode, validated->messageValue());
    } catch (const std::exception& error) {
        context_.showError(std::string("Live parameter preview: ") + error.what());
        // True means that the value has been dealt with, not that it went: the error is already
        // shown.
        return true;
    }
    if (const auto& current = context_.effect()) {
        host_.previewMovedDisplay(current->algorithmID, key);
        live_.settleDependentDisplays({key});
    }
    // A final write of this same value right after the drag is a repeat.
    live_.notePreviewSent(key, *validated);
    // The callback runs on a later turn, so it carries its own copy of the value sent.
    live_.sendPreviewValue(std::move(message), key, *validated,
                           [this, key, sent = *validated](const std::optional<std::string>& error) {
                               if (error) {
                                   context_.showError("Live parameter preview: " + *error);
                                   return;
                               }
                               // Once the drag is over, its end asks for the text of the final
                               // value, and a late answer here must not ask for an older one.
                               if (live_.hasCurrentGesture(key))
                                   host_.refreshDisplay(key, sent);
                           });
    return true;
}

// Ends a drag with the value it stopped at: one undo step in the editor and one final write to the
// device.
void SoundEdits::commitDrag(PCMParameterType type, int offset, const PCMParameterValue& value, const UUID& gesture)
{
    // This has to be worked out before endGesture, after which the token is no longer current.
    const bool current = live_.isCurrentGesture(gesture, keyOf(type, offset)) && !host_.soundIsBeingReplaced();
    live_.endGesture(gesture);
    if (!current || !context_.canEditParameters())
        return;
    // The device holds the drag's last preview it took, not the value the editor held before.
    const auto held = live_.takeHeldAfterPreviews(keyOf(type, offset));
    const auto edit = parameterEdit(live_, context_, type, offset, value);
    if (!edit)
        return;
    // Each drag is its own undo step.
    applyEdit(edit->before, edit->after, "Parameter",
              fmt::format("expert-drag:{}:{}:{}", rawValue(type), offset, gesture.uuidString()));
    // The result of applyEdit is not looked at on purpose of the device: a drag from 40 through 55
    // back to 40 changes nothing in the sound, but the last preview may have left 55 there, so the
    // write must still go.
    if (!live_.controlsGoLive())
        return;
    link_.extendHardwareFeedbackIgnore(context_.now() + EditorSessionPacing::finalWriteFeedbackGuard);
    // Without a record from the previews, the value from before the drag is the best knowledge of
    // what the device holds.
    writeAndShow(live_, context_, host_, type, offset, edit->value,
                 held ? held : storedValue(edit->before, type, offset));
}

// Ends a drag that brings no final value. With `commit` the value the editor still stores is
// written to the device; without it only the gesture is closed.
void SoundEdits::endDrag(const UUID& gesture, bool commit)
{
    const auto drag = live_.endGesture(gesture);
    // A drag begun on another sound must not write into the present one.
    if (!drag || !commit || !live_.isOfCurrentSound(*drag))
        return;
    const auto type = PCMParameterType(drag->key.type);
    const auto& current = context_.effect();
    const auto value = current ? storedValue(*current, type, drag->key.offset) : std::nullopt;
    // When controls do not go live there is nothing to put back on the device.
    if (!value || !live_.controlsGoLive())
        return;
    link_.extendHardwareFeedbackIgnore(context_.now() + EditorSessionPacing::finalWriteFeedbackGuard);
    // The device holds what the previews left; this puts the editor's value back.
    live_.writeParameter(type, drag->key.offset, *value, live_.takeHeldAfterPreviews(drag->key));
    host_.refreshDisplay(drag->key, *value);
}

// Changes one patch through `mutation` and schedules its upload. The edit is refused as a whole if
// the pivots would be out of order.
void SoundEdits::editPatch(int index, std::optional<UUID> gesture, const std::function<void(PCMPatch&)>& mutation)
{
    if (!context_.canEditParameters())
        return;
    const auto old = context_.effect();
    if (!old || index < 0 || size_t(index) >= old->patches.size())
        return;
    PCMEffect changed = *old;
    // The mutation works on a copy, so a refused edit leaves the sound untouched.
    mutation(changed.patches[size_t(index)]);
    // Tested before the pivots, so a call that changes nothing gives no message even if the patch
    // is already out of order.
    if (changed == *old)
        return;
    if (const auto reason = pivotSourcesProblem(changed.patches[size_t(index)])) {
        context_.showStatus(fmt::format("Patch {}: {}; the edit was not applied.", index + 1, *reason));
        context_.log(fmt::format("Patch {} edit rejected: {}", index + 1, *reason));
        return;
    }
    // All steps of one gesture merge into one undo step; without a gesture, edits of the same
    // patch in a row merge.
    const std::string mergeKey = gesture ? "gesture:" + gesture->uuidString() : fmt::format("patch:{}", index);
    applyEdit(*old, changed, fmt::format("Patch {}", index + 1), mergeKey);
    live_.schedulePatchUpload(index);
}

// Describes why the pivots are not acceptable, or returns none. Patches that are disconnected or
// have fewer than two points have no order to keep.
std::optional<std::string> SoundEdits::pivotSourcesProblem(const PCMPatch& patch)
{
    if (!patch.isConnected || patch.pointCount < 2)
        return std::nullopt;
    // pointCount may be larger than the number of points stored, so the smaller of the two bounds
    // the loop.
    const size_t count = std::min<size_t>(patch.pointCount, patch.points.size());
    bool rising = true;
    std::string positions;
    for (size_t i = 0; i < count; ++i) {
        // Equal positions count as an error too: 10, 40, 40 is refused, and the text lists all
        // three.
        if (i > 0 && patch.points[i].position <= patch.points[i - 1].position)
            rising = false;
        positions += (i ? " · " : "") + std::to_string(patch.points[i].position);
    }
    if (rising)
        return std::nullopt;
    return fmt::format("pivot Sources must rise from Pivot 1 to Pivot {} (would be {})", count, positions);
}

// Takes over a patch as the device reports it, without an undo step or an upload.
void SoundEdits::applyPatchAssignment(const PCMPatchAssignment& assignment)
{
    const auto& current = context_.effect();
    if (!current || assignment.patchID >= current->patches.size())
        return;
    PCMEffect changed = *current;
    PCMPatch& patch = changed.patches[assignment.patchID];
    // Either sign is enough for a disconnected patch: destination 127 or no points.
    const bool connected = assignment.destinationOffset != noDestinationOffset && assignment.pointCount != 0;
    std::vector<PCMStoredPatchPoint> points;
    for (const auto& point : assignment.points)
        points.push_back({point.position, point.value});
    bool tempoMode = false;
    if (connected) {
        const auto& list = context_.parameterMetadata();
        const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
            return m.key.type == rawValue(PCMParameterType::patchable) && m.key.offset == assignment.destinationOffset;
        });
        if (entry != list.end()) {
            patch.destinationListID = entry->destinationListID;
            patch.destinationListIndex = entry->destinationListIndex;
            // The tempo mode is taken from the destination parameter as the sound now stores it,
            // after a check that the sound has that parameter.
            tempoMode = assignment.destinationOffset < changed.type1Parameters.size() &&
                        changed.type1Parameters[assignment.destinationOffset].tempoMode;
        } else {
            // A destination that the metadata does not list is kept by its raw offset: offset 45
            // becomes index 45 in list 127.
            patch.destinationListID = 127;
            patch.destinationListIndex = assignment.destinationOffset;
        }
    }
    // A disconnected patch keeps its earlier destination list and index, since only the connected
    // branch sets them.
    patch.isConnected = connected;
    patch.tempoMode = tempoMode;
    patch.sourceIndex = assignment.sourceIndex;
    // The count is set to zero for a disconnected patch even if the answer carried points, which
    // are still stored below.
    patch.pointCount = connected ? assignment.pointCount : 0;
    patch.points = std::move(points);
    context_.setEffect(changed);
    context_.editedSoundChanged();
    context_.showStatus(connected ? fmt::format("PCM confirmed Patch {} destination.", assignment.patchID + 1)
                                  : fmt::format("PCM confirmed Patch {} is disconnected.", assignment.patchID + 1));
}

} // namespace ostrel
