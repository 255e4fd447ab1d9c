/*
 * Runs a star that unfolds and folds a cell's further parameters, and works out its hover size,
 * tooltip and colours. Folding and unfolding go through setUnfolded, which keeps the registry in
 * step, so a fold started by the registry takes the same path as a click. The hover animation has
 * no timer here: its size is computed from the clock whenever it is asked for.
 */
#include "editor/controls/PCM91SubParameterStarController.h"

#include "editor/controls/PCM91Palette.h"

#include <algorithm>

namespace ostrel {

namespace {

// The ease-out timing curve, a cubic Bézier through (0, 0), (0, 0), (0.58, 1), (1, 1): the
// progress at a fraction of the duration.
double easeOut(double time)
{
    if (time <= 0)
        return 0;
    if (time >= 1)
        return 1;
    auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x(t) rises monotonically from 0 to 1: find the t where it meets the time by bisection.
    double low = 0;
    double high = 1;
    // Forty halvings narrow t to about 1e-12. A time of 0.5 meets the curve at t ≈ 0.626, which
    // gives a progress of about 0.68.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (bezier(mid, 0.0, 0.58) < time ? low : high) = mid;
    }
    return bezier((low + high) / 2, 0.0, 1.0);
}

} // namespace

PCM91SubParameterStarController::PCM91SubParameterStarController(const MainQueue& clock, std::string cellName,
                                                                 std::vector<std::string> others, bool marksChange,
                                                                 PCM91OpenStarRegistry& registry, UUID foldID)
    : clock_(clock), registry_(registry), cellName_(std::move(cellName)), others_(std::move(others)),
      marksChange_(marksChange), foldID_(foldID)
{
}

PCM91SubParameterStarController::~PCM91SubParameterStarController()
{
    // The registered fold captures `this`, so it must not outlive the star.
    registry_.remove(foldID_);
}

void PCM91SubParameterStarController::click()
{
    // Any fold starts this interval, whether by click, registry or page change, so a click right
    // after it does not unfold the star again.
    if (foldedAt_ && clock_.now() - *foldedAt_ < refoldInterval)
        return;
    setUnfolded(!unfolded_);
}

void PCM91SubParameterStarController::setUnfolded(bool unfolded)
{
    if (unfolded == unfolded_)
        return;
    // Set before the registry and the callback are reached, so a nested call with the same state
    // returns at once.
    unfolded_ = unfolded;
    if (unfolded) {
        registry_.append(foldID_, [this] { setUnfolded(false); });
    } else {
        foldedAt_ = clock_.now();
        registry_.remove(foldID_);
    }
    if (onUnfoldedChanged)
        onUnfoldedChanged(unfolded);
}

void PCM91SubParameterStarController::setPageIsActive(bool active)
{
    if (active == pageIsActive_)
        return;
    pageIsActive_ = active;
    // Only folds: a page that becomes active again leaves its stars folded.
    if (!active)
        setUnfolded(false);
}

void PCM91SubParameterStarController::leaveViewTree()
{
    registry_.remove(foldID_);
    setUnfolded(false);
}

void PCM91SubParameterStarController::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    // A reversal midway starts from the size shown now.
    scaleFrom_ = hoverScale();
    // Must follow the line above, since hoverScale still reads the old target and start time.
    scaleTo_ = hovered ? hoveredScale : 1.0;
    scaleChangedAt_ = clock_.now();
    hovered_ = hovered;
}

double PCM91SubParameterStarController::hoverScale() const
{
    // Before the first hover and once the duration is over, the size is exactly the target.
    if (!isHoverAnimating())
        return scaleTo_;
    const double progress = easeOut((clock_.now() - *scaleChangedAt_) / hoverAnimationDuration);
    return scaleFrom_ + (scaleTo_ - scaleFrom_) * progress;
}

bool PCM91SubParameterStarController::isHoverAnimating() const
{
    return scaleChangedAt_ && clock_.now() - *scaleChangedAt_ < hoverAnimationDuration;
}

std::string PCM91SubParameterStarController::tooltip() const
{
    std::string text = cellName_ + " has more parameters here: ";
    for (size_t i = 0; i < others_.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += others_[i];
    }
    text += ". Click ✱ to unfold them; Esc or ✱ folds them again. On the VOR 91: Load/✱.";
    if (marksChange_)
        text += " A white ✱: one of them differs from the loaded preset.";
    return text;
}

std::string PCM91SubParameterStarController::accessibilityLabel() const
{
    return "Unfold " + cellName_;
}

PCM91SubParameterStarController::Appearance PCM91SubParameterStarController::appearance(bool isLiveResizing) const
{
    // One colour serves both the symbol and its glow, so a marked star glows white too.
    const PCM91Colour symbol = marksChange_ ? PCM91Colour::white() : PCM91Palette::accentCyan;
    return {symbol, {!isLiveResizing, symbol.withOpacity(0.75), 3.0, 0.0, 0.0}, hoverScale()};
}

} // namespace ostrel
