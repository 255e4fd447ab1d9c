/*
 * Maps between stored patch points and drawing coordinates, and turns pointer movement into pivot
 * moves. The geometry holds only a size; the interaction remembers the hovered and the dragged
 * pivot by index, plus the identifier of the drag. A drag runs through dragChanged() calls and
 * must finish with dragEnded(), or the next press continues with the old pivot. Nothing here
 * changes the patch: the caller applies each move and passes the current patch in again.
 */
#include "editor/presentation/PatchCurveGeometry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace ostrel {
namespace {

int inUse(const PCMPatch& patch)
{
    // The count field and the stored points can disagree, so the smaller one bounds every index
    // into points.
    return std::min<int>(patch.pointCount, int(patch.points.size()));
}

} // namespace

double PatchCurveGeometry::plotWidth() const
{
    // At least 1, because pivotValue() divides by it: a width of 10 would otherwise give -4.
    return std::max(width - 2 * plotInset, 1.0);
}

double PatchCurveGeometry::plotHeight() const
{
    return std::max(height - 2 * plotInset, 1.0);
}

PatchCurvePoint PatchCurveGeometry::point(const PCMStoredPatchPoint& pivot) const
{
    // Screen y grows downwards, so the value is inverted. With a height of 120 the plot is 106
    // high, and value 512 lands at 7 + 0.5 * 106 = 60.
    return {plotInset + pivot.position / 127.0 * plotWidth(),
            plotInset + (1.0 - std::min<double>(pivot.value, 1024) / 1024.0) * plotHeight()};
}

std::optional<int> PatchCurveGeometry::nearestPivot(const PCMPatch& patch, PatchCurvePoint location) const
{
    std::optional<int> nearest;
    double best = 0;
    for (int i = 0; i < inUse(patch); ++i) {
        const auto p = point(patch.points[size_t(i)]);
        const double distance = std::hypot(p.x - location.x, p.y - location.y);
        if (!nearest || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    // The radius is tested once, on the overall nearest pivot, and a distance of exactly 14 still
    // hits. With no pivot in use the result is none.
    if (nearest && best <= hitRadius)
        return nearest;
    return std::nullopt;
}

PCMStoredPatchPoint PatchCurveGeometry::pivotValue(const PCMPatch& patch, int pivot, PatchCurvePoint location) const
{
    const int count = inUse(patch);
    // A pivot stays strictly between its neighbours where there is room: neighbours at 40 and 80
    // allow 41 to 79. The first and last pivots may go to 0 and 127.
    const int low = pivot <= 0 ? 0 : patch.points[size_t(pivot - 1)].position + 1;
    const int high = pivot + 1 >= count ? 127 : patch.points[size_t(pivot + 1)].position - 1;
    const double position = std::trunc((location.x - plotInset) / plotWidth() * 127.0);
    const double value = std::trunc((1.0 - (location.y - plotInset) / plotHeight()) * 1024.0);
    // Clamping happens in double, before the narrowing casts, since a pointer far outside the plot
    // gives values the integer types cannot hold. std::clamp needs its bounds in order, so high is
    // raised to low when the neighbours leave no gap.
    return {uint8_t(std::clamp<double>(position, low, std::max(high, low))),
            uint16_t(std::clamp<double>(value, 0, 1024))};
}

PatchCurveGeometry::Label PatchCurveGeometry::label(const PCMStoredPatchPoint& pivot) const
{
    const auto p = point(pivot);
    Label label;
    label.text = fmt::format("Source {} \u00b7 Target {}", pivot.position, pivot.value);
    // Past 60 percent of the width the label moves to the left of the pivot, so its text runs away
    // from the right edge. At width 200 that begins just beyond x = 120.
    label.trailingAnchor = p.x > 0.6 * width;
    label.x = label.trailingAnchor ? p.x - 10 : p.x + 10;
    label.centreY = std::min(std::max(p.y - 14, 8.0), height - 8);
    return label;
}

bool PatchCurveInteraction::hover(const PCMPatch& patch, std::optional<PatchCurvePoint> location,
                                  const PatchCurveGeometry& geometry, bool readOnly)
{
    if (!location) {
        hovered_.reset();
        return false;
    }
    // During a drag the hovered pivot is frozen, so passing near another pivot does not change the
    // highlight or the cursor.
    if (readOnly || dragged_)
        return hovered_.has_value() && !readOnly;
    hovered_ = geometry.nearestPivot(patch, *location);
    return hovered_.has_value();
}

std::optional<PatchPivotMove> PatchCurveInteraction::dragChanged(const PCMPatch& patch, PatchCurvePoint start,
                                                                 PatchCurvePoint location,
                                                                 const PatchCurveGeometry& geometry, bool readOnly)
{
    if (readOnly)
        return std::nullopt;
    // The pivot is looked up from where the press began, not from the current location, and is
    // kept for the rest of the drag. Each newly caught pivot gets a fresh identifier.
    if (!dragged_) {
        dragged_ = geometry.nearestPivot(patch, start);
        if (dragged_)
            dragID_ = UUID::random();
    }
    // The patch may have lost points since the drag began, so the remembered index is checked
    // again on every call.
    if (!dragged_ || *dragged_ >= inUse(patch))
        return std::nullopt;
    const auto moved = geometry.pivotValue(patch, *dragged_, location);
    const auto& stored = patch.points[size_t(*dragged_)];
    // Small pointer movements often truncate to the values already stored; those produce no move.
    if (moved == stored)
        return std::nullopt;
    return PatchPivotMove{*dragged_, moved.position, moved.value, dragID_};
}

void PatchCurveInteraction::dragEnded(const PCMPatch& patch, PatchCurvePoint location,
                                      const PatchCurveGeometry& geometry)
{
    // Hover was frozen during the drag, so it is computed anew from the release location.
    dragged_.reset();
    hovered_ = geometry.nearestPivot(patch, location);
}

} // namespace ostrel
