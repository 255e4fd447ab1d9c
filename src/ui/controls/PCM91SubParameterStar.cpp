/*
 * Draws an asterisk button and keeps a popover in step with its controller. Mouse and
 * accessibility presses only call the controller's click(); the controller answers through
 * onUnfoldedChanged, which opens or closes the popover. A dismissal from outside travels the other
 * way, through the modal callback into setUnfolded(false). A generation counter keeps callbacks of
 * a closed popover from folding a newer one.
 */
#include "ui/controls/PCM91SubParameterStar.h"

#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Theme.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// The hidden parameters' controls, with the popover's padding, 300 points wide.
class PopoverContent final : public juce::Component {
public:
    // Takes its height from the content, which must have its size before it is passed in. Null
    // content leaves an empty box of twice the padding in height.
    explicit PopoverContent(std::unique_ptr<juce::Component> content) : content_(std::move(content))
    {
        const auto padding = static_cast<int>(PCM91SubParameterStarController::popoverPadding);
        const auto width = static_cast<int>(PCM91SubParameterStarController::popoverWidth);
        int height = 0;
        if (content_) {
            addAndMakeVisible(*content_);
            height = content_->getHeight();
        }
        // Comes after the child is added, because setSize() calls resized(), which places the
        // content inside the padding.
        setSize(width, height + 2 * padding);
    }

    void resized() override
    {
        if (content_)
            content_->setBounds(
                getLocalBounds().reduced(static_cast<int>(PCM91SubParameterStarController::popoverPadding)));
    }

private:
    std::unique_ptr<juce::Component> content_;
};

// The bold six-armed asterisk, `extent` points across, centred on `centre`.
juce::Path asterisk(juce::Point<float> centre, float extent)
{
    // Three strokes through the centre, 60 degrees apart, give the six arms: at 0 degrees `along`
    // points straight up by half the extent, and the line runs from its opposite to it.
    juce::Path arms;
    const float half = extent / 2;
    for (const float degrees : {0.0f, 60.0f, 120.0f}) {
        const auto radians = juce::degreesToRadians(degrees);
        const juce::Point<float> along(half * std::sin(radians), -half * std::cos(radians));
        arms.startNewSubPath(centre - along);
        arms.lineTo(centre + along);
    }
    juce::Path stroked;
    // The arms become an outline, since the caller needs one closed shape to scale, to fill and to
    // cast a glow. An extent of 12 gives arms 2.4 points thick.
    juce::PathStrokeType(extent * 0.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(stroked, arms);
    return stroked;
}

constexpr float symbolExtent = 12.0f;

} // namespace

PCM91SubParameterStar::PCM91SubParameterStar(const MainQueue& clock, std::string cellName,
                                             std::vector<std::string> others, bool marksChange, ContentBuilder content,
                                             PCM91OpenStarRegistry& registry)
    : controller_(clock, std::move(cellName), std::move(others), marksChange, registry), content_(std::move(content))
{
    controller_.onUnfoldedChanged = [this](bool unfolded) { unfoldedChanged(unfolded); };
    setTitle(juce::String::fromUTF8(controller_.accessibilityLabel().c_str()));
    setSize(size, size);
}

PCM91SubParameterStar::~PCM91SubParameterStar()
{
    // Cut first, so that the controller cannot call back into a view that is being destroyed.
    controller_.onUnfoldedChanged = nullptr;
    closePopover();
}

bool PCM91SubParameterStar::othersDiffer(EditorSessionView& session, const std::vector<EditorParameterMetadata>& others)
{
    // Stops at the first parameter that differs; an empty list gives false.
    return std::any_of(others.begin(), others.end(), [&](const EditorParameterMetadata& other) {
        return session.parameterDiffersFromBaseline(PCMParameterType(other.key.type), other.key.offset);
    });
}

void PCM91SubParameterStar::setMarksChange(bool marksChange)
{
    controller_.setMarksChange(marksChange);
    repaint();
}

juce::String PCM91SubParameterStar::getTooltip()
{
    return juce::String::fromUTF8(controller_.tooltip().c_str());
}

void PCM91SubParameterStar::paint(juce::Graphics& g)
{
    const auto look = controller_.appearance(PCM91Theme::isLiveResizing(*this));
    auto symbol = asterisk(getLocalBounds().toFloat().getCentre(), symbolExtent);
    const auto centre = getLocalBounds().toFloat().getCentre();
    // Scaled about the centre, so the symbol grows evenly on hover instead of drifting from the
    // top left corner.
    symbol.applyTransform(juce::AffineTransform::scale(static_cast<float>(look.scale), static_cast<float>(look.scale),
                                                       centre.x, centre.y));
    PCM91Theme::drawShadow(g, symbol, look.glow);
    g.setColour(PCM91Theme::colour(look.symbol));
    g.fillPath(symbol);
}

bool PCM91SubParameterStar::hitTest(int x, int y)
{
    // Of the 22 points across, the middle 16 take the mouse: x from 3 to 18.
    return getLocalBounds().withSizeKeepingCentre(hitSize, hitSize).contains(x, y);
}

void PCM91SubParameterStar::mouseEnter(const juce::MouseEvent&)
{
    controller_.setHovered(true);
    // The controller holds the state of the hover animation; the timer only asks for frames until
    // it has ended.
    startTimerHz(60);
    repaint();
}

void PCM91SubParameterStar::mouseExit(const juce::MouseEvent&)
{
    controller_.setHovered(false);
    startTimerHz(60);
    repaint();
}

void PCM91SubParameterStar::timerCallback()
{
    // Repaints before the check, so the tick that stops the timer still asks for the final state
    // to be drawn.
    repaint();
    if (!controller_.isHoverAnimating())
        stopTimer();
}

void PCM91SubParameterStar::mouseUp(const juce::MouseEvent& event)
{
    // A plain button: it acts on a release over itself.
    const auto at = event.getPosition();
    if (event.mods.isPopupMenu() || !event.mouseWasClicked() || !getLocalBounds().contains(at) || !hitTest(at.x, at.y))
        return;
    controller_.click();
}

void PCM91SubParameterStar::parentHierarchyChanged()
{
    const bool hasParent = getParentComponent() != nullptr;
    // JUCE calls this for changes further up the tree too, so only the step from having a parent
    // to having none counts as leaving.
    if (hadParent_ && !hasParent)
        controller_.leaveViewTree();
    hadParent_ = hasParent;
}

void PCM91SubParameterStar::unfoldedChanged(bool unfolded)
{
    if (unfolded)
        showPopover();
    else
        closePopover();
}

void PCM91SubParameterStar::showPopover()
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || top == this) {
        // Nowhere to show it: stay folded.
        controller_.setUnfolded(false);
        return;
    }
    popoverContent_ = std::make_unique<PopoverContent>(content_ ? content_() : nullptr);
    // The arrow points at the star's bottom edge.
    const auto target = top->getLocalArea(this, getLocalBounds().withSizeKeepingCentre(hitSize, hitSize));
    // The call-out box holds a reference to its content, so the content is made first and kept in
    // a member for as long as the box lives.
    popover_ = std::make_unique<juce::CallOutBox>(*popoverContent_, target, top);
    // It lies on the window itself, beside the content that carries the theme: it takes the star's look.
    popover_->setLookAndFeel(&getLookAndFeel());
    // The first popover gets 1, closing makes it 2 and the next popover gets 3. A late callback of
    // the first still carries 1 and is ignored.
    const int generation = ++popoverGeneration_;
    // Modal: a click elsewhere or Esc dismisses it; the star then folds.
    popover_->enterModalState(true, juce::ModalCallbackFunction::create([safe = SafePointer(this), generation](int) {
                                  if (safe != nullptr && safe->popoverGeneration_ == generation)
                                      safe->controller_.setUnfolded(false);
                              }),
                              false);
}

void PCM91SubParameterStar::closePopover()
{
    // Raised before the modal state ends, so the callback this sets off no longer matches and does
    // not fold the star again.
    ++popoverGeneration_;
    if (popover_) {
        popover_->exitModalState(0);
        // The box goes before the content it refers to.
        popover_.reset();
    }
    popoverContent_.reset();
}

std::unique_ptr<juce::AccessibilityHandler> PCM91SubParameterStar::createAccessibilityHandler()
{
    // The action holds a safe pointer, so a press that arrives after the star is gone does
    // nothing.
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions{}.addAction(juce::AccessibilityActionType::press, [safe = SafePointer(this)] {
            if (safe != nullptr)
                safe->controller_.click();
        }));
}

} // namespace ostrel
