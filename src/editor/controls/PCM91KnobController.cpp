/*
 * Turns the bound value into a pointer angle and a number of lit ticks, and turns drags back into
 * values. The value itself lives behind the binding and is read anew for each query; the
 * controller keeps only the value at which a drag began. That origin stays until dragEnded, so
 * each drag has to be ended before the next one starts.
 */
#include "editor/controls/PCM91KnobController.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/controls/PCM91WholeNumberText.h"

#include <cmath>
#include <stdexcept>

namespace ostrel {

PCM91KnobController::PCM91KnobController(PCM91ValueBinding binding, double lower, double upper, double step,
                                         std::function<void(double)> onChange)
    : binding_(std::move(binding)), lower_(lower), upper_(upper), step_(step), onChange_(std::move(onChange))
{
    if (!binding_.isComplete())
        throw std::invalid_argument("A knob binding needs a getter and a setter.");
}

double PCM91KnobController::fraction() const
{
    // An empty range divides by zero here, so both callers check the bounds before they use the
    // result.
    return (value() - lower_) / (upper_ - lower_);
}

double PCM91KnobController::valueAngle() const
{
    // The test !(f > 0) below is also true for NaN, which a plain f <= 0 would let through.
    const double f = fraction();
    // An empty or reversed range, and anything at or below the lower bound, points to the start.
    if (!(upper_ > lower_) || !(f > 0))
        return -135.0;
    if (f > 1)
        return 135.0;
    return 270.0 * f - 135.0;
}

int PCM91KnobController::litCount() const
{
    const double f = fraction();
    if (!(upper_ > lower_) || !(f > 0))
        return 0;
    if (f > 1)
        return 10;
    // Rounds to the nearest tick, halves upwards: a fraction of 0.25 gives 2.5 and lights 3.
    return static_cast<int>(std::round(10.0 * f));
}

void PCM91KnobController::dragChanged(double dx, double dy)
{
    if (!dragOrigin_)
        dragOrigin_ = value();
    // dx and dy are totals since the drag began, so they are added to the origin, not to the
    // current value. With a range of 0 to 100, 60 points upwards (dy = -60) add 50.
    const double raw = *dragOrigin_ + (upper_ - lower_) * (horizontalDragWeight * dx - dy) / dragPointsForRange;
    // The grid counts from zero, not from the lower bound. A step that is no grid leaves the value
    // as dragged.
    double next = (step_ > 0 && std::isfinite(step_)) ? step_ * std::round(raw / step_) : raw;
    // Clamping follows the rounding, so a bound that is off the grid can still be reached. The
    // negated test also sends NaN to the lower bound.
    if (!(next > lower_))
        next = lower_;
    else if (upper_ < next)
        next = upper_;
    // The binding is written first, so onChange already finds the new value stored.
    binding_.set(next);
    if (onChange_)
        onChange_(next);
}

std::string PCM91KnobController::accessibilityValueText() const
{
    return pcm91WholeNumberText(value());
}

PCM91KnobController::Appearance PCM91KnobController::appearance(bool isLiveResizing)
{
    Appearance look;
    look.litTick = PCM91Palette::accentCyan;
    look.unlitTick = PCM91Palette::mutedSteel.withOpacity(0.34);
    look.bodyIsRadialGradient = !isLiveResizing;
    look.bodyPlain = PCM91Colour::grey(0.13);
    look.bodyOutline = {!isLiveResizing, PCM91Colour::white(0.26), 1.0};
    look.bodyShadow = {!isLiveResizing, PCM91Colour::black(0.65), 5.0, 0.0, 3.0};
    look.pointer = PCM91Palette::accentCyan;
    look.pointerGlow = {!isLiveResizing, PCM91Palette::accentCyan.withOpacity(0.65), 2.0, 0.0, 0.0};
    return look;
}

} // namespace ostrel
