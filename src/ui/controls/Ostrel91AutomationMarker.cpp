/*
 * Answers which automation target lies at a point by searching a process-wide list of markers.
 * Each marker enters the list when constructed, leaves it when destroyed, and follows its
 * control's size through a component listener. A lookup skips markers outside the given root or
 * hidden below it, converts the rest to the root's coordinates and keeps the smallest that
 * contains the point.
 */
#include "ui/controls/Ostrel91AutomationMarker.h"

#include <algorithm>
#include <vector>

namespace ostrel {

namespace {

// Every marker of the process, in creation order; main thread only.
std::vector<Ostrel91AutomationMarker*>& registry()
{
    static std::vector<Ostrel91AutomationMarker*> markers;
    return markers;
}

// Shown within `root`: the marker and every ancestor below the root are visible.
bool isShownWithin(const juce::Component& marker, const juce::Component& root)
{
    // The root is reached before its own visibility is tested, so a hidden root still counts as
    // showing its markers.
    for (const juce::Component* c = &marker; c != nullptr; c = c->getParentComponent()) {
        if (c == &root)
            return true;
        if (!c->isVisible())
            return false;
    }
    return false;
}

} // namespace

Ostrel91AutomationMarker::Ostrel91AutomationMarker(PCM91PluginAutomationTarget target) : target_(target)
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    registry().push_back(this);
}

Ostrel91AutomationMarker::~Ostrel91AutomationMarker()
{
    if (control_ != nullptr)
        control_->removeComponentListener(this);
    std::erase(registry(), this);
}

std::unique_ptr<Ostrel91AutomationMarker> Ostrel91AutomationMarker::attach(juce::Component& control,
                                                                           PCM91PluginAutomationTarget target)
{
    auto marker = std::make_unique<Ostrel91AutomationMarker>(target);
    marker->control_ = &control;
    // Index 0 puts the marker at the back, behind children the control already has.
    control.addAndMakeVisible(*marker, 0);
    marker->setBounds(control.getLocalBounds());
    control.addComponentListener(marker.get());
    return marker;
}

void Ostrel91AutomationMarker::componentMovedOrResized(juce::Component& control, bool, bool wasResized)
{
    if (wasResized)
        setBounds(control.getLocalBounds());
}

void Ostrel91AutomationMarker::componentBeingDeleted(juce::Component& control)
{
    control.removeComponentListener(this);
    // Control and marker may go in either order: with the pointer cleared, the destructor no
    // longer touches a dead control.
    control_ = nullptr;
}

std::optional<PCM91PluginAutomationTarget> ostrel91AutomationTargetAt(juce::Component& root, juce::Point<float> point)
{
    const Ostrel91AutomationMarker* best = nullptr;
    float bestArea = 0;
    for (const auto* marker : registry()) {
        if (!root.isParentOf(marker) || !isShownWithin(*marker, root))
            continue;
        const auto area = root.getLocalArea(marker, marker->getLocalBounds().toFloat());
        if (!area.contains(point))
            continue;
        const float size = area.getWidth() * area.getHeight();
        // With a 40 × 40 marker (1600) inside a 200 × 100 one (20000), the inner one wins wherever
        // both contain the point, whatever their creation order.
        if (best == nullptr || size < bestArea) {
            best = marker;
            bestArea = size;
        }
    }
    return best ? std::optional(best->target()) : std::nullopt;
}

std::optional<PCM91PluginAutomationTarget> ostrel91AutomationTargetUnderMouse(juce::Component& root)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return ostrel91AutomationTargetAt(root, root.getLocalPoint(nullptr, mouse));
}

} // namespace ostrel
