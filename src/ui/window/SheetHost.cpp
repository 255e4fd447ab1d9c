#include "ui/window/SheetHost.h"

namespace ostrel {

SheetHost::SheetHost(std::unique_ptr<juce::Component> content) : content_(std::move(content))
{
    addAndMakeVisible(*content_);
    // It holds the keys while it is up, and Tab moves among its own controls only.
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

void SheetHost::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.45f));
}

void SheetHost::resized()
{
    content_->setBounds(getLocalBounds().withSizeKeepingCentre(std::min(getWidth(), content_->getWidth()),
                                                               std::min(getHeight(), content_->getHeight())));
}

} // namespace ostrel
