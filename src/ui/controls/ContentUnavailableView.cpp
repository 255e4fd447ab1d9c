#include "ui/controls/ContentUnavailableView.h"

namespace ostrel {

ContentUnavailableView::ContentUnavailableView(std::string title, std::string description)
    : title_(std::move(title)), description_(std::move(description))
{
    setTitle(juce::String::fromUTF8(title_.c_str()));
    setDescription(juce::String::fromUTF8(description_.c_str()));
    setInterceptsMouseClicks(false, false);
}

void ContentUnavailableView::paint(juce::Graphics& g)
{
    auto area = getLocalBounds().reduced(24).withSizeKeepingCentre(std::min(getWidth() - 48, 420), 90);
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.drawText(juce::String::fromUTF8(title_.c_str()), area.removeFromTop(30), juce::Justification::centred, true);
    area.removeFromTop(8);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.setFont(juce::Font(13.0f));
    g.drawFittedText(juce::String::fromUTF8(description_.c_str()), area, juce::Justification::centredTop, 3, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> ContentUnavailableView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::staticText);
}

NoEffectView::NoEffectView() : ContentUnavailableView(title, description) {}

} // namespace ostrel
