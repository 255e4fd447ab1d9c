/*
 * Draws a horizontal slider and passes pointer, key, focus and enablement events to a controller
 * that supplies the value and the geometry. The value comes in one of two ways: from a juce::Value
 * that the controller reads and writes and this class listens to, or as a plain number pushed in
 * through setValue, with a transaction handed to the controller. Value changes from either source,
 * and handled input, end in one routine that repaints and notifies assistive technology. The
 * controller is also told when the slider leaves its parent or is destroyed.
 */
#include "ui/controls/PCM91Slider.h"

#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

class SliderValue final : public juce::AccessibilityValueInterface {
public:
    explicit SliderValue(PCM91SliderController& slider) : slider_(slider) {}

    bool isReadOnly() const override { return !slider_.isEnabled(); }
    double getCurrentValue() const override { return slider_.shownValue(); }
    juce::String getCurrentValueAsString() const override
    {
        return juce::String::fromUTF8(slider_.accessibilityValueText().c_str());
    }
    // Assistive technology steps the value up or down: one step in that direction.
    void setValue(double value) override
    {
        // Only the direction counts: with 4 shown, a request for 9 asks the controller for a
        // single increment, and a request for 4 does nothing.
        if (value > slider_.shownValue())
            slider_.accessibilityIncrement();
        else if (value < slider_.shownValue())
            slider_.accessibilityDecrement();
    }
    void setValueAsString(const juce::String& text) override { setValue(text.getDoubleValue()); }
    AccessibleValueRange getRange() const override
    {
        // The negated comparison also catches a NaN bound, which gives an empty range just as
        // equal or reversed bounds do.
        if (!(slider_.upper() > slider_.lower()))
            return {};
        return {{slider_.lower(), slider_.upper()}, slider_.step()};
    }

private:
    PCM91SliderController& slider_;
};

} // namespace

PCM91Slider::PCM91Slider(juce::Value value, double lower, double upper, double step, std::function<void()> onCommit)
    : value_(std::move(value)),
      controller_(PCM91SliderController::Binding{{[this] { return static_cast<double>(value_.getValue()); },
                                                  [this](double v) { value_.setValue(v); }},
                                                 std::move(onCommit)},
                  lower, upper, step)
{
    value_.addListener(this);
    setWantsKeyboardFocus(true);
    setTitle(PCM91SliderController::accessibilityLabel);
    setSize(static_cast<int>(PCM91SliderController::minimumWidth), static_cast<int>(PCM91SliderController::height));
}

// value_ keeps its default here and gets no listener, so outside changes have to come through
// setValue.
PCM91Slider::PCM91Slider(double value, double lower, double upper, double step,
                         PCM91SliderController::Transaction transaction)
    : controller_(value, lower, upper, step, std::move(transaction))
{
    setWantsKeyboardFocus(true);
    setTitle(PCM91SliderController::accessibilityLabel);
    setSize(static_cast<int>(PCM91SliderController::minimumWidth), static_cast<int>(PCM91SliderController::height));
}

PCM91Slider::~PCM91Slider()
{
    value_.removeListener(this);
    // The base class destructor no longer reaches the parentHierarchyChanged override, so leaving
    // is reported here. A slider that is first removed from its parent and then deleted reports it
    // twice.
    controller_.leaveViewTree();
}

void PCM91Slider::setValue(double value)
{
    controller_.setSourceValue(value);
    changed();
}

void PCM91Slider::setMarks(bool marksChange, bool marksFoundChange, bool linked)
{
    controller_.setMarks(marksChange, marksFoundChange, linked);
    // Marks alter the look and not the value, so this repaints without an accessibility event.
    repaint();
}

void PCM91Slider::valueChanged(juce::Value&)
{
    controller_.bindingChanged();
    changed();
}

void PCM91Slider::changed()
{
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
}

void PCM91Slider::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto centreY = static_cast<float>(getHeight()) / 2;
    const auto geometry = controller_.geometry(width);
    const auto look = controller_.appearance();
    const auto track = static_cast<float>(PCM91SliderController::trackHeight);
    const auto thumb = static_cast<float>(PCM91SliderController::thumbDiameter);

    // A layer fades the finished slider as a whole; fading each shape by itself would let the
    // track show through the thumb.
    const bool dimmed = look.opacity < 1.0;
    if (dimmed)
        g.beginTransparencyLayer(static_cast<float>(look.opacity));
    g.setColour(PCM91Theme::colour(look.track));
    g.fillRoundedRectangle(0.0f, centreY - track / 2, width, track, track / 2);
    g.setColour(PCM91Theme::colour(look.fill));
    g.fillRoundedRectangle(0.0f, centreY - track / 2, static_cast<float>(geometry.fillCapsuleWidth), track, track / 2);
    // fillWidth is the thumb's left edge, not its centre. At a height of 24, a thumb of 16 would
    // start at y = 12 - 8 = 4.
    const juce::Rectangle<float> thumbBounds(static_cast<float>(geometry.fillWidth), centreY - thumb / 2, thumb, thumb);
    g.setColour(PCM91Theme::colour(look.thumbFill));
    g.fillEllipse(thumbBounds);
    g.setColour(PCM91Theme::colour(look.thumbStroke));
    g.drawEllipse(thumbBounds, static_cast<float>(PCM91SliderController::thumbStrokeWidth));
    if (dimmed)
        g.endTransparencyLayer();
}

bool PCM91Slider::hitTest(int, int)
{
    // A disabled slider lets clicks through to what lies below.
    return controller_.isEnabled();
}

void PCM91Slider::mouseDown(const juce::MouseEvent& event)
{
    if (!controller_.isEnabled() || !event.mods.isLeftButtonDown())
        return;
    tracking_ = true;
    grabKeyboardFocus();
    controller_.pointerDown(event.position.x, getWidth());
    changed();
}

void PCM91Slider::mouseDrag(const juce::MouseEvent& event)
{
    if (!tracking_)
        return;
    controller_.pointerDragged(event.position.x, getWidth());
    changed();
}

void PCM91Slider::mouseUp(const juce::MouseEvent& event)
{
    // Disabling the slider during a drag clears tracking_, so the release that follows is ignored.
    if (!std::exchange(tracking_, false))
        return;
    controller_.pointerUp(event.position.x, getWidth());
    changed();
}

bool PCM91Slider::keyPressed(const juce::KeyPress& key)
{
    using Key = PCM91SliderController::Key;
    std::optional<Key> arrow;
    // isKeyCode compares the key alone, so an arrow with Shift or Ctrl held counts as well.
    if (key.isKeyCode(juce::KeyPress::leftKey))
        arrow = Key::left;
    else if (key.isKeyCode(juce::KeyPress::rightKey))
        arrow = Key::right;
    else if (key.isKeyCode(juce::KeyPress::upKey))
        arrow = Key::up;
    else if (key.isKeyCode(juce::KeyPress::downKey))
        arrow = Key::down;
    if (!arrow)
        return false;
    const bool handled = controller_.keyPressed(*arrow);
    if (handled)
        changed();
    // A false result passes the key on to the parent, as happens for keys that are not arrows.
    return handled;
}

void PCM91Slider::focusGained(FocusChangeType)
{
    controller_.setFocused(true);
}

void PCM91Slider::focusLost(FocusChangeType)
{
    controller_.setFocused(false);
}

void PCM91Slider::enablementChanged()
{
    // This also runs when a parent is enabled or disabled, since isEnabled takes the ancestors
    // into account.
    controller_.setEnabled(isEnabled());
    // Only an enabled slider can take the keyboard focus.
    setWantsKeyboardFocus(isEnabled());
    if (!isEnabled())
        tracking_ = false;
    repaint();
}

void PCM91Slider::parentHierarchyChanged()
{
    // The callback comes for changes further up the hierarchy as well; only the step from having a
    // parent to having none counts as leaving.
    const bool hasParent = getParentComponent() != nullptr;
    if (hadParent_ && !hasParent)
        controller_.leaveViewTree();
    hadParent_ = hasParent;
}

std::unique_ptr<juce::AccessibilityHandler> PCM91Slider::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{std::make_unique<SliderValue>(controller_)});
}

} // namespace ostrel
