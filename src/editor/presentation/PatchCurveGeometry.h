#pragma once

#include "platform/UUID.h"
#include "protocol/PCMPatch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct PatchCurvePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PatchCurvePoint&, const PatchCurvePoint&) = default;
};

// The plot of a patch's transfer curve in a drawing area of the given size: Source 0-127 from
// left to right, Target 0-1024 from bottom to top, 7 points inside every edge.
struct PatchCurveGeometry {
    double width = 0;
    double height = 120;

    static constexpr double plotInset = 7;
    static constexpr double hitRadius = 14;
    static constexpr double drawingHeight = 120;

    double plotWidth() const;
    double plotHeight() const;
    // A stored Target above 1024 is drawn at the top.
    PatchCurvePoint point(const PCMStoredPatchPoint& pivot) const;
    // The pivot in use nearest to `location` within the hit radius; the lower index wins a tie.
    std::optional<int> nearestPivot(const PCMPatch& patch, PatchCurvePoint location) const;
    // Where dragging pivot p to `location` puts it: between its neighbours, Target 0-1024.
    PCMStoredPatchPoint pivotValue(const PCMPatch& patch, int pivot, PatchCurvePoint location) const;

    // The highlighted pivot's label: "Source 64 · Target 512", placed beside it.
    struct Label {
        std::string text;
        bool trailingAnchor = false; // right-aligned to x
        double x = 0;
        double centreY = 0;
        friend bool operator==(const Label&, const Label&) = default;
    };
    Label label(const PCMStoredPatchPoint& pivot) const;

    friend bool operator==(const PatchCurveGeometry&, const PatchCurveGeometry&) = default;
};

// One pivot move of a drag, as the card hands it to the session.
struct PatchPivotMove {
    int pivot = 0;
    uint8_t position = 0;
    uint16_t value = 0;
    UUID dragID;
    friend bool operator==(const PatchPivotMove&, const PatchPivotMove&) = default;
};

// The pointer on a curve: hovering highlights a pivot, a press within the hit radius starts a
// drag of that pivot, and every movement that changes its stored position or value is one move,
// all moves of one drag under one identifier. A read-only curve ignores the pointer.
class PatchCurveInteraction {
public:
    // Pointer at `location` (none: it left the view). True when the open hand should show.
    bool hover(const PCMPatch& patch, std::optional<PatchCurvePoint> location, const PatchCurveGeometry& geometry,
               bool readOnly);
    std::optional<PatchPivotMove> dragChanged(const PCMPatch& patch, PatchCurvePoint start, PatchCurvePoint location,
                                              const PatchCurveGeometry& geometry, bool readOnly);
    void dragEnded(const PCMPatch& patch, PatchCurvePoint location, const PatchCurveGeometry& geometry);

    std::optional<int> draggedPivot() const { return dragged_; }
    std::optional<int> hoveredPivot() const { return hovered_; }
    std::optional<int> highlightedPivot() const { return dragged_ ? dragged_ : hovered_; }
    const UUID& dragID() const { return dragID_; }

private:
    std::optional<int> dragged_;
    std::optional<int> hovered_;
    UUID dragID_ = UUID::random();
};

} // namespace ostrel
