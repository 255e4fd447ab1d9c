/*
 * Shows an update as a download button and a cross, and hides itself when there is none. The model
 * holds the badge; a change reaches apply, which sets the texts, measures the width and places the
 * view. preferredWidth then answers from the width stored there. Clicks only go to the model, so
 * the view changes when the model reports a new badge and not before.
 */
#include "ui/main/PCM91UpdateBadgeView.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

constexpr int horizontalPadding = 10;
constexpr int spacing = 2;
constexpr int iconSpacing = 4;
constexpr int dismissPadding = 3;

juce::Colour badgeColour()
{
    return PCM91Theme::colour(PCM91Palette::updateBlue);
}

juce::String utf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }

} // namespace

// A borderless button: a filled circle with a downward arrow, then the title.
class PCM91UpdateBadgeView::DownloadButton final : public juce::Button {
public:
    DownloadButton() : juce::Button("Update") {}

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto colour = badgeColour().withMultipliedAlpha(down ? 0.6f : highlighted ? 0.85f : 1.0f);
        const auto font = captionFont();
        const float size = font.getHeight();
        auto area = getLocalBounds().toFloat();
        const auto icon = juce::Rectangle<float>(area.getX(), area.getCentreY() - size / 2, size, size);
        g.setColour(colour);
        g.fillEllipse(icon);
        // Shaft and head are two subpaths in shares of the font height. At 12 the shaft starts 3
        // below the circle's top, and the tip lies 3 above its bottom, with the barbs 2.4 to
        // either side.
        juce::Path arrow;
        const float cx = icon.getCentreX();
        arrow.startNewSubPath(cx, icon.getY() + size * 0.25f);
        arrow.lineTo(cx, icon.getBottom() - size * 0.28f);
        arrow.startNewSubPath(cx - size * 0.2f, icon.getBottom() - size * 0.45f);
        arrow.lineTo(cx, icon.getBottom() - size * 0.25f);
        arrow.lineTo(cx + size * 0.2f, icon.getBottom() - size * 0.45f);
        g.setColour(juce::Colours::black.withAlpha(0.85f));
        g.strokePath(arrow, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour(colour);
        g.setFont(font);
        area.removeFromLeft(size + iconSpacing);
        g.drawText(getButtonText(), area, juce::Justification::centredLeft, false);
    }
};

PCM91UpdateBadgeView::PCM91UpdateBadgeView(std::shared_ptr<PCM91UpdateCheck> check)
    : model_(std::make_unique<PCM91UpdateBadgeModel>(std::move(check))),
      download_(std::make_unique<DownloadButton>())
{
    download_->onClick = [this] { model_->openDownload(); };
    dismiss_.setButtonText(juce::String::fromUTF8("\u2715"));
    dismiss_.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    dismiss_.setColour(juce::TextButton::textColourOffId, badgeColour());
    // JUCE's standard look draws a text button's outline in the combo box outline colour.
    dismiss_.setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    dismiss_.onClick = [this] { model_->dismiss(); };
    addAndMakeVisible(*download_);
    addAndMakeVisible(dismiss_);
    // Told before the model stores the value, with that value.
    subscription_ = model_->badge.sink([this](const std::optional<PCM91UpdateBadge>& next) { apply(next); });
    // Shows the badge the model already holds, without waiting for a change.
    apply(model_->badge.get());
}

// Members are destroyed in reverse order, so subscription_ goes before the buttons and the model
// that its handler uses.
PCM91UpdateBadgeView::~PCM91UpdateBadgeView() = default;

juce::Font PCM91UpdateBadgeView::captionFont() { return juce::Font(12.0f); }

int PCM91UpdateBadgeView::dismissWidth() const
{
    return juce::Font(9.0f, juce::Font::bold).getStringWidth(dismiss_.getButtonText()) + 2 * dismissPadding;
}

int PCM91UpdateBadgeView::measureWidth(const std::string& title) const
{
    const auto font = captionFont();
    // With a title 80 wide: 12 + 4 + 80 + 1 = 97. A cross of 15 with its padding then gives 10 +
    // 97 + 2 + 15 + 10 = 134 in all.
    const int downloadWidth = int(font.getHeight()) + iconSpacing + font.getStringWidth(utf8(title)) + 1;
    return horizontalPadding + downloadWidth + spacing + dismissWidth() + horizontalPadding;
}

// Zero while hidden, so a layout keeps no room for it.
int PCM91UpdateBadgeView::preferredWidth() const { return showing_ ? width_ : 0; }

void PCM91UpdateBadgeView::placeInTitleArea(juce::Rectangle<int> titleArea)
{
    const int height = int(PCM91UpdateBadgeModel::accessoryHeight(double(titleArea.getHeight()), 0.0));
    const int width = preferredWidth();
    setBounds(titleArea.getRight() - width, titleArea.getY(), width, height);
}

void PCM91UpdateBadgeView::apply(const std::optional<PCM91UpdateBadge>& badge)
{
    // Set before placing, since placeInTitleArea reads showing_ and width_ through preferredWidth.
    showing_ = badge.has_value();
    if (!badge) {
        setVisible(false);
        return;
    }
    download_->setButtonText(utf8(badge->title));
    download_->setTooltip(utf8(badge->tooltip));
    dismiss_.setTooltip(utf8(badge->dismissTooltip));
    width_ = measureWidth(badge->title);
    if (auto* parent = getParentComponent())
        placeInTitleArea(juce::Rectangle<int>(0, getY(), parent->getWidth(), getHeight()));
    // setBounds lays out only when the size changes, and without a parent it is not called at all.
    resized();
    setVisible(true);
}

void PCM91UpdateBadgeView::resized()
{
    auto area = getLocalBounds().reduced(horizontalPadding, 0);
    // The mirror of measureWidth: 134 less the padding is 114, and taking off 15 and 2 leaves 97
    // for the download button.
    dismiss_.setBounds(area.removeFromRight(dismissWidth()));
    area.removeFromRight(spacing);
    download_->setBounds(area);
}

} // namespace ostrel
