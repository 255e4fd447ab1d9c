/*
 * Paints a centred placeholder of an optional symbol, a title and a description, all set at
 * construction. textArea derives the text block from the current size, symbolBounds places the
 * symbol relative to it, and paint uses both, so a resize needs no stored layout. NoEffectView
 * supplies its own texts and a fixed symbol.
 */
#include "ui/controls/ContentUnavailableView.h"

namespace ostrel {

namespace {

constexpr float symbolSide = 44.0f;
constexpr int symbolGap = 12;

} // namespace

ContentUnavailableView::ContentUnavailableView(std::string title, std::string description,
                                               PCM91Theme::LeadingSymbol symbol)
    : title_(std::move(title)), description_(std::move(description)), symbol_(symbol)
{
    // Painted text is not visible to assistive tools, so both strings are also set on the
    // component, where the accessibility handler reads them.
    setTitle(juce::String::fromUTF8(title_.c_str()));
    setDescription(juce::String::fromUTF8(description_.c_str()));
    setInterceptsMouseClicks(false, false);
}

juce::Rectangle<int> ContentUnavailableView::textArea() const
{
    // The block is 90 high and at most 420 wide: 420 in a view 800 wide, 252 in one of 300. With a
    // symbol it moves down by half of 44 + 12, that is 28. In a height of 300 the text then spans
    // 133 to 223 and the symbol 77 to 121, centred together on 150.
    auto area = getLocalBounds().reduced(24).withSizeKeepingCentre(std::min(getWidth() - 48, 420), 90);
    // The symbol stands over the title; the three together are centred.
    return symbol_ == PCM91Theme::LeadingSymbol::none ? area
                                                      : area.translated(0, int(symbolSide + float(symbolGap)) / 2);
}

juce::Rectangle<float> ContentUnavailableView::symbolBounds() const
{
    if (symbol_ == PCM91Theme::LeadingSymbol::none)
        return {};
    const auto text = textArea();
    // Placed from the shifted text block, so its lower edge is 12 above the title's area.
    return juce::Rectangle<float>(symbolSide, symbolSide)
        .withCentre({float(text.getCentreX()), float(text.getY() - symbolGap) - symbolSide / 2.0f});
}

void ContentUnavailableView::paint(juce::Graphics& g)
{
    if (symbol_ != PCM91Theme::LeadingSymbol::none) {
        g.setColour(juce::Colours::white.withAlpha(0.45f));
        g.fillPath(PCM91Theme::symbolPath(symbol_, symbolBounds()));
    }
    // Each removeFromTop shrinks this copy: 30 for the title and 8 for the gap leave 52 of the 90
    // for the description.
    auto area = textArea();
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.drawText(juce::String::fromUTF8(title_.c_str()), area.removeFromTop(30), juce::Justification::centred, true);
    area.removeFromTop(8);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.setFont(juce::Font(13.0f));
    // A least scale of 1 keeps the glyphs unsqueezed; the text wraps to at most three lines
    // instead.
    g.drawFittedText(juce::String::fromUTF8(description_.c_str()), area, juce::Justification::centredTop, 3, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> ContentUnavailableView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::staticText);
}

NoEffectView::NoEffectView() : ContentUnavailableView(title, description, PCM91Theme::LeadingSymbol::waveformInRectangle)
{
}

} // namespace ostrel
