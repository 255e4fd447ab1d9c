#pragma once

#include "editor/presentation/PatchCurveGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ostrel {

// The transfer curve of one Dynamic MIDI patch: Source 0-127 across, Target 0-1024 up, with its
// pivots to drag. It changes nothing itself: every pivot move goes to `movePivot`, and the card
// hands the curve the patch again after each accepted edit. Without `movePivot` it is read-only.
// Main thread only.
class PatchCurve final : public juce::Component, public juce::SettableTooltipClient {
public:
    using MovePivot = std::function<void(const PatchPivotMove&)>;

    PatchCurve();

    void setPatch(const PCMPatch& patch, MovePivot movePivot);
    const PCMPatch& patch() const { return patch_; }
    bool isReadOnly() const { return !movePivot_; }
    const PatchCurveInteraction& pointer() const { return pointer_; }
    // The hand the pointer shows: open over a pivot it could take, closed while it drags one.
    enum class Hand { none, open, closed };
    Hand shownHand() const { return hand_; }
    // The drawing area inside the frame's margin.
    juce::Rectangle<int> drawingArea() const;
    // Where "Source 0" and "127" stand: under the plot, which the curve reaches to its corners.
    juce::Rectangle<int> axisLabelArea() const;
    PatchCurveGeometry geometry() const;

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    static constexpr int margin = 10;
    static constexpr int axisLabelHeight = 13;
    static constexpr int preferredHeight = int(PatchCurveGeometry::drawingHeight) + 2 * margin + axisLabelHeight;
    static constexpr const char* dragHelp = "Drag a pivot: across for its Source, up and down for its Target.";

private:
    PatchCurvePoint local(const juce::MouseEvent& event) const;
    void drag(const juce::MouseEvent& event);
    void showHand(bool show);
    void setHand(Hand hand);

    PCMPatch patch_;
    MovePivot movePivot_;
    PatchCurveInteraction pointer_;
    Hand hand_ = Hand::none;
    // Drawn here once per curve: the toolkit's own dragging hand is decoded from a GIF by a reader
    // that indexes before its buffer, and it has no closed hand at all.
    std::optional<juce::MouseCursor> openHand_;
    std::optional<juce::MouseCursor> closedHand_;
};

} // namespace ostrel
