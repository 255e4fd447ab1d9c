/*
 * Host moves enter through apply(), which remembers the value, marks it pending and, while this
 * instance drives the device with an effect loaded, resolves the index to a control or parameter
 * and writes device units. syncHostParameters() goes the other way and reports what the sound
 * holds. Both share lastAgreed_, kept in device units, so that a value one side has just set is
 * not sent back to it. After a project's state the order is forgetHostValues(),
 * restoreHostValues(), then the sync.
 */
#include "plugin/shared/Ostrel91Automation.h"

#include "editor/documents/SnapshotFadeDuration.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginSession.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace ostrel {

namespace {

// Positions in the effect's Type 2 list. ADJUST has its range ends at 13 and 14, custom control n
// at 16 + 3n and 17 + 3n, so control 2 uses 22 and 23.
constexpr int adjustRangePosition = 13;
constexpr int customRangePosition = 16;

// Rounds to the nearest step, halves away from zero: 0.5 over a span of 127 is 63.5 and gives 64.
int scaled(double v, int span)
{
    return static_cast<int>(std::lround(v * span));
}

// The Snapshots' status line, for the developer output.
std::string snapshotStatusLine(EditorSessionView& session)
{
    const auto* library = EditorSessionLibraryView::of(session);
    return library ? library->snapshotStatus() : std::string();
}

} // namespace

std::vector<SoftRowSlot> ostrel91SoftRowSlots(EditorSessionView& session)
{
    return SoftRowSlot::shown(session.loadedFactoryPresetForCurrentAlgorithm(), session.softRowPresentation());
}

Ostrel91Automation::Ostrel91Automation(std::shared_ptr<EditorSessionView> session,
                                       std::shared_ptr<Ostrel91InstanceControl> control,
                                       std::shared_ptr<UserDefaults> defaults)
    : session_(std::move(session)), control_(std::move(control)), defaults_(std::move(defaults)),
      writes_(std::make_shared<Ostrel91AutomatedWrites>(session_))
{
}

std::optional<SoftRowSlot> Ostrel91Automation::slotAt(int position) const
{
    // Matched by id, so a list that leaves out positions still finds the right slot.
    for (auto& slot : ostrel91SoftRowSlots(*session_))
        if (slot.id == position)
            return slot;
    return std::nullopt;
}

std::optional<EditorParameterMetadata> Ostrel91Automation::slotMetadata(const SoftRowSlot& slot) const
{
    return slot.mapState ? session_->mappedSoftRowMetadata(slot.displayName)
                         : session_->softRowMetadata(slot.assignment, slot.displayName);
}

std::optional<Ostrel91Automation::ControlTarget> Ostrel91Automation::controlTarget(int index)
{
    const auto& effect = session_->effect();
    if (!effect)
        return std::nullopt;
    int control = -1;
    if (index == 1) {
        control = PCMCustomControl::adjustID;
    } else if (index >= 3 && index < parameterCount) {
        const auto slot = slotAt(index - 3);
        if (!slot || !SoftRowSlot::isCustomControl(slot->assignment))
            return std::nullopt;
        // Custom controls are assigned from 0xE0 upwards: 0xE2 becomes control 2.
        control = slot->assignment - 0xE0;
    } else {
        return std::nullopt;
    }
    const size_t first = control == PCMCustomControl::adjustID ? adjustRangePosition
                                                               : static_cast<size_t>(customRangePosition + 3 * control);
    // The range lives in the Type 2 list; an effect too short for it has no range.
    if (effect->type2Parameters.size() <= first + 1)
        return std::nullopt;
    // The two ends may be stored in either order: 90 and 10 still give low 10 and high 90, so a
    // rising host value raises the device value.
    const int a = effect->type2Parameters[first];
    const int b = effect->type2Parameters[first + 1];
    return ControlTarget{control, std::min(a, b), std::max(a, b)};
}

std::optional<Ostrel91Automation::ParameterTarget> Ostrel91Automation::checkedParameter(PCMParameterType type,
                                                                                        int offset)
{
    const auto& effect = session_->effect();
    if (!effect)
        return std::nullopt;
    const PCMParameterKey key{static_cast<uint8_t>(type), offset};
    const auto& metadata = session_->editorMetadata();
    const auto entry = std::find_if(metadata.begin(), metadata.end(), [&](const EditorParameterMetadata& m) {
        return m.key == key && m.isEditableLive();
    });
    // A maximum of zero leaves no range to scale a host value over, so it counts as no target.
    if (entry == metadata.end() || entry->maximumValue == 0)
        return std::nullopt;
    // A Type 1 parameter in tempo mode has no target: host moves for it stay pending, and the sync
    // reports nothing for it.
    if (type == PCMParameterType::patchable && offset >= 0 &&
        static_cast<size_t>(offset) < effect->type1Parameters.size() &&
        effect->type1Parameters[static_cast<size_t>(offset)].tempoMode)
        return std::nullopt;
    return ParameterTarget{type, offset, entry->maximumValue};
}

std::optional<Ostrel91Automation::ParameterTarget> Ostrel91Automation::parameterTarget(int index)
{
    if (index == 2)
        return checkedParameter(PCMParameterType::patchable, 0);
    if (index < 3 || index >= parameterCount)
        return std::nullopt;
    const auto slot = slotAt(index - 3);
    // Custom controls belong to controlTarget(), so an index resolves to one kind of target at
    // most.
    if (!slot || SoftRowSlot::isCustomControl(slot->assignment) || !slot->labelIsDeviceConfirmed)
        return std::nullopt;
    const auto metadata = slotMetadata(*slot);
    if (!metadata)
        return std::nullopt;
    return checkedParameter(static_cast<PCMParameterType>(metadata->key.type), metadata->key.offset);
}

// The index must already be in range. An unchanged value returns before the callback, so a host
// that repeats itself does not mark the project's state as changed.
void Ostrel91Automation::setHostValue(int index, double value)
{
    auto& known = hostValues_[static_cast<size_t>(index)];
    if (known == value)
        return;
    known = value;
    if (hostValuesChanged)
        hostValuesChanged();
}

void Ostrel91Automation::apply(int index, double value)
{
    if (index < 0 || index >= parameterCount)
        return;
    // NaN and infinities become 0, so the rounding further down gets a finite number.
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // Remembered before anything can refuse it: the project keeps what the user set.
    setHostValue(index, v);
    auto& pending = pending_[static_cast<size_t>(index)];
    // Set before the checks and cleared once the value has found its target. A value turned away
    // below therefore stays pending, and syncHostParameters() tries it again.
    pending = true;
    if (!control_ || control_->state() != Ostrel91InstanceControl::State::active || !session_->effect())
        return;

    if (index == 0) {
        pending = false;
        // Twenty-four slots plus Off: 0 is Off, 0.25 gives Snapshot 6 and 1.0 gives Snapshot 24.
        const int n = scaled(v, snapshotCount);
        // Small moves that round to the same number do not recall the Snapshot again, which would
        // undo edits made since.
        if (lastAgreed_[0] == n)
            return;
        lastAgreed_[0] = n;
        // "Off" recalls nothing and deselects nothing.
        if (n == 0)
            return;
        // The host counts Snapshots from 1, the session from 0. An empty slot or the one already
        // active is not recalled, yet its number stays agreed.
        const auto& slots = session_->comparisonSnapshots();
        const auto slot = n - 1;
        if (static_cast<size_t>(slot) >= slots.size() || !slots[static_cast<size_t>(slot)] ||
            session_->activeComparisonSnapshotSlot() == slot)
            return;
        const double fade = defaults_ ? SnapshotFadeDuration::current(*defaults_).seconds() : 0.5;
        session_->recallComparisonSnapshot(slot, fade);
        // Lets the next sync tell this recall's arrival from a Snapshot chosen elsewhere.
        hostRecall_ = n;
        if (developerOutput) {
            const auto active = session_->activeComparisonSnapshotSlot();
            developerOutput(fmt::format("Ostrel 91 automation: Snapshot {} → active slot {}, status: {}, error: {}", n,
                                        active ? std::to_string(*active + 1) : "none",
                                        snapshotStatusLine(*session_),
                                        session_->errorText().value_or("none")));
        }
        return;
    }
    if (const auto control = controlTarget(index)) {
        pending = false;
        // With a range of 10 to 90, a host value of 0.5 gives 10 + 40 = 50. 0.501 rounds to the
        // same 50, so the comparison below stops a second write.
        const int device = control->low + scaled(v, control->high - control->low);
        if (lastAgreed_[static_cast<size_t>(index)] == device)
            return;
        lastAgreed_[static_cast<size_t>(index)] = device;
        writes_->applyAutomatedControl(control->control, static_cast<uint8_t>(std::clamp(device, 0, 255)));
        return;
    }
    // Parameters scale from zero: 0.25 of a maximum of 200 is 50. With neither kind of target the
    // method ends with the value still pending, to be applied by a later sync once the sound can
    // answer for this index.
    if (const auto parameter = parameterTarget(index)) {
        pending = false;
        const int device = scaled(v, parameter->maximum);
        if (lastAgreed_[static_cast<size_t>(index)] == device)
            return;
        lastAgreed_[static_cast<size_t>(index)] = device;
        writes_->applyAutomatedParameter(
            parameter->type, parameter->offset,
            PCMParameterValue::fromAbsoluteValue(static_cast<uint16_t>(std::clamp(device, 0, 65535))));
    }
}

int Ostrel91Automation::activeSnapshotNumber() const
{
    const auto active = session_->activeComparisonSnapshotSlot();
    return active ? *active + 1 : 0;
}

// Index 0 is refused because the sync handles the Snapshot by itself. The result comes from the
// loaded effect through the same targets that apply() writes to, so both directions use one range.
std::optional<Ostrel91Automation::SoundValue> Ostrel91Automation::soundValue(int index)
{
    const auto& effect = session_->effect();
    if (index < 1 || index >= parameterCount || !effect)
        return std::nullopt;
    if (const auto control = controlTarget(index)) {
        std::optional<int> raw;
        if (control->control == PCMCustomControl::adjustID) {
            raw = effect->adjust.lastValue;
        } else {
            for (const auto& custom : effect->customControls)
                if (custom.id == control->control)
                    raw = custom.lastValue;
            // The control's number is looked for as an id first and serves as a list index only
            // when that gave no value.
            if (!raw && static_cast<size_t>(control->control) < effect->customControls.size())
                raw = effect->customControls[static_cast<size_t>(control->control)].lastValue;
        }
        if (!raw)
            return std::nullopt;
        // A value outside the range counts as its nearest end. In a range of 10 to 90, 50 becomes
        // 40 / 80 = 0.5. When both ends are equal the divisor is 1 and the host value 0.
        const int agreed = std::clamp(*raw, control->low, control->high);
        return SoundValue{agreed, double(agreed - control->low) / std::max(control->high - control->low, 1)};
    }
    const auto parameter = parameterTarget(index);
    if (!parameter || parameter->offset < 0)
        return std::nullopt;
    const auto offset = static_cast<size_t>(parameter->offset);
    int agreed = 0;
    if (parameter->type == PCMParameterType::patchable && offset < effect->type1Parameters.size())
        agreed = effect->type1Parameters[offset].absoluteValue();
    else if (parameter->type == PCMParameterType::nonPatchable && offset < effect->type2Parameters.size())
        agreed = effect->type2Parameters[offset];
    else
        return std::nullopt;
    return SoundValue{agreed, double(std::min(parameter->maximum, agreed)) / std::max(parameter->maximum, 1)};
}

// Must round exactly as apply() does: restoreHostValues() compares the result with the sound to
// decide whether a saved value was already taken.
std::optional<int> Ostrel91Automation::deviceValue(int index, double value)
{
    if (const auto control = controlTarget(index))
        return control->low + scaled(value, control->high - control->low);
    if (const auto parameter = parameterTarget(index))
        return scaled(value, parameter->maximum);
    return std::nullopt;
}

void Ostrel91Automation::syncHostParameters()
{
    const bool drives = control_ && control_->state() == Ostrel91InstanceControl::State::active;
    const auto agree = [this, drives](int index, int agreed, double normalised) {
        // A host value that no sound took yet wins over the sound: applied once this instance
        // drives the device, left on the host until then.
        if (pending_[static_cast<size_t>(index)]) {
            if (drives && hostValues_[static_cast<size_t>(index)])
                apply(index, *hostValues_[static_cast<size_t>(index)]);
            return;
        }
        auto& last = lastAgreed_[static_cast<size_t>(index)];
        // Compared in device units, so the host keeps its finer value. If 0.501 was written as 50
        // and the sound now reads 50, nothing is reported and the host is not pulled back to 0.5.
        if (last == agreed)
            return;
        last = agreed;
        setHostValue(index, normalised);
        if (report)
            report(index, hasSynced_, normalised);
    };
    const int snapshot = activeSnapshotNumber();
    // After a reset lastSeenSnapshot_ is empty and differs from any number, 0 included, so the
    // first sync counts as a change.
    bool snapshotChanged = lastSeenSnapshot_ != snapshot;
    lastSeenSnapshot_ = snapshot;
    // If the host recalled 5 and 5 is now active, nothing is reported. If 7 is active instead, the
    // host hears 7 / 24. Either way the recall is used up.
    if (snapshotChanged && hostRecall_) {
        snapshotChanged = snapshot != *hostRecall_;
        hostRecall_.reset();
    }
    // A pending Snapshot must get through even when the active one has not changed, or it would
    // not be applied here.
    if (snapshotChanged || pending_[0])
        agree(0, snapshot, double(snapshot) / snapshotCount);
    for (int index = 1; index < parameterCount; ++index)
        if (const auto sound = soundValue(index))
            agree(index, sound->agreed, sound->normalised);
    // Set after the loop, so the reports of the first pass carry notifyHost false and those of
    // later passes true.
    hasSynced_ = true;
}

std::string Ostrel91Automation::snapshotNamesText() const
{
    std::string text;
    const auto& slots = session_->comparisonSnapshots();
    // Line breaks go between slots, empty ones included: A, an empty slot and B give A, two breaks
    // and B, so a name's line still tells its slot.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i > 0)
            text += '\n';
        if (slots[i])
            text += slots[i]->name;
    }
    return text;
}

std::optional<int> Ostrel91Automation::hostParameterIndex(const PCM91PluginAutomationTarget& target)
{
    switch (target.kind) {
    case PCM91PluginAutomationTarget::Kind::snapshot: return 0;
    case PCM91PluginAutomationTarget::Kind::adjust: return 1;
    case PCM91PluginAutomationTarget::Kind::softRow: break;
    }
    if (target.position < 0 || target.position > 9)
        return std::nullopt;
    // A slot that shows type 1, offset 0 is the mix, which has host parameter 2 of its own. Other
    // slots go by position: position 4 is index 7.
    if (const auto slot = slotAt(target.position); slot && !SoftRowSlot::isCustomControl(slot->assignment)) {
        const auto metadata = slotMetadata(*slot);
        if (metadata && metadata->key.type == 1 && metadata->key.offset == 0)
            return 2;
    }
    return target.position + 3;
}

// Clears the arrays directly, so hostValuesChanged does not run. Dropping the pending marks keeps
// moves meant for the previous sound from being applied to the new one.
void Ostrel91Automation::forgetHostValues()
{
    lastAgreed_.fill(std::nullopt);
    hostValues_.fill(std::nullopt);
    pending_.fill(false);
    lastSeenSnapshot_.reset();
    hostRecall_.reset();
    hasSynced_ = false;
}

// Relies on forgetHostValues() having run: a value the sound agrees with does not clear an older
// pending mark here.
void Ostrel91Automation::restoreHostValues(const std::vector<std::optional<double>>& saved)
{
    for (size_t i = 0; i < saved.size() && i < static_cast<size_t>(parameterCount); ++i) {
        // Left forgotten, so the next sync fills it in from the sound if the sound has a value for
        // it.
        if (!saved[i] || !std::isfinite(*saved[i]))
            continue;
        const int index = static_cast<int>(i);
        const double value = std::clamp(*saved[i], 0.0, 1.0);
        setHostValue(index, value);
        if (index == 0) {
            lastAgreed_[0] = scaled(value, snapshotCount);
            // Recording the active number keeps the next sync from seeing a change and reporting
            // over the saved Snapshot.
            lastSeenSnapshot_ = activeSnapshotNumber();
        } else if (const auto sound = soundValue(index); sound && deviceValue(index, value) == sound->agreed) {
            lastAgreed_[i] = sound->agreed;
        } else {
            pending_[i] = true;
        }
        if (report)
            report(index, false, value);
    }
}

} // namespace ostrel
