#include "ui/edit/PCM91MetadataStatusStrip.h"

#include <cmath>

#include "editor/session/presentation/EditorMetadataDiscoveryPresentationState.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WrappedLabel.h"

namespace ostrel {
namespace {

constexpr int barWidth = 76;
constexpr int symbolWidth = 16;

// A missing device map's reason names the file and every folder searched, more than the actions
// row can hold; the strip says that the map is missing and what the editor does instead, and
// leaves the reason to its tooltip and the device map sheet.
std::vector<juce::String> stripForms(const juce::String& status)
{
    if (!status.startsWith("The device map is unavailable"))
        return {status};
    const int reasonEnd = status.lastIndexOf(". ");
    const auto instead = reasonEnd < 0 ? juce::String() : status.substring(reasonEnd + 2).trim();
    std::vector<juce::String> forms;
    if (instead.isNotEmpty())
        forms.push_back(juce::String::fromUTF8("No device map \u00B7 ") + instead);
    forms.push_back("No device map");
    return forms;
}

} // namespace

PCM91MetadataStatusStrip::PCM91MetadataStatusStrip(EditorMetadataDiscoveryPresentationState& state, MainQueue& queue)
    : state_(state), refresh_(queue, [this] { refresh(); })
{
    status_.setFont(PCM91Theme::captionFont(false));
    status_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    status_.setMinimumHorizontalScale(1.0f);
    status_.setBorderSize({});
    addAndMakeVisible(status_);
    progressBar_ = std::make_unique<juce::ProgressBar>(progress_);
    progressBar_->setPercentageDisplay(false);
    addChildComponent(*progressBar_);
    refresh_.observe(state_.objectWillChange());
    refresh();
}

void PCM91MetadataStatusStrip::setReading(bool isReadingCurrentBuffer, bool showsReadProgress)
{
    reading_ = isReadingCurrentBuffer;
    showsReadProgress_ = showsReadProgress;
    refresh();
}

void PCM91MetadataStatusStrip::refresh()
{
    const auto text = juce::String::fromUTF8(state_.status.get().c_str());
    forms_ = stripForms(text);
    status_.setTooltip(text);
    const double progress = state_.progress.get();
    complete_ = progress == 1.0;
    if (reading_ && showsReadProgress_) {
        bar_ = Bar::read;
        progress_ = -1.0; // the read's own bar runs without a known end
    } else if (progress > 0 && progress < 1) {
        bar_ = Bar::discovery;
        progress_ = progress;
    } else {
        bar_ = Bar::none;
    }
    progressBar_->setVisible(bar_ != Bar::none);
    resized();
    repaint();
}

int PCM91MetadataStatusStrip::idealWidth() const
{
    // The label's own border counts too: without it the text breaks inside its last word.
    auto& label = const_cast<juce::Label&>(status_);
    const int text = int(std::ceil(status_.getFont().getStringWidthFloat(forms_.front()))) +
                     label.getLookAndFeel().getLabelBorderSize(label).getLeftAndRight() + 1;
    return symbolWidth + 4 + text + 8 + barWidth;
}

void PCM91MetadataStatusStrip::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    const auto font = PCM91Theme::captionFont(true);
    const auto area = symbolArea();
    // The font has a check mark but no circled i.
    if (complete_) {
        g.setFont(font);
        g.drawText(juce::String::fromUTF8("✓"), area, juce::Justification::centred);
    } else {
        PCM91Theme::drawSymbolLabel(g, font, {}, PCM91Theme::LeadingSymbol::info, area);
    }
}

juce::Rectangle<float> PCM91MetadataStatusStrip::symbolArea() const
{
    return getLocalBounds().removeFromLeft(symbolWidth).toFloat();
}

juce::Rectangle<float> PCM91MetadataStatusStrip::infoSymbolBounds() const
{
    return PCM91Theme::layOutSymbolLabel(PCM91Theme::captionFont(true), {}, PCM91Theme::LeadingSymbol::info,
                                         symbolArea())
        .symbol;
}

void PCM91MetadataStatusStrip::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft(symbolWidth + 4);
    if (progressBar_->isVisible())
        progressBar_->setBounds(area.removeFromRight(barWidth).withSizeKeepingCentre(barWidth, 8));
    status_.setBounds(area.withTrimmedRight(8));
    fitText();
}

void PCM91MetadataStatusStrip::fitText()
{
    const auto font = status_.getFont();
    const int lines = statusLineRoom();
    WordWrappedText shown;
    for (const auto& form : forms_) {
        shown = wrapAtWords(font, form, float(status_.getWidth()));
        if (shown.lines <= lines)
            break;
    }
    // Even the shortest form needs more lines than the strip has: it ends in "…" on the last one
    // that shows, and the tooltip keeps the whole status.
    if (shown.lines > lines)
        shown = wrapAtWords(font, forms_.back(), float(status_.getWidth()), lines);
    if (status_.getText() != shown.text)
        status_.setText(shown.text, juce::dontSendNotification);
}

} // namespace ostrel
