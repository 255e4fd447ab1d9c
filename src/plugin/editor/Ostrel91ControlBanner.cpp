/*
 * Fills, lays out and paints one strip with an icon, a title, a detail line and a button. update()
 * turns the control's state into texts and keeps in showsPlug_ which icon applies; paint() and
 * plugSymbolBounds() work from that flag. The strip does not show or hide itself: update() returns
 * whether there is something to say, and the owner acts on it.
 */
#include "plugin/editor/Ostrel91ControlBanner.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.c_str());
}

} // namespace

Ostrel91ControlBanner::Ostrel91ControlBanner(std::shared_ptr<Ostrel91InstanceControl> control,
                                             std::function<void()> connect)
    : control_(std::move(control))
{
    icon_.setJustificationType(juce::Justification::centred);
    icon_.setFont(juce::Font(22.0f));
    addAndMakeVisible(icon_);
    title_.setFont(juce::Font(15.0f, juce::Font::bold));
    addAndMakeVisible(title_);
    detail_.setFont(PCM91Theme::captionFont(false));
    detail_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.65f));
    detail_.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(detail_);
    PCM91Theme::setProminent(connect_, true);
    connect_.onClick = std::move(connect);
    addAndMakeVisible(connect_);
    update();
}

bool Ostrel91ControlBanner::update()
{
    const auto state = control_->state();
    const auto banner = ostrel91ControlBannerText(state);
    // Without a text for this state the labels and showsPlug_ keep their earlier contents.
    if (!banner)
        return false;
    // A window for the application, a plug for the other cases. The font has the window's glyph;
    // the plug is drawn under the empty label.
    const bool plug = state != Ostrel91InstanceControl::State::appRunning;
    // The plug is painted by this component and not by the label, so a change of icon needs a
    // repaint here.
    if (plug != showsPlug_) {
        showsPlug_ = plug;
        repaint();
    }
    icon_.setText(plug ? juce::String() : juce::String::fromUTF8("\xe2\x96\xa3"), juce::dontSendNotification);
    if (title_.getText() != text(banner->title))
        title_.setText(text(banner->title), juce::dontSendNotification);
    if (detail_.getText() != text(banner->detail))
        detail_.setText(text(banner->detail), juce::dontSendNotification);
    return true;
}

void Ostrel91ControlBanner::paint(juce::Graphics& g)
{
    g.fillAll(PCM91Theme::colour(PCM91Palette::bannerBlue));
    g.setColour(PCM91Theme::colour(PCM91Palette::borderBlue.withOpacity(0.6)));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
    if (showsPlug_) {
        g.setColour(icon_.findColour(juce::Label::textColourId));
        PCM91Theme::drawSymbolLabel(g, icon_.getFont(), {}, PCM91Theme::LeadingSymbol::powerPlug,
                                    icon_.getBounds().toFloat());
    }
}

juce::Rectangle<float> Ostrel91ControlBanner::plugSymbolBounds() const
{
    // Uses the same font, empty text and area as paint(), and must change together with it.
    if (!showsPlug_)
        return {};
    return PCM91Theme::layOutSymbolLabel(icon_.getFont(), {}, PCM91Theme::LeadingSymbol::powerPlug,
                                         icon_.getBounds().toFloat())
        .symbol;
}

void Ostrel91ControlBanner::resized()
{
    // At the preferred height of 64 the inset leaves 48: the button, 28 high, gets 10 above and
    // below, and title and detail get 24 each. The texts take the width left between icon and
    // button.
    auto area = getLocalBounds().reduced(24, 8);
    icon_.setBounds(area.removeFromLeft(28));
    area.removeFromLeft(12);
    connect_.setBounds(area.removeFromRight(110).withSizeKeepingCentre(110, 28));
    area.removeFromRight(12);
    title_.setBounds(area.removeFromTop(area.getHeight() / 2));
    detail_.setBounds(area);
}

} // namespace ostrel
