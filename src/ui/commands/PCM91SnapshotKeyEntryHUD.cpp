/*
 * Mirrors the router's snapshot entry text and paints it as a capsule. The constructor copies the
 * current text, then subscribes; each change is stored and triggers a repaint. Painting takes its
 * geometry from capsuleBounds, and without a text both do nothing.
 */
#include "ui/commands/PCM91SnapshotKeyEntryHUD.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

constexpr float horizontalInset = 14.0f;
constexpr float verticalInset = 8.0f;
constexpr float bottomInset = 24.0f;

} // namespace

PCM91SnapshotKeyEntryHUD::PCM91SnapshotKeyEntryHUD(CantorelKeyboardRouter& router)
    : text_(router.snapshotEntryText.get())
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    // The router announces the new text before storing it.
    subscription_ = router.snapshotEntryText.sink([this](const std::optional<std::string>& next) {
        text_ = next;
        repaint();
    });
}

juce::Font PCM91SnapshotKeyEntryHUD::font() const
{
    // A callout-sized, monospaced, bold face: the look of the device's display.
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::bold);
}

juce::Rectangle<float> PCM91SnapshotKeyEntryHUD::capsuleBounds() const
{
    if (!text_)
        return {};
    const auto label = juce::String::fromUTF8(text_->c_str());
    const float width = font().getStringWidthFloat(label) + 2 * horizontalInset;
    const float height = font().getHeight() + 2 * verticalInset;
    const auto area = getLocalBounds().toFloat().withTrimmedBottom(bottomInset);
    // The capsule's lower edge rests on the trimmed area's. In bounds of 400 by 300 with a font
    // height of 18, the area ends at 276 and the capsule is 34 high, so its centre is at 259 and
    // it spans 242 to 276.
    return juce::Rectangle<float>(width, height).withCentre({area.getCentreX(), area.getBottom() - height / 2});
}

void PCM91SnapshotKeyEntryHUD::paint(juce::Graphics& g)
{
    if (!text_)
        return;
    const auto capsule = capsuleBounds();
    const auto cyan = PCM91Theme::colour(PCM91Palette::accentCyan);
    // Half the height as corner radius makes both ends semicircles.
    const float radius = capsule.getHeight() / 2;
    // A thin, translucent material behind the text.
    g.setColour(PCM91Theme::colour(PCM91Palette::backgroundPanel).withAlpha(0.72f));
    g.fillRoundedRectangle(capsule, radius);
    g.setColour(cyan.withAlpha(0.5f));
    // The one-pixel line is centred on its path, so the half-pixel inset keeps it inside the
    // filled shape.
    g.drawRoundedRectangle(capsule.reduced(0.5f), radius, 1.0f);
    g.setColour(cyan);
    g.setFont(font());
    g.drawText(juce::String::fromUTF8(text_->c_str()), capsule, juce::Justification::centred, false);
}

} // namespace ostrel
