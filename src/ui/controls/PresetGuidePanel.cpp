/*
 * Lays out and draws a preset's guide text in a fixed-width panel that sets its own height. A
 * derived class passes the text to setContent, which stores it, fills the description editor, then
 * sizes and repaints the panel. Measuring, painting and child placement each step down the same
 * rows using the constants below and the content's row spacing, so a change to one row has to be
 * made in all three.
 */
#include "ui/controls/PresetGuidePanel.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

constexpr int padding = 20;
constexpr int titleHeight = 26;
constexpr int lineHeight = 16;
constexpr int footerHeight = 26;

juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// Shared by the editor and descriptionHeight, so the text is measured in the font it is shown in.
juce::Font bodyFont()
{
    return juce::Font(14.0f);
}

} // namespace

PresetGuidePanel::PresetGuidePanel(std::function<void()> done)
{
    description_.setMultiLine(true, true);
    description_.setReadOnly(true);
    description_.setCaretVisible(false);
    description_.setScrollbarsShown(false);
    // The editor applies its font and text colour to text inserted later, so both are set here
    // before setContent inserts any.
    description_.setFont(bodyFont());
    description_.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    description_.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    description_.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    description_.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    // Without border or indents the text starts at the panel's padding and wraps close to the
    // width descriptionHeight measures.
    description_.setBorder({});
    description_.setIndents(0, 0);
    addAndMakeVisible(description_);
    done_.onClick = [done = std::move(done)] {
        // Calling an empty std::function throws, so a panel built without a callback ignores the
        // click.
        if (done)
            done();
    };
    addAndMakeVisible(done_);
}

void PresetGuidePanel::setContent(Content content)
{
    // Stored first because preferredHeight and resized both read content_.
    content_ = std::move(content);
    description_.setText(utf8(content_.description), false);
    setSize(width, preferredHeight());
    // setSize calls resized only when the size changes. New content can keep the total height yet
    // move the editor, for example by gaining an algorithm row while the description shrinks by as
    // much.
    resized();
    repaint();
}

int PresetGuidePanel::descriptionHeight() const
{
    juce::TextLayout layout;
    juce::AttributedString text;
    text.append(utf8(content_.description), bodyFont());
    // Wraps at 430 - 2 * 20 = 390 pixels, taken from the constant so the height is known before
    // the panel has a size.
    layout.createLayout(text, float(width - 2 * padding));
    return std::max(lineHeight, int(std::ceil(layout.getHeight())) + 4);
}

int PresetGuidePanel::preferredHeight() const
{
    const int s = content_.rowSpacing;
    const int algorithm = content_.algorithm ? lineHeight + s : 0;
    // With a spacing of 12, no algorithm and the description at its minimum of 16, this gives
    // 20+26+12+16+12+1+12+16+12+26+20 = 173; an algorithm row adds 28.
    return padding + titleHeight + s + algorithm + descriptionHeight() + s + 1 + s + lineHeight + s + footerHeight +
           padding;
}

void PresetGuidePanel::paint(juce::Graphics& g)
{
    const int s = content_.rowSpacing;
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(PCM91Theme::colour(PCM91Palette::backgroundPanel));
    g.fillRoundedRectangle(bounds, 10.0f);
    g.setColour(PCM91Theme::colour(PCM91Palette::borderBlue).withAlpha(0.7f));
    g.drawRoundedRectangle(bounds.reduced(0.5f), 10.0f, 1.0f);

    auto area = getLocalBounds().reduced(padding);
    auto title = area.removeFromTop(titleHeight);
    if (content_.location) {
        const auto font = juce::Font(juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::bold);
        // The location takes its measured width first, rounded up with 2 pixels to spare because
        // it is drawn without an ellipsis; the name gets the rest and is shortened if too long.
        const auto slot = title.removeFromRight(int(std::ceil(font.getStringWidthFloat(utf8(*content_.location)))) + 2);
        g.setColour(PCM91Theme::colour(PCM91Palette::accentCyan));
        g.setFont(font);
        g.drawText(utf8(*content_.location), slot, juce::Justification::centredRight, false);
        title.removeFromRight(8);
    }
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(22.0f, juce::Font::bold));
    g.drawText(utf8(content_.name), title, juce::Justification::centredLeft, true);
    area.removeFromTop(s);
    if (content_.algorithm) {
        g.setColour(juce::Colours::white.withAlpha(0.55f));
        g.setFont(PCM91Theme::captionFont(false));
        g.drawText(utf8(*content_.algorithm), area.removeFromTop(lineHeight), juce::Justification::centredLeft, true);
        area.removeFromTop(s);
    }
    // Skips the space where the child editor draws itself.
    area.removeFromTop(descriptionHeight() + s);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(area.removeFromTop(1));
    area.removeFromTop(s);
    auto adjust = area.removeFromTop(lineHeight);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.setFont(juce::Font(13.0f));
    g.drawText(adjustLabel, adjust.removeFromLeft(110), juce::Justification::centredLeft);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawText(utf8(content_.adjust), adjust, juce::Justification::centredLeft, true);
    area.removeFromTop(s);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.setFont(PCM91Theme::captionFont(false));
    // The 90 pixels kept free are the 80 of the Done button plus a gap of 10.
    g.drawText(utf8(content_.footer), area.removeFromTop(footerHeight).withTrimmedRight(90),
               juce::Justification::centredLeft, true);
}

void PresetGuidePanel::resized()
{
    const int s = content_.rowSpacing;
    auto area = getLocalBounds().reduced(padding);
    // The editor's top is at 20+26+12 = 58 with a spacing of 12, or 86 with an algorithm row.
    area.removeFromTop(titleHeight + s + (content_.algorithm ? lineHeight + s : 0));
    description_.setBounds(area.removeFromTop(descriptionHeight()));
    // Placed from the bottom edge, while paint reaches the footer from the top; the two line up
    // when the height equals preferredHeight.
    done_.setBounds(getLocalBounds().reduced(padding).removeFromBottom(footerHeight).removeFromRight(80));
}

} // namespace ostrel
