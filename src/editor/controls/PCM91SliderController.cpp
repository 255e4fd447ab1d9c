/*
 * Turns pointer positions, arrow keys and accessibility steps into values on a step grid and hands
 * them to the owner through a binding or a transaction. A drag runs through beginDrag, updateDrag
 * and then endDrag or clearDrag, with `drag_` holding its last snapped value. Owner callbacks can
 * call back into the controller, so the drag state is changed before they run. `observedValue_`
 * keeps the last known current value, by which watchCurrentValue notices a change.
 */
#include "editor/controls/PCM91SliderController.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/controls/PCM91WholeNumberText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ostrel {

namespace {

// Runs before the delegated constructor, which already calls the getter through currentValue.
PCM91SliderController::Binding checkedBinding(PCM91SliderController::Binding binding)
{
    if (!binding.value.isComplete())
        throw std::invalid_argument("A slider binding needs a getter and a setter.");
    return binding;
}

double validStep(double step)
{
    // Zero, negative and NaN steps all fail this comparison and become the minimum, so snap never
    // divides by zero.
    return step > PCM91SliderController::minimumStep ? step : PCM91SliderController::minimumStep;
}

} // namespace

PCM91SliderController::PCM91SliderController(Interaction interaction, double value, double lower, double upper,
                                             double step)
    : interaction_(std::move(interaction)), sourceValue_(value), lower_(lower), upper_(upper), step_(validStep(step))
{
    if (!std::isfinite(lower) || !std::isfinite(upper) || lower > upper)
        throw std::invalid_argument("A slider needs a finite range whose lower bound is not above its upper bound.");
    observedValue_ = currentValue();
}

PCM91SliderController::PCM91SliderController(Binding binding, double lower, double upper, double step)
    : PCM91SliderController(Interaction{checkedBinding(std::move(binding))}, 0.0, lower, upper, step)
{
    // The binding's value as it was at construction; binding mode never reads it again.
    sourceValue_ = std::get<Binding>(interaction_).value.get();
}

PCM91SliderController::PCM91SliderController(double value, double lower, double upper, double step,
                                             Transaction transaction)
    : PCM91SliderController(Interaction{std::move(transaction)}, value, lower, upper, step)
{
}

double PCM91SliderController::snap(double value, double lower, double upper, double step)
{
    // NaN and both infinities go to the lower bound; positive infinity does not end at the upper
    // one.
    if (!std::isfinite(value))
        return lower;
    double clamped = std::max(lower, value);
    if (upper < clamped)
        clamped = upper;
    // std::round rounds half away from zero: 63.5 → 64, 62.5 → 63.
    const double snapped = lower + step * std::round((clamped - lower) / step);
    if (snapped <= lower)
        return lower;
    // The upper bound need not lie on the grid: for 0 to 10 in steps of 4, the value 10 rounds to
    // 3 steps, or 12, and comes back as 10, while 9 gives 8.
    if (upper < snapped)
        return upper;
    return snapped;
}

double PCM91SliderController::currentValue() const
{
    if (const auto* binding = std::get_if<Binding>(&interaction_))
        return snap(binding->value.get());
    return snap(sourceValue_);
}

double PCM91SliderController::shownValue() const
{
    return drag_ ? drag_->value : currentValue();
}

void PCM91SliderController::setSourceValue(double value)
{
    sourceValue_ = value;
    watchCurrentValue();
}

void PCM91SliderController::watchCurrentValue()
{
    const double now = currentValue();
    // Snapped values are compared: with steps of 1 from 0, a source that goes from 63.2 to 63.4
    // changes nothing here.
    if (now == observedValue_)
        return;
    // Stored before clearDrag calls the owner, who may report a value again. That cancel asks for
    // no restore, which would put the old value over the new one.
    observedValue_ = now;
    // Someone else moved the value under a running drag: the drag no longer means anything. A
    // change to the value the drag shows is the drag's own and does not count.
    if (drag_ && now != drag_->value)
        clearDrag(false);
}

void PCM91SliderController::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled) {
        focused_ = false;
        clearDrag(true);
    }
}

void PCM91SliderController::leaveViewTree()
{
    // A press that never changed the value has nothing to put back, so it cancels without a
    // restore.
    clearDrag(drag_ && drag_->hasPreviewed);
}

void PCM91SliderController::setMarks(bool marksChange, bool marksFoundChange, bool linked)
{
    marksChange_ = marksChange;
    marksFoundChange_ = marksFoundChange;
    linked_ = linked;
}

void PCM91SliderController::pointerDown(double x, double width)
{
    if (!enabled_)
        return;
    focused_ = true;
    // If the owner refuses, `drag_` stays empty and the updates and the end that follow return at
    // once.
    beginDrag();
    updateDrag(valueAt(x, width));
}

void PCM91SliderController::pointerDragged(double x, double width)
{
    if (enabled_)
        updateDrag(valueAt(x, width));
}

void PCM91SliderController::pointerUp(double x, double width)
{
    if (!enabled_)
        return;
    updateDrag(valueAt(x, width));
    endDrag();
}

double PCM91SliderController::valueAt(double x, double width) const
{
    // Half a thumb is left out at each end, so the pointer matches the thumb's centre: at width
    // 112, x = 56 gives (56 - 6) / 100 = 0.5, or 63.5 in a range of 0 to 127. The floor of 1
    // avoids a division by zero in a view no wider than the thumb.
    const double fraction = std::clamp((x - thumbDiameter / 2) / std::max(width - thumbDiameter, 1.0), 0.0, 1.0);
    return lower_ + fraction * (upper_ - lower_);
}

void PCM91SliderController::beginDrag()
{
    if (drag_)
        return;
    if (auto* transaction = std::get_if<Transaction>(&interaction_)) {
        auto token = transaction->begin ? transaction->begin() : std::nullopt;
        // `drag_` is tested again because begin runs the owner's code, which may have started a
        // drag. A transaction without a begin counts as refused.
        if (!token || drag_)
            return; // refused: the whole gesture does nothing
        drag_ = ActiveDrag{token, currentValue(), false};
        return;
    }
    drag_ = ActiveDrag{std::nullopt, currentValue(), false};
}

void PCM91SliderController::updateDrag(double value)
{
    if (!drag_)
        return;
    const double snapped = snap(value);
    // One preview per value, however many mouse events it takes to cross a step.
    if (snapped == drag_->value)
        return;
    // Stored before any callback: an owner that reports this value straight back then matches the
    // drag in watchCurrentValue and does not clear it.
    drag_->value = snapped;
    drag_->hasPreviewed = true;
    if (auto* binding = std::get_if<Binding>(&interaction_)) {
        binding->value.set(snapped);
        observedValue_ = currentValue();
        return;
    }
    auto& transaction = std::get<Transaction>(interaction_);
    // A copy, since showPreviewValue may end the drag and with it the stored token.
    const auto token = drag_->token;
    if (!token)
        return;
    if (transaction.showPreviewValue)
        transaction.showPreviewValue(snapped);
    // The owner may have ended the gesture while it showed the value.
    if (transaction.preview && drag_ && drag_->token == token)
        transaction.preview(*token, snapped);
}

void PCM91SliderController::endDrag()
{
    if (!drag_)
        return;
    const ActiveDrag ended = *drag_;
    drag_.reset();
    if (auto* binding = std::get_if<Binding>(&interaction_)) {
        if (ended.hasPreviewed && binding->onCommit)
            binding->onCommit();
        return;
    }
    auto& transaction = std::get<Transaction>(interaction_);
    if (!ended.token)
        return;
    // A press and release on the value already shown previews nothing, so it ends as a cancel, not
    // as a commit.
    if (ended.hasPreviewed) {
        if (transaction.commit)
            transaction.commit(*ended.token, ended.value);
    } else if (transaction.cancel) {
        transaction.cancel(*ended.token, false);
    }
    // Comes after the commit, so the owner has the new value before it is told to stop showing the
    // preview.
    if (transaction.showPreviewValue)
        transaction.showPreviewValue(std::nullopt);
}

void PCM91SliderController::clearDrag(bool restore)
{
    if (!drag_)
        return;
    const ActiveDrag ended = *drag_;
    drag_.reset();
    // In binding mode the drag just stops: values written so far stay, and onCommit does not run.
    auto* transaction = std::get_if<Transaction>(&interaction_);
    if (!transaction || !ended.token)
        return;
    if (transaction->showPreviewValue)
        transaction->showPreviewValue(std::nullopt);
    if (transaction->cancel)
        transaction->cancel(*ended.token, restore);
}

void PCM91SliderController::applyValue(double value)
{
    const double snapped = snap(value);
    if (snapped == currentValue())
        return;
    if (auto* binding = std::get_if<Binding>(&interaction_)) {
        binding->value.set(snapped);
        observedValue_ = currentValue();
    } else if (auto& transaction = std::get<Transaction>(interaction_); transaction.apply) {
        // The controller goes on holding its old value until the owner answers with
        // setSourceValue.
        transaction.apply(snapped);
    }
}

bool PCM91SliderController::keyPressed(Key key)
{
    if (!enabled_ || !focused_)
        return false;
    const bool down = key == Key::left || key == Key::down;
    applyValue(shownValue() + (down ? -step_ : step_));
    // Handled even at the end of the range: at 127 of 0 to 127 in steps of 1, a step up asks for
    // 128, which snaps back to 127 and writes nothing.
    return true;
}

std::string PCM91SliderController::accessibilityValueText() const
{
    return pcm91WholeNumberText(shownValue());
}

void PCM91SliderController::accessibilityIncrement()
{
    if (enabled_)
        applyValue(shownValue() + step_);
}

void PCM91SliderController::accessibilityDecrement()
{
    if (enabled_)
        applyValue(shownValue() - step_);
}

PCM91SliderController::Geometry PCM91SliderController::geometry(double width) const
{
    Geometry g;
    const double span = upper_ - lower_;
    // Equal bounds are allowed; the thumb then rests at the left end.
    g.fraction = span > 0 ? std::clamp((shownValue() - lower_) / span, 0.0, 1.0) : 0.0;
    g.travel = std::max(width - thumbDiameter, 1.0);
    // Mirrors valueAt: at width 112, a fraction of 0.5 fills 50 and puts the thumb's centre at 56.
    g.fillWidth = g.travel * g.fraction;
    // The fill reaches the thumb's centre and never vanishes.
    g.fillCapsuleWidth = std::max(g.fillWidth + thumbDiameter / 2, 2.0);
    g.thumbCentre = g.fillWidth + thumbDiameter / 2;
    return g;
}

PCM91SliderController::Appearance PCM91SliderController::appearance() const
{
    const PCM91Colour fill = linked_ ? PCM91Palette::linkedGreen : PCM91Palette::accentCyan;
    Appearance look;
    look.track = PCM91Palette::mutedSteel.withOpacity(enabled_ ? 0.3 : 0.15);
    look.fill = fill.withOpacity(enabled_ ? 0.82 : 0.24);
    if (!enabled_)
        look.thumbFill = PCM91Palette::surfaceLow;
    else if (marksChange_)
        look.thumbFill = PCM91Colour::white();
    else if (marksFoundChange_)
        look.thumbFill = PCM91Palette::highlightCyan;
    else
        look.thumbFill = PCM91Palette::surfaceHigh;
    look.thumbStroke = fill.withOpacity(enabled_ ? 0.92 : 0.28);
    look.opacity = enabled_ ? 1.0 : 0.58;
    return look;
}

} // namespace ostrel
