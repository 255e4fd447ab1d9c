#pragma once

#include "editor/presentation/PCM91PluginAutomationTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace ostrel {

// An invisible tag over an editor control that says which host parameter the control stands for,
// so that a DAW can ask what lies under the mouse. It fills the control it is attached to, lies
// behind the control's own children and never takes a click. Main thread only.
class Ostrel91AutomationMarker final : public juce::Component, private juce::ComponentListener {
public:
    explicit Ostrel91AutomationMarker(PCM91PluginAutomationTarget target);
    ~Ostrel91AutomationMarker() override;

    // A marker over `control`, for as long as the returned marker lives.
    static std::unique_ptr<Ostrel91AutomationMarker> attach(juce::Component& control,
                                                            PCM91PluginAutomationTarget target);

    const PCM91PluginAutomationTarget& target() const { return target_; }
    void setTarget(PCM91PluginAutomationTarget target) { target_ = target; }

    bool hitTest(int, int) override { return false; }

private:
    void componentMovedOrResized(juce::Component& control, bool, bool wasResized) override;
    void componentBeingDeleted(juce::Component& control) override;

    PCM91PluginAutomationTarget target_;
    juce::Component* control_ = nullptr;
};

// The target of the smallest shown marker inside `root` that contains `point` (in root's
// coordinates); the first found wins on equal areas.
std::optional<PCM91PluginAutomationTarget> ostrel91AutomationTargetAt(juce::Component& root, juce::Point<float> point);
// The same at the mouse's position.
std::optional<PCM91PluginAutomationTarget> ostrel91AutomationTargetUnderMouse(juce::Component& root);

} // namespace ostrel
