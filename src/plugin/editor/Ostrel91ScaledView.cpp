/*
 * Lays the editor root out at its design size and fits it to the host's frame with one scale
 * transform. The constructor sizes the view from the instance's editor scale, which leads into
 * resized(), and resized() reports the frame back to the instance. From construction to
 * destruction the instance holds a callback into this view.
 */
#include "plugin/editor/Ostrel91ScaledView.h"

#include "editor/controls/PCM91Palette.h"
#include "plugin/editor/Ostrel91PluginRootView.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "ui/controls/Ostrel91AutomationMarker.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour darkestBackground = PCM91Theme::colour(PCM91Palette::backgroundDeep);

} // namespace

Ostrel91ScaledView::Ostrel91ScaledView(std::shared_ptr<Ostrel91PluginInstance> instance)
    : instance_(std::move(instance))
{
    // Holds because paint() fills the whole area.
    setOpaque(true);
    setLookAndFeel(&theme_);
    root_ = std::make_unique<Ostrel91PluginRootView>(instance_);
    addAndMakeVisible(*root_);
    // The host asks which parameter is under the mouse: the marked control there, while this
    // instance drives the device.
    instance_->targetUnderMouse = [this]() -> std::optional<PCM91PluginAutomationTarget> {
        if (instance_->control().state() != Ostrel91InstanceControl::State::active)
            return std::nullopt;
        return ostrel91AutomationTargetUnderMouse(*this);
    };
    const auto [width, height] = Ostrel91PluginInstance::editorSize(instance_->editorScale());
    // A change of size calls resized(), which uses root_, so this comes after the root is built.
    setSize(int(width), int(height));
}

Ostrel91ScaledView::~Ostrel91ScaledView()
{
    // The callback captures this view, so it goes first. The theme is detached last, before theme_
    // itself is destroyed.
    instance_->targetUnderMouse = nullptr;
    root_.reset();
    setLookAndFeel(nullptr);
}

void Ostrel91ScaledView::paint(juce::Graphics& g)
{
    g.fillAll(darkestBackground);
}

void Ostrel91ScaledView::resized()
{
    scale_ = Ostrel91PluginInstance::scaleOfFrame(getWidth(), getHeight());
    root_->setTransform({});
    root_->setBounds(0, 0, int(Ostrel91PluginInstance::designWidth), int(Ostrel91PluginInstance::designHeight));
    root_->setTransform(juce::AffineTransform::scale(float(scale_)));
    instance_->editorFrameDidChange(getWidth(), getHeight());
}

} // namespace ostrel
