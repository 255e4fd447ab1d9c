/*
 * Places a title and subtitle at the left of a band and a toggle at its right, over a painted
 * horizontal gradient. Texts arrive as UTF-8 and are converted before they reach the JUCE
 * components.
 */
#include "ui/edit/PageTitleBand.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

PageTitleBand::PageTitleBand(const std::string& title, const std::string& toggleTitle)
    : toggle_(juce::String::fromUTF8(toggleTitle.c_str()))
{
    title_.setText(juce::String::fromUTF8(title.c_str()), juce::dontSendNotification);
    title_.setFont(juce::Font(26.0f, juce::Font::bold));
    title_.setBorderSize({});
    subtitle_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    subtitle_.setBorderSize({});
    // A minimum scale of 1 keeps JUCE from squeezing a long subtitle horizontally to make it fit.
    subtitle_.setMinimumHorizontalScale(1.0f);
    toggle_.setColour(juce::ToggleButton::tickColourId, PCM91Theme::colour(PCM91Palette::accentCyan));
    addAndMakeVisible(title_);
    addAndMakeVisible(subtitle_);
    addAndMakeVisible(toggle_);
}

void PageTitleBand::setSubtitle(const std::string& subtitle)
{
    const auto text = juce::String::fromUTF8(subtitle.c_str());
    if (subtitle_.getText() != text)
        subtitle_.setText(text, juce::dontSendNotification);
}

void PageTitleBand::resized()
{
    // The bottom pixel is kept for the line that paint draws. At the declared height of 97, taking
    // off that pixel and the padding of 20 above and below leaves 56, which the title's 36, the
    // gap of 2 and the subtitle's 18 fill exactly.
    auto band = getLocalBounds().withTrimmedBottom(1).reduced(padding);
    const int toggleWidth = 170;
    toggle_.setBounds(band.removeFromRight(toggleWidth).withSizeKeepingCentre(toggleWidth, 24));
    title_.setBounds(band.removeFromTop(36));
    band.removeFromTop(2);
    subtitle_.setBounds(band.removeFromTop(18));
}

void PageTitleBand::paint(juce::Graphics& g)
{
    const auto band = getLocalBounds().withTrimmedBottom(1).toFloat();
    g.setGradientFill(juce::ColourGradient(PCM91Theme::colour(PCM91Palette::accentBlueDeep.withOpacity(0.72)),
                                           band.getX(), band.getY(), PCM91Theme::colour(PCM91Palette::surfaceLow),
                                           band.getRight(), band.getY(), false));
    g.fillRect(band);
    g.setColour(PCM91Theme::colour(PCM91Palette::borderBlue.withOpacity(0.5)));
    g.fillRect(band.getX(), band.getBottom(), band.getWidth(), 1.0f);
}

} // namespace ostrel
