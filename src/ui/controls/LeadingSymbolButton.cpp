/*
 * Paints a button label with its leading symbol in one of two ways, chosen on each call by the
 * look-and-feel then in force. Under a PCM91Theme the base class does the painting; under any
 * other look the background comes from that look and the label is drawn here. The label drawn here
 * and the reported symbol bounds start from the same font, text, symbol and area, so the two have
 * to change together.
 */
#include "ui/controls/LeadingSymbolButton.h"

#include <algorithm>

namespace ostrel {

namespace {

bool isThemed(juce::Component& component)
{
    return dynamic_cast<PCM91Theme*>(&component.getLookAndFeel()) != nullptr;
}

} // namespace

LeadingSymbolButton::LeadingSymbolButton(const juce::String& text, PCM91Theme::LeadingSymbol symbol)
    : juce::TextButton(text)
{
    PCM91Theme::setLeadingSymbol(*this, symbol);
}

juce::Font LeadingSymbolButton::labelFont()
{
    return getLookAndFeel().getTextButtonFont(*this, getHeight());
}

juce::Rectangle<float> LeadingSymbolButton::labelArea(const juce::Font& font)
{
    if (isThemed(*this))
        return PCM91Theme::panelButtonLabelArea(*this);
    // The toolkit's own button look insets its text this far from the edges.
    const int yIndent = std::min(4, proportionOfHeight(0.3f));
    // A 100 × 30 button with a 15-point font and no connected edges gets a corner of 15, indents
    // of min(9, 2 + 7) = 9 left and right and 4 above and below, leaving an 82 × 22 area. A
    // connected edge drops to 2 + 3 = 5.
    const int cornerSize = std::min(getHeight(), getWidth()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = std::min(fontHeight, 2 + cornerSize / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = std::min(fontHeight, 2 + cornerSize / (isConnectedOnRight() ? 4 : 2));
    return getLocalBounds().withTrimmedLeft(leftIndent).withTrimmedRight(rightIndent).reduced(0, yIndent).toFloat();
}

juce::Rectangle<float> LeadingSymbolButton::symbolBounds()
{
    const auto font = labelFont();
    return PCM91Theme::layOutSymbolLabel(font, getButtonText(), PCM91Theme::leadingSymbol(*this), labelArea(font))
        .symbol;
}

void LeadingSymbolButton::paintButton(juce::Graphics& g, bool isHighlighted, bool isDown)
{
    // The theme draws the label with the background, inside the button's one opacity layer.
    if (isThemed(*this)) {
        juce::TextButton::paintButton(g, isHighlighted, isDown);
        return;
    }
    auto& lookAndFeel = getLookAndFeel();
    lookAndFeel.drawButtonBackground(g, *this, findColour(getToggleState() ? buttonOnColourId : buttonColourId),
                                     isHighlighted, isDown);
    g.setColour(
        findColour(getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    const auto font = labelFont();
    PCM91Theme::drawSymbolLabel(g, font, getButtonText(), PCM91Theme::leadingSymbol(*this), labelArea(font));
}

} // namespace ostrel
