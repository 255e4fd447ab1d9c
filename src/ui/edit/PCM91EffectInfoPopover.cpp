#include "ui/edit/PCM91EffectInfoPopover.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

constexpr int padding = 20;
constexpr int spacing = 12;
constexpr int titleHeight = 26;
constexpr int lineHeight = 16;

juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

juce::Font bodyFont()
{
    return juce::Font(14.0f);
}

} // namespace

PCM91EffectInfoPopover::PCM91EffectInfoPopover(Inputs inputs, std::function<void()> close) : close_(std::move(close))
{
    description_.setMultiLine(true, true);
    description_.setReadOnly(true);
    description_.setCaretVisible(false);
    description_.setScrollbarsShown(false);
    description_.setFont(bodyFont());
    description_.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    description_.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    description_.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    description_.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    addAndMakeVisible(description_);
    done_.onClick = [this] {
        if (close_)
            close_();
    };
    addAndMakeVisible(done_);
    setWantsKeyboardFocus(true);
    setInputs(inputs);
}

void PCM91EffectInfoPopover::setInputs(const Inputs& inputs)
{
    inputs_ = inputs;
    description_.setText(utf8(inputs_.description), false);
    setSize(width, preferredHeight());
    resized();
    repaint();
}

std::string PCM91EffectInfoPopover::adjustText() const
{
    return inputs_.adjust.value_or("not documented");
}

int PCM91EffectInfoPopover::preferredHeight() const
{
    juce::TextLayout layout;
    juce::AttributedString text;
    text.append(utf8(inputs_.description), bodyFont());
    layout.createLayout(text, float(width - 2 * padding));
    const int description = std::max(lineHeight, int(std::ceil(layout.getHeight())) + 4);
    return padding + titleHeight + spacing + lineHeight + spacing + description + spacing + 1 + spacing + lineHeight +
           spacing + 26 + padding;
}

bool PCM91EffectInfoPopover::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey) {
        done_.triggerClick();
        return true;
    }
    return false;
}

void PCM91EffectInfoPopover::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(PCM91Theme::colour(PCM91Palette::backgroundPanel));
    g.fillRoundedRectangle(bounds, 10.0f);
    g.setColour(PCM91Theme::colour(PCM91Palette::borderBlue).withAlpha(0.7f));
    g.drawRoundedRectangle(bounds.reduced(0.5f), 10.0f, 1.0f);

    auto area = getLocalBounds().reduced(padding);
    auto title = area.removeFromTop(titleHeight);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(22.0f, juce::Font::bold));
    g.drawText(utf8(inputs_.name), title, juce::Justification::centredLeft, true);
    if (inputs_.location) {
        g.setColour(PCM91Theme::colour(PCM91Palette::accentCyan));
        g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::bold));
        g.drawText(utf8(*inputs_.location), title, juce::Justification::centredRight);
    }
    area.removeFromTop(spacing);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.setFont(PCM91Theme::captionFont(false));
    g.drawText(utf8(inputs_.algorithm), area.removeFromTop(lineHeight), juce::Justification::centredLeft, true);
    area.removeFromTop(spacing + description_.getHeight() + spacing);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(area.removeFromTop(1));
    area.removeFromTop(spacing);
    auto adjust = area.removeFromTop(lineHeight);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.setFont(juce::Font(13.0f));
    g.drawText("ADJUST knob", adjust.removeFromLeft(110), juce::Justification::centredLeft);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawText(utf8(adjustText()), adjust, juce::Justification::centredLeft, true);
    area.removeFromTop(spacing);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.setFont(PCM91Theme::captionFont(false));
    g.drawText("Ctrl+I or Esc closes", area.removeFromTop(26), juce::Justification::centredLeft);
}

void PCM91EffectInfoPopover::resized()
{
    auto area = getLocalBounds().reduced(padding);
    area.removeFromTop(titleHeight + spacing + lineHeight + spacing);
    const int footerAndAdjust = spacing + 1 + spacing + lineHeight + spacing + 26;
    description_.setBounds(area.removeFromTop(std::max(lineHeight, area.getHeight() - footerAndAdjust)));
    done_.setBounds(getLocalBounds().reduced(padding).removeFromBottom(26).removeFromRight(80));
}

} // namespace ostrel
