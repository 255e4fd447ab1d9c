/*
 * Draws a patch as a line through its pivots and turns mouse gestures into requests to move one.
 * Mouse events are shifted into plot coordinates by local() and handed to pointer_, which keeps
 * the hover and drag state between events. What pointer_ then reports decides the hand cursor, the
 * highlighted pivot and whether movePivot_ is called. Painting and hit testing both take a fresh
 * geometry() built from the current drawing area, so they stay in step after a resize.
 */
#include "ui/edit/matrix/PatchCurve.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);
const juce::Colour plotFill = PCM91Theme::colour(PCM91Palette::lcdBlue.withOpacity(0.46));
const juce::Colour accent = PCM91Theme::colour(PCM91Palette::accentBlue);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);

// 16 x 16 hands, hot spot in the palm: '#' outline, '.' fill, ' ' clear.
constexpr const char* openHandPixels[16] = {
    "       ##       ",
    "   ## #..###    ",
    "  #..##..#..#   ",
    "  #..##..#..# # ",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........# ",
    " #............# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
};
constexpr const char* closedHandPixels[16] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "    ## ## ##    ",
    "   #..#..#..##  ",
    "   #.........#.#",
    "    #..........#",
    "   ##..........#",
    "  #............#",
    "  #...........# ",
    "   #..........# ",
    "    #........#  ",
    "     #.......#  ",
    "     #.......#  ",
    "                ",
};

// The image starts out cleared, so a space needs no write and stays transparent. The parameter
// fixes the number of rows at 16 but not their length: each string must hold at least 16
// characters, because the inner loop reads that many.
juce::MouseCursor drawnCursor(const char* const (&pixels)[16])
{
    juce::Image image(juce::Image::ARGB, 16, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char pixel = pixels[y][x];
            if (pixel != ' ')
                image.setPixelAt(x, y, pixel == '#' ? juce::Colours::black : juce::Colours::white);
        }
    return juce::MouseCursor(image, 8, 8);
}

} // namespace

PatchCurve::PatchCurve()
{
    setTitle("Patch curve");
}

void PatchCurve::setPatch(const PCMPatch& patch, MovePivot movePivot)
{
    // Compared before the members are overwritten. Two std::function objects can't be compared
    // with each other, so a new function in place of another counts as no change; what counts is
    // gaining or losing one.
    const bool changed = !(patch == patch_) || bool(movePivot) != bool(movePivot_);
    patch_ = patch;
    movePivot_ = std::move(movePivot);
    setTooltip(movePivot_ ? dragHelp : "");
    // Turning read-only drops the hand at once instead of at the next mouse event. While a
    // function is present the hand is left alone, so a patch that arrives in the middle of a drag
    // doesn't open the closed hand.
    if (!movePivot_)
        showHand(false);
    if (changed)
        repaint();
}

// A component of 200 x 133 gives 180 x 113 after the margin and a plot of 180 x 100 at (10, 10)
// after the label strip.
juce::Rectangle<int> PatchCurve::drawingArea() const
{
    return getLocalBounds().reduced(margin).withTrimmedBottom(axisLabelHeight);
}

// For a plot of 180 x 100 at (10, 10) this is 170 x 13 at (15, 112), which reaches 3 pixels into
// the bottom margin.
juce::Rectangle<int> PatchCurve::axisLabelArea() const
{
    const auto plot = drawingArea();
    return {plot.getX() + 5, plot.getBottom() + 2, plot.getWidth() - 10, axisLabelHeight};
}

PatchCurveGeometry PatchCurve::geometry() const
{
    const auto area = drawingArea();
    return {double(area.getWidth()), double(area.getHeight())};
}

// The result is not clamped: a pointer in the left or top margin gives negative coordinates, and
// one beyond the plot gives values above its size.
PatchCurvePoint PatchCurve::local(const juce::MouseEvent& event) const
{
    const auto area = drawingArea();
    return {event.position.x - float(area.getX()), event.position.y - float(area.getY())};
}

void PatchCurve::paint(juce::Graphics& g)
{
    const auto frame = drawingArea().toFloat();
    g.setColour(plotFill);
    g.fillRoundedRectangle(frame, 8.0f);
    g.setColour(cyan.withAlpha(0.25f));
    // A stroke is centred on its path, so the half pixel inset keeps the 1 pixel border inside the
    // filled frame.
    g.drawRoundedRectangle(frame.reduced(0.5f), 8.0f, 1.0f);

    g.setColour(secondary);
    g.setFont(PCM91Theme::captionFont(false).withHeight(11.0f));
    // Under the plot: a pivot at Source 0 or 127 lies in the plot's bottom corners.
    const auto labels = axisLabelArea().toFloat();
    g.drawText("Source 0", labels, juce::Justification::centredLeft, false);
    g.drawText("127", labels, juce::Justification::centredRight, false);

    const auto geo = geometry();
    // The patch's own count is capped at the size of its point array, so a larger count can't
    // index past the end. With no points the frame and the axis labels still show.
    const int count = std::min<int>(patch_.pointCount, int(patch_.points.size()));
    if (count == 0)
        return;
    // The geometry works from the plot's corner, while painting works from the component's, hence
    // the added frame origin.
    const auto at = [&](int i) {
        const auto p = geo.point(patch_.points[size_t(i)]);
        return juce::Point<float>(frame.getX() + float(p.x), frame.getY() + float(p.y));
    };
    juce::Path line;
    line.startNewSubPath(at(0));
    for (int i = 1; i < count; ++i)
        line.lineTo(at(i));
    g.setColour(accent);
    g.strokePath(line, juce::PathStrokeType(2.0f));

    const auto highlighted = pointer_.highlightedPivot();
    for (int i = 0; i < count; ++i) {
        // An empty optional never equals an index, so without a highlight no pivot is lit.
        const bool lit = highlighted == i;
        const float r = lit ? 6.0f : 4.0f;
        g.setColour(lit ? cyan : accent);
        g.fillEllipse(juce::Rectangle<float>(2 * r, 2 * r).withCentre(at(i)));
    }
    // setPatch leaves pointer_ as it is, so the highlighted index may come from a patch with more
    // points and is checked again here.
    if (highlighted && *highlighted < count) {
        const auto label = geo.label(patch_.points[size_t(*highlighted)]);
        const auto font = PCM91Theme::monospacedBodyFont().withHeight(11.0f);
        g.setFont(font);
        g.setColour(cyan);
        const float width = font.getStringWidthFloat(juce::String::fromUTF8(label.text.c_str())) + 2;
        // With a trailing anchor, label.x is the right edge of the text: at 100 with a width of 40
        // the box starts at 60. The 7 below is half the box height of 14, which centres it on
        // centreY.
        const float x = frame.getX() + float(label.x) - (label.trailingAnchor ? width : 0.0f);
        const float y = frame.getY() + float(label.centreY) - 7;
        g.drawText(juce::String::fromUTF8(label.text.c_str()), juce::Rectangle<float>(x, y, width, 14),
                   label.trailingAnchor ? juce::Justification::centredRight : juce::Justification::centredLeft,
                   false);
    }
}

void PatchCurve::showHand(bool show)
{
    setHand(show ? Hand::open : Hand::none);
}

// Each cursor is built on its first use and then kept. The early return spares a cursor change on
// every mouse move over the same pivot.
void PatchCurve::setHand(Hand hand)
{
    if (hand == hand_)
        return;
    hand_ = hand;
    if (hand == Hand::none) {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    auto& cursor = hand == Hand::open ? openHand_ : closedHand_;
    if (!cursor)
        cursor = drawnCursor(hand == Hand::open ? openHandPixels : closedHandPixels);
    setMouseCursor(*cursor);
}

void PatchCurve::mouseMove(const juce::MouseEvent& event)
{
    // hover() may change the highlight, so the old value is taken first and the curve repaints
    // only when it differs.
    const auto before = pointer_.highlightedPivot();
    showHand(pointer_.hover(patch_, local(event), geometry(), isReadOnly()));
    if (pointer_.highlightedPivot() != before)
        repaint();
}

void PatchCurve::mouseExit(const juce::MouseEvent&)
{
    const auto before = pointer_.highlightedPivot();
    // No position tells pointer_ that the mouse is over nothing.
    pointer_.hover(patch_, std::nullopt, geometry(), isReadOnly());
    showHand(false);
    if (pointer_.highlightedPivot() != before)
        repaint();
}

void PatchCurve::mouseDown(const juce::MouseEvent& event)
{
    // A press runs the same path as a movement, so the closed hand can show before the mouse has
    // moved.
    drag(event);
}

void PatchCurve::mouseDrag(const juce::MouseEvent& event)
{
    drag(event);
}

void PatchCurve::drag(const juce::MouseEvent& event)
{
    if (isReadOnly() || !event.mods.isLeftButtonDown())
        return;
    const auto area = drawingArea();
    // The start stays the place of the press for the whole gesture, so pointer_ gets both ends of
    // the drag with each event.
    const PatchCurvePoint start{event.mouseDownPosition.x - float(area.getX()),
                                event.mouseDownPosition.y - float(area.getY())};
    const auto before = pointer_.highlightedPivot();
    const auto move = pointer_.dragChanged(patch_, start, local(event), geometry(), false);
    // The cursor and the repaint are settled before movePivot runs, because that call can come
    // back into setPatch and change the members used here.
    if (pointer_.draggedPivot())
        setHand(Hand::closed);
    if (pointer_.highlightedPivot() != before)
        repaint();
    // The card hands this curve a new patch and a new function from inside the call: call a copy.
    if (auto movePivot = movePivot_; move && movePivot)
        movePivot(*move);
}

void PatchCurve::mouseUp(const juce::MouseEvent& event)
{
    // Read before dragEnded(), which ends the drag this asks about. Afterwards the hand opens if
    // the pointer is still over a pivot and the curve can be edited, else it goes.
    const bool wasDragging = pointer_.draggedPivot().has_value();
    pointer_.dragEnded(patch_, local(event), geometry());
    showHand(!isReadOnly() && pointer_.hoveredPivot().has_value());
    if (wasDragging)
        repaint();
}

} // namespace ostrel
