/*
 * Draws a knob and feeds mouse gestures to its controller, which supplies the angles, tick states
 * and look. The controller reads and writes the shared juce::Value through two callbacks, so both
 * sides work on the same value. A change to it arrives at the value listener, which repaints and
 * tells assistive technology. A left press starts a gesture, drags continue it and the release
 * ends it once.
 */
#include "ui/controls/PCM91Knob.h"

#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

// Lets assistive technology read the value but not set it: the interface reports itself read-only,
// both setters do nothing and the range is left empty.
class KnobValue final : public juce::AccessibilityValueInterface {
public:
    explicit KnobValue(PCM91KnobController& knob) : knob_(knob) {}

    bool isReadOnly() const override { return true; }
    double getCurrentValue() const override { return knob_.value(); }
    juce::String getCurrentValueAsString() const override
    {
        return juce::String::fromUTF8(knob_.accessibilityValueText().c_str());
    }
    void setValue(double) override {}
    void setValueAsString(const juce::String&) override {}
    AccessibleValueRange getRange() const override { return {}; }

private:
    PCM91KnobController& knob_;
};

// A capsule `width` × `height` whose centre sits `distance` above the centre, turned about the
// centre clockwise by `degrees`.
juce::Path capsule(juce::Point<float> centre, double width, double height, double distance, double degrees)
{
    // With centre (43, 43), width 4, height 10 and distance 30, the upright capsule spans x 41 to
    // 45 and y 8 to 18. Turning it by 90 degrees carries its middle from (43, 13) to (73, 43), so
    // 0 points up and 90 points right.
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    juce::Path path;
    path.addRoundedRectangle(centre.x - w / 2, centre.y - static_cast<float>(distance) - h / 2, w, h, w / 2);
    path.applyTransform(
        juce::AffineTransform::rotation(juce::degreesToRadians(static_cast<float>(degrees)), centre.x, centre.y));
    return path;
}

} // namespace

// The callbacks capture this and use value_, so value_ has to stay declared before controller_ to
// be ready if the controller reads it while being built.
PCM91Knob::PCM91Knob(juce::Value value, double lower, double upper, double step, std::function<void(double)> onChange)
    : value_(std::move(value)),
      controller_({[this] { return static_cast<double>(value_.getValue()); }, [this](double v) { value_.setValue(v); }},
                  lower, upper, step, std::move(onChange))
{
    value_.addListener(this);
    setTitle(PCM91KnobController::accessibilityLabel);
    setTooltip(PCM91KnobController::tooltip);
    const auto size = static_cast<int>(PCM91KnobController::size);
    setSize(size, size);
}

PCM91Knob::~PCM91Knob()
{
    value_.removeListener(this);
}

void PCM91Knob::valueChanged(juce::Value&)
{
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
}

void PCM91Knob::paint(juce::Graphics& g)
{
    const auto look = PCM91KnobController::appearance(PCM91Theme::isLiveResizing(*this));
    const auto centre = getLocalBounds().toFloat().getCentre();

    for (int i = 0; i < PCM91KnobController::tickCount; ++i) {
        g.setColour(PCM91Theme::colour(controller_.isTickLit(i) ? look.litTick : look.unlitTick));
        g.fillPath(capsule(centre, PCM91KnobController::tickWidth, PCM91KnobController::tickHeight(i),
                           PCM91KnobController::tickDistance, PCM91KnobController::tickAngle(i)));
    }

    const auto diameter = static_cast<float>(PCM91KnobController::bodyDiameter);
    const auto body = juce::Rectangle<float>(diameter, diameter).withCentre(centre);
    juce::Path bodyPath;
    bodyPath.addEllipse(body);
    PCM91Theme::drawShadow(g, bodyPath, look.bodyShadow);
    if (look.bodyIsRadialGradient) {
        // Lit from the top-left: the gradient is centred on the corner of the body's square.
        const auto& stops = PCM91KnobController::bodyGradient;
        const auto corner = body.getTopLeft();
        const auto outer = static_cast<float>(stops.back().radius);
        juce::ColourGradient gradient(PCM91Theme::colour(stops.front().colour), corner,
                                      PCM91Theme::colour(stops.back().colour), corner.translated(outer, 0.0f), true);
        // Radii become fractions of the last stop's radius: with 60 as the outer radius, a stop at
        // 15 lands at 0.25. The last stop therefore has to have the largest radius, above zero.
        for (const auto& stop : stops)
            gradient.addColour(stop.radius / outer, PCM91Theme::colour(stop.colour));
        g.setGradientFill(gradient);
    } else {
        g.setColour(PCM91Theme::colour(look.bodyPlain));
    }
    g.fillPath(bodyPath);
    PCM91Theme::strokePath(g, bodyPath, look.bodyOutline);

    const auto pointer = capsule(centre, PCM91KnobController::pointerWidth, PCM91KnobController::pointerHeight,
                                 PCM91KnobController::pointerDistance, controller_.valueAngle());
    PCM91Theme::drawShadow(g, pointer, look.pointerGlow);
    g.setColour(PCM91Theme::colour(look.pointer));
    g.fillPath(pointer);
}

bool PCM91Knob::hitTest(int x, int y)
{
    // The circle that fills the frame.
    const auto bounds = getLocalBounds().toFloat();
    // Measured from the pixel's middle: at 86 × 86, pixel (0, 43) is about 42.5 from the centre
    // and hits, while corner pixel (0, 0) is about 60.1 away and misses.
    return juce::Point<float>(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)
               .getDistanceFrom(bounds.getCentre()) <= std::min(bounds.getWidth(), bounds.getHeight()) / 2;
}

void PCM91Knob::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    tracking_ = true;
    // The drag begins at once: the press is its first change.
    controller_.dragChanged(0, 0);
    // A juce::Value normally tells its listeners asynchronously, so repainting here shows the
    // change without waiting for that.
    repaint();
}

void PCM91Knob::mouseDrag(const juce::MouseEvent& event)
{
    if (!tracking_)
        return;
    // This is the offset since the press, not since the last event: 10 up and then 5 more gives y
    // = -15.
    const auto moved = event.position - event.mouseDownPosition;
    controller_.dragChanged(moved.x, moved.y);
    repaint();
}

void PCM91Knob::mouseUp(const juce::MouseEvent&)
{
    // Releasing a press that was not tracked, such as a right click, does not end a drag.
    if (std::exchange(tracking_, false))
        controller_.dragEnded();
}

std::unique_ptr<juce::AccessibilityHandler> PCM91Knob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{std::make_unique<KnobValue>(controller_)});
}

} // namespace ostrel
