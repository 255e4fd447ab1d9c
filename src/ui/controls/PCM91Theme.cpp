/*
 * Turns the appearance values of the style classes into JUCE drawing for buttons, labels, group
 * boxes, menus and call-outs. Choices made for a single widget, such as prominence, a leading
 * symbol or the LCD look, travel in that component's properties and are read back when it is drawn
 * or measured. Measuring and drawing share the same layout helpers, so a change to one of those
 * moves both. The theme also holds the live-resizing flag, which the styles take as input, and
 * small caches of button pictures, text layouts and glows that are filled while painting.
 */
#include "ui/controls/PCM91Theme.h"

#include "editor/controls/PCM91GroupBoxStyle.h"
#include "editor/controls/PCM91LCDModifier.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/controls/PCM91PanelButtonStyle.h"
#include "editor/presentation/CantorelMenuMnemonics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// The key under which a button carries its own flag. The flag lives and dies with the button, so
// the theme needs no list of prominent buttons.
const juce::Identifier& prominentProperty()
{
    static const juce::Identifier name("pcm91Prominent");
    return name;
}

const juce::Identifier& leadingSymbolProperty()
{
    static const juce::Identifier name("pcm91LeadingSymbol");
    return name;
}

const juce::Identifier& lcdProperty()
{
    static const juce::Identifier name("pcm91LCD");
    return name;
}

// The group box's shadow decides its room in both forms.
const PCM91ConditionalShadow& groupBoxShadow()
{
    // Read once from the default style and not from the live-resizing one, so the room computed
    // for a group's content does not depend on whether the window is being resized.
    static const PCM91ConditionalShadow shadow = PCM91GroupBoxStyle{}.appearance().shadow;
    return shadow;
}

juce::Font trackedTitleFont()
{
    auto font = PCM91Theme::captionFont(true);
    // JUCE takes extra kerning as a share of the font height, while the style gives it as a
    // length: a tracking of 1.2 at a height of 12 would become 0.1.
    font.setExtraKerningFactor(static_cast<float>(PCM91GroupBoxStyle::titleTracking / font.getHeight()));
    return font;
}

// A leading symbol is about as tall as the label's capitals.
float leadingSymbolSide(const juce::Font& font)
{
    // Rounded to whole points: an ascent of 10 gives 7.8 and so a side of 8.
    return std::round(font.getAscent() * 0.78f);
}

} // namespace

namespace {

// The symbol column of a menu item whose image is a symbol, as a share of the item's text height,
// and the gap after it.
constexpr float menuSymbolShare = 1.0f;
// Used for drawing an item and for measuring the menu; both must take the same gap or the longest
// text no longer fits.
constexpr float menuSymbolGap = 0.3f;

// Null for a missing icon and for a drawable of another kind; such items then take the toolkit's
// ordinary drawing.
const juce::DrawablePath* asMenuSymbol(const juce::Drawable* icon)
{
    return dynamic_cast<const juce::DrawablePath*>(icon);
}

} // namespace

// Draws an item with a path icon in two passes: the toolkit paints everything but text and icon,
// then the symbol and the text go into columns of their own after the tick. This leaves the tick's
// column free even when the item has a symbol.
void PCM91Theme::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                   bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                   const juce::String& text, const juce::String& shortcutKeyText,
                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto* symbol = asMenuSymbol(icon);
    if (symbol == nullptr || isSeparator) {
        LookAndFeel_V4::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                          shortcutKeyText, icon, textColour);
        return;
    }
    // The ground, the tick and the shortcut as for any item; the symbol and the text after the tick.
    LookAndFeel_V4::drawPopupMenuItem(g, area, false, isActive, isHighlighted, isTicked, hasSubMenu, {},
                                      shortcutKeyText, nullptr, textColour);
    // The same measures as the item's own layout.
    auto r = area.reduced(1);
    r.reduce(std::min(5, area.getWidth() / 20), 0);
    // An item 28 points high leaves 26 after the reduction and a text height of 20. The tick's
    // column and the symbol's column are then 20 wide each, and the gap is 6.
    const float maxFontHeight = float(r.getHeight()) / 1.3f;
    auto font = getPopupMenuFont();
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    // The first column belongs to the tick, which the toolkit has drawn already.
    r.removeFromLeft(juce::roundToInt(maxFontHeight));
    const auto column = r.removeFromLeft(juce::roundToInt(maxFontHeight)).toFloat();
    r.removeFromLeft(juce::roundToInt(maxFontHeight * menuSymbolGap));
    // A highlighted item takes the highlight colour only while it is active. Otherwise the item's
    // own colour wins over the theme's, and an inactive item shows it at half strength.
    const auto ink = isHighlighted && isActive
                         ? findColour(juce::PopupMenu::highlightedTextColourId)
                         : (textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId))
                               .withMultipliedAlpha(isActive ? 1.0f : 0.5f);
    g.setColour(ink);
    const float side = font.getAscent() * menuSymbolShare;
    const auto box = column.withSizeKeepingCentre(side, side);
    auto shape = symbol->getPath();
    // The flag keeps the symbol's proportions, so a shape that is not square fits inside the box
    // without being stretched.
    g.fillPath(shape, shape.getTransformToScaleToFit(box, true));
    g.setFont(font);
    // Leaves the right edge to the submenu arrow that the first pass has drawn.
    if (hasSubMenu)
        r.removeFromRight(juce::roundToInt(0.6f * font.getAscent()));
    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
}

// Gives the width at which the widest item still has room for a symbol column. A menu without
// items, or with separators only, gives 0.
int PCM91Theme::widthOfMenuWithSymbols(juce::LookAndFeel& look, const juce::PopupMenu& menu)
{
    int widest = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize(item.text, false, -1, width, height);
        // The look's width counts the tick's column only; the symbol's and its gap come after it.
        const float textHeight = float(height - 2) / 1.3f;
        // Repeats the measures of drawPopupMenuItem(): an ideal height of 28 gives a text height
        // of 20, so 26 points are added, 20 for the symbol and 6 for the gap.
        widest = std::max(widest, width + juce::roundToInt(textHeight * (1.0f + menuSymbolGap)));
    }
    return widest;
}

PCM91Theme::PCM91Theme()
{
    using P = PCM91Palette;
    const auto white = juce::Colours::white;
    // The order is fixed by JUCE: window, widget and menu background, outline, default text,
    // default fill, highlighted text, highlighted fill, menu text.
    setColourScheme({colour(P::backgroundDeep), colour(P::surfaceHigh), colour(P::backgroundPanel),
                     colour(P::borderBlue), white, colour(P::accentCyan), white, colour(P::accentBlue), white});
    // These follow the scheme because setting a scheme assigns the look's standard colours anew
    // and would overwrite them.
    setColour(juce::ResizableWindow::backgroundColourId, colour(P::backgroundDeep));
    setColour(juce::TooltipWindow::backgroundColourId, colour(P::backgroundPanel));
    setColour(juce::TooltipWindow::textColourId, white);
    setColour(juce::TooltipWindow::outlineColourId, colour(P::borderBlue));
    setColour(juce::Label::textColourId, white);
    setColour(juce::GroupComponent::textColourId, colour(P::accentCyan));
}

juce::Colour PCM91Theme::colour(const PCM91Colour& c)
{
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), static_cast<float>(c.opacity));
}

// Finds the theme through the component's look, so views can ask without holding the theme. Under
// a different look the answer is false.
bool PCM91Theme::isLiveResizing(juce::Component& component)
{
    const auto* theme = dynamic_cast<const PCM91Theme*>(&component.getLookAndFeel());
    return theme != nullptr && theme->isLiveResizing();
}

void PCM91Theme::setProminent(juce::Button& button, bool prominent)
{
    button.getProperties().set(prominentProperty(), prominent);
    // Changing a property does not redraw a component by itself.
    button.repaint();
}

bool PCM91Theme::isProminent(const juce::Button& button)
{
    return static_cast<bool>(button.getProperties().getWithDefault(prominentProperty(), false));
}

void PCM91Theme::setLeadingSymbol(juce::Button& button, LeadingSymbol symbol)
{
    button.getProperties().set(leadingSymbolProperty(), static_cast<int>(symbol));
    button.repaint();
}

PCM91Theme::LeadingSymbol PCM91Theme::leadingSymbol(const juce::Button& button)
{
    // Stored as an integer; a button that was never given a symbol reads back as the enumerator of
    // value 0.
    return static_cast<LeadingSymbol>(
        static_cast<int>(button.getProperties().getWithDefault(leadingSymbolProperty(), 0)));
}

// Places symbol and text as one centred group. In an area 100 wide, a symbol of 8, a gap of 3 and
// a text of 40 make 51, so the symbol starts at 24.5 and the text at 35.5. Without a symbol the
// text gets the whole area.
PCM91Theme::SymbolLabel PCM91Theme::layOutSymbolLabel(const juce::Font& font, const juce::String& text,
                                                      LeadingSymbol symbol, juce::Rectangle<float> area)
{
    if (symbol == LeadingSymbol::none)
        return {{}, area};
    const float side = leadingSymbolSide(font);
    // A symbol alone stands in the middle of the area.
    if (text.isEmpty())
        return {juce::Rectangle<float>(side, side).withCentre(area.getCentre()), {}};
    const float gap = font.getStringWidthFloat(" ");
    // A text too long for the area is cut to what symbol and gap leave, and never below zero, so
    // the symbol keeps its full size.
    const float textWidth = std::max(0.0f, std::min(font.getStringWidthFloat(text), area.getWidth() - side - gap));
    const float left = area.getCentreX() - (side + gap + textWidth) / 2.0f;
    // The text is centred vertically, so its top lies half a font height above the middle and the
    // baseline one ascent below that. The symbol stands on this baseline like a capital letter.
    const float baseline = area.getCentreY() - font.getHeight() / 2.0f + font.getAscent();
    // One point more than the text needs, so that the fitting never squeezes it.
    return {{left, baseline - side, side, side}, {left + side + gap, area.getY(), textWidth + 1.0f, area.getHeight()}};
}

// Draws in the colour already set on the context, symbol and text alike. With a layout passed in
// the text goes through that cache; with null it is laid out afresh.
void PCM91Theme::drawSymbolLabel(juce::Graphics& g, const juce::Font& font, const juce::String& text,
                                 LeadingSymbol symbol, juce::Rectangle<float> area, CachedTextLayout* layout)
{
    const auto label = layOutSymbolLabel(font, text, symbol, area);
    if (symbol != LeadingSymbol::none)
        g.fillPath(symbolPath(symbol, label.symbol));
    if (text.isEmpty())
        return;
    g.setFont(font);
    // Beside a symbol the text's box already starts at the right place, so the text is set to the
    // left; centring it would shift it within the spare point.
    const auto justification =
        symbol == LeadingSymbol::none ? juce::Justification::centred : juce::Justification::centredLeft;
    if (layout != nullptr)
        layout->drawFitted(g, text, label.text.toNearestInt(), justification, 1, 0.0f);
    else
        g.drawFittedText(text, label.text.toNearestInt(), justification, 1);
}

namespace {

// A text without a symbol on a narrow button may take the padding rather than be cut short.
juce::Rectangle<float> widenedLabelArea(const juce::Button& button, const juce::Font& font)
{
    auto labelArea = PCM91Theme::panelButtonLabelArea(button);
    // The shortfall is split between both sides: 6 points missing widen the area by 3 on the left
    // and 3 on the right, up to the padding less 2 on each side.
    const float missing = font.getStringWidthFloat(button.getButtonText()) + 1.0f - labelArea.getWidth();
    if (PCM91Theme::leadingSymbol(button) == PCM91Theme::LeadingSymbol::none && missing > 0.0f)
        labelArea = labelArea.expanded(
            std::min(missing / 2.0f, static_cast<float>(PCM91PanelButtonStyle::horizontalPadding) - 2.0f), 0.0f);
    return labelArea;
}

} // namespace

// Goes through the same widening, layout and rounding as the drawing, so the result is the
// rectangle the text is drawn in.
juce::Rectangle<int> PCM91Theme::panelButtonTextArea(const juce::Button& button, const juce::Font& font)
{
    return layOutSymbolLabel(font, button.getButtonText(), leadingSymbol(button), widenedLabelArea(button, font))
        .text.toNearestInt();
}

int PCM91Theme::narrowestTextButtonWidth(juce::TextButton& button)
{
    // A button with a symbol never gets the widened label area, so it cannot go below its best
    // width.
    if (leadingSymbol(button) != LeadingSymbol::none)
        return button.getBestWidthForHeight(button.getHeight());
    // The inverse of the widening: a text of 40 with a shadow reaching 3 points on either side
    // needs 40 + 1 + 4 + 6 = 51.
    const auto reach = PCM91PanelButtonStyle{}.appearance(false).shadow.reach();
    const auto font = button.getLookAndFeel().getTextButtonFont(button, button.getHeight());
    // The widened label area keeps two points of the padding on either side.
    return juce::roundToInt(std::ceil(font.getStringWidthFloat(button.getButtonText()) + 1.0f + 2 * 2.0f +
                                      float(reach.left + reach.right)));
}

juce::Rectangle<float> PCM91Theme::panelButtonLabelArea(const juce::Button& button)
{
    // The shadow keeps the same room in every state.
    return insideShadow(button.getLocalBounds().toFloat(), PCM91PanelButtonStyle{}.appearance(false).shadow)
        .reduced(static_cast<float>(PCM91PanelButtonStyle::horizontalPadding),
                 static_cast<float>(PCM91PanelButtonStyle::verticalPadding));
}

void PCM91Theme::setLCDLook(juce::Label& label, bool lcd)
{
    // This one flag decides the drawing, the font and the border of the label; the three methods
    // read it separately and have to agree.
    label.getProperties().set(lcdProperty(), lcd);
    label.repaint();
}

bool PCM91Theme::hasLCDLook(const juce::Label& label)
{
    return static_cast<bool>(label.getProperties().getWithDefault(lcdProperty(), false));
}

juce::Font PCM91Theme::captionFont(bool bold)
{
    // The point height set last decides the size; the height given to the constructor is replaced
    // by it.
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, bold ? juce::Font::bold : juce::Font::plain)
        .withPointHeight(10.0f);
}

juce::Font PCM91Theme::monospacedBodyFont()
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::bold).withPointHeight(13.0f);
}

// Repeats the steps of drawGroupComponentOutline(): shadow room, padding, a title line rounded up,
// then the spacing. Changing the title's place there without changing it here would let the
// content overlap it.
juce::Rectangle<int> PCM91Theme::groupBoxContentBounds(juce::Rectangle<int> groupBounds)
{
    const auto box =
        insideShadow(groupBounds.toFloat(), groupBoxShadow()).reduced(static_cast<float>(PCM91GroupBoxStyle::padding));
    const auto titleHeight = std::ceil(trackedTitleFont().getHeight());
    return box.withTrimmedTop(titleHeight + static_cast<float>(PCM91GroupBoxStyle::spacing)).toNearestInt();
}

void PCM91Theme::fillPath(juce::Graphics& g, const juce::Path& path, const PCM91Fill& fill)
{
    if (fill.isGradient) {
        // The gradient spans the path's own bounds from top to bottom, so the same fill suits
        // shapes of different heights. A plain fill uses the top colour only.
        const auto area = path.getBounds();
        g.setGradientFill(juce::ColourGradient(colour(fill.top), area.getX(), area.getY(), colour(fill.bottom),
                                               area.getX(), area.getBottom(), false));
    } else {
        g.setColour(colour(fill.top));
    }
    g.fillPath(path);
}

void PCM91Theme::strokePath(juce::Graphics& g, const juce::Path& path, const PCM91Stroke& stroke)
{
    if (!stroke.enabled)
        return;
    g.setColour(colour(stroke.colour));
    g.strokePath(path, juce::PathStrokeType(static_cast<float>(stroke.width), juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::butt));
}

void PCM91Theme::drawShadow(juce::Graphics& g, const juce::Path& path, const PCM91ConditionalShadow& shadow)
{
    if (!shadow.enabled)
        return;
    // JUCE's shadow takes whole numbers and requires a radius above zero, so a radius of 2.4
    // becomes 3 and 0 becomes 1.
    juce::DropShadow(colour(shadow.color), std::max(1, static_cast<int>(std::ceil(shadow.radius))),
                     {juce::roundToInt(shadow.x), juce::roundToInt(shadow.y)})
        .drawForPath(g, path);
}

namespace {

// The toolkit's drop-shadow blur, which it keeps to itself: each pixel the rounded mean of itself
// and its two neighbours (an end pixel of itself and its one), twice the radius times along each
// row, then as often down each column.
void blurRun(uint8_t* d, int count, int step)
{
    // Holds the previous pixel as it was before this pass, because its place in the run is already
    // overwritten. A run of 0, 90, 0, 0 becomes 30, 30, 30, 0. The run needs at least two pixels,
    // since the first step reads its neighbour.
    uint32_t last = d[0];
    d[0] = uint8_t((d[0] + d[step] + 1) / 3);
    d += step;
    for (int left = count - 2; left > 0; --left) {
        const uint32_t next = d[0];
        d[0] = uint8_t((last + d[0] + d[step] + 1) / 3);
        d += step;
        last = next;
    }
    // The end pixels are divided by 3 as well, so the neighbour they lack counts as empty and the
    // shadow fades at the edge.
    d[0] = uint8_t((last + d[0] + 1) / 3);
}

void blurLikeTheToolkit(juce::Image& mask, int radius)
{
    const juce::Image::BitmapData bits(mask, juce::Image::BitmapData::readWrite);
    // A radius of 3 means six passes over each row and then six down each column.
    const int repetitions = 2 * radius;
    for (int y = 0; y < bits.height; ++y)
        for (int i = 0; i < repetitions; ++i)
            blurRun(bits.data + bits.lineStride * y, bits.width, 1);
    // The mask has one byte per pixel, so rows advance by 1 and columns by the line stride, which
    // can be larger than the width.
    for (int x = 0; x < bits.width; ++x)
        for (int i = 0; i < repetitions; ++i)
            blurRun(bits.data + x, bits.height, bits.lineStride);
}

} // namespace

// Draws the same shadow as the version above but keeps the blurred mask in `kept`, owned by the
// caller, and reuses it while shape, radius, offset and area are unchanged.
void PCM91Theme::drawShadow(juce::Graphics& g, const juce::Path& path, const PCM91ConditionalShadow& shadow,
                            KeptShadow& kept)
{
    if (!shadow.enabled)
        return;
    // The toolkit's drop shadow, step by step: the shape drawn into a mask over the part of the
    // clip it can reach, blurred, then drawn in the shadow's colour.
    const auto colour = PCM91Theme::colour(shadow.color);
    const int radius = std::max(1, static_cast<int>(std::ceil(shadow.radius)));
    const juce::Point<int> offset{juce::roundToInt(shadow.x), juce::roundToInt(shadow.y)};
    // The clip is widened by the same margin as the shape, because pixels just outside it still
    // blur into it. A different clip can therefore change the area and lead to a new mask.
    const auto area = (path.getBounds().getSmallestIntegerContainer() + offset)
                          .expanded(radius + 1)
                          .getIntersection(g.getClipBounds().expanded(radius + 1));
    // Also guarantees the blur at least three pixels in each direction.
    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;
    // The colour is left out of the comparison: the mask holds coverage only and is tinted when
    // drawn, so a new colour needs no new blur.
    if (!kept.image.isValid() || kept.area != area || kept.radius != radius || kept.offset != offset ||
        kept.path != path) {
        juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        {
            // The inner scope ends the drawing context before the blur reads and writes the mask's
            // pixels.
            juce::Graphics m(mask);
            m.setColour(juce::Colours::white);
            // Moves the shape into the mask's own coordinates. With the shape at x 10, an offset
            // of 2 and a radius of 8, the area starts at 3 and the shape lands at 9, just past the
            // margin of 9 pixels.
            m.fillPath(
                path, juce::AffineTransform::translation(float(offset.x - area.getX()), float(offset.y - area.getY())));
        }
        blurLikeTheToolkit(mask, radius);
        kept = {path, radius, offset, area, std::move(mask)};
    }
    g.setColour(colour);
    // The last argument makes the image a stencil that is filled with the current colour.
    g.drawImageAt(kept.image, area.getX(), area.getY(), true);
}

// Shrinks the bounds by the shadow's reach on each side, so that a shape drawn in the result has
// room for its shadow inside the component.
juce::Rectangle<float> PCM91Theme::insideShadow(juce::Rectangle<float> bounds, const PCM91ConditionalShadow& shadow)
{
    const auto reach = shadow.reach();
    return bounds.withTrimmedLeft(static_cast<float>(reach.left))
        .withTrimmedTop(static_cast<float>(reach.top))
        .withTrimmedRight(static_cast<float>(reach.right))
        .withTrimmedBottom(static_cast<float>(reach.bottom));
}

// Paints the whole text button, label included. The order matters: opacity layer, background
// picture, label, end of the layer, then the focus mark. Buttons of other classes go to the
// toolkit.
void PCM91Theme::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                      bool isHighlighted, bool isDown)
{
    auto* textButton = dynamic_cast<juce::TextButton*>(&button);
    if (textButton == nullptr) {
        LookAndFeel_V4::drawButtonBackground(g, button, background, isHighlighted, isDown);
        return;
    }
    const bool selected = button.getToggleState();
    const PCM91PanelButtonStyle style{button.isEnabled(), liveResizing_, isProminent(button), selected};
    const auto look = style.appearance(isDown);
    // A button that chose its own colours keeps them: a clear one (a row of the sidebar, a chevron)
    // is a bare label until it is selected, and a coloured label tells a state (online, offline).
    const auto fillId = selected ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId;
    const auto textId = selected ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // Bare needs a colour that was set on the button itself and is transparent; the look's own
    // default does not count. A selected button is tested against its selected colour instead.
    const bool bare = button.isColourSpecified(fillId) && button.findColour(fillId).isTransparent();
    auto label = colour(look.label);
    // The button's own label colour still takes the alpha of the style's label colour, so the
    // state the style expresses by fading stays visible.
    if (button.isColourSpecified(textId))
        label = button.findColour(textId).withMultipliedAlpha(label.getFloatAlpha());

    const auto font = getTextButtonFont(*textButton, button.getHeight());
    const auto labelArea = widenedLabelArea(button, font);

    // The opacity is the whole button's, label included: one layer for all of it (none at full
    // opacity, where the layer would change nothing).
    const bool layered = look.opacity < 1.0;
    if (layered)
        g.beginTransparencyLayer(static_cast<float>(look.opacity));
    if (!bare) {
        // The cached picture is made at the screen's real pixel density, so it stays sharp on a
        // scaled display.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto& cached = buttonBackground(button.getWidth(), button.getHeight(), scale, look);
        // An image is drawn with the opacity in force on the context, which earlier drawing may
        // have lowered.
        g.setOpacity(1.0f);
        g.drawImage(cached, button.getLocalBounds().toFloat());
    }
    g.setColour(label);
    drawSymbolLabel(g, font, button.getButtonText(), leadingSymbol(button), labelArea, &buttonLabelLayout(button));
    if (layered)
        g.endTransparencyLayer();
    // Outside the layer, so the mark keeps its full strength on a faded button.
    if (showsFocusMark(button))
        drawFocusMark(g, button.getLocalBounds().toFloat(), 6.0f);
}

bool PCM91Theme::showsFocusMark(juce::Component& component)
{
    const auto* theme = dynamic_cast<const PCM91Theme*>(&component.getLookAndFeel());
    // Focus held by a child does not count, so only the control that receives the keys is marked.
    return theme != nullptr && theme->focusMarksShown() && component.hasKeyboardFocus(false);
}

void PCM91Theme::drawFocusMark(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius)
{
    g.setColour(colour(PCM91Palette::accentCyan));
    // Drawn a point inside the bounds, because the 2 point line is centred on its path and half of
    // it would otherwise be clipped.
    g.drawRoundedRectangle(bounds.reduced(1.0f), cornerRadius, 2.0f);
}

// Returns the finished picture for this size, scale and look, drawing it on first use. The
// reference points into a vector that later calls rearrange, so it must be used before the next
// call.
const juce::Image& PCM91Theme::buttonBackground(int width, int height, float scale,
                                                const PCM91PanelButtonStyle::Appearance& look)
{
    const auto found = std::find_if(buttonBackgrounds_.begin(), buttonBackgrounds_.end(), [&](const auto& b) {
        return b.width == width && b.height == height && b.scale == scale && b.look == look;
    });
    if (found != buttonBackgrounds_.end()) {
        // Moves the hit to the end, which keeps the list ordered from least to most recently used:
        // with A, B, C and a hit on A it becomes B, C, A.
        std::rotate(found, found + 1, buttonBackgrounds_.end());
        return buttonBackgrounds_.back().image;
    }
    // Makes room before adding by dropping the front entry, the one unused for the longest time.
    if (buttonBackgrounds_.size() >= buttonBackgroundsKept)
        buttonBackgrounds_.erase(buttonBackgrounds_.begin());
    juce::Image image(juce::Image::ARGB, std::max(1, juce::roundToInt(float(width) * scale)),
                      std::max(1, juce::roundToInt(float(height) * scale)), true);
    {
        juce::Graphics g(image);
        // Uses the rounded pixel size, not the scale itself: 75 points at 1.25 become 94 pixels,
        // and 94/75 makes the drawing fill them exactly.
        g.addTransform(juce::AffineTransform::scale(float(image.getWidth()) / float(std::max(1, width)),
                                                    float(image.getHeight()) / float(std::max(1, height))));
        const auto box = insideShadow(juce::Rectangle<float>(0.0f, 0.0f, float(width), float(height)), look.shadow);
        juce::Path shape;
        shape.addRoundedRectangle(box, static_cast<float>(PCM91PanelButtonStyle::cornerRadius));
        drawShadow(g, shape, look.shadow);
        fillPath(g, shape, look.background);
        strokePath(g, shape, look.border);
    }
    buttonBackgrounds_.push_back({width, height, scale, look, std::move(image)});
    return buttonBackgrounds_.back().image;
}

// The override has to stay although it draws nothing: the inherited one would put the text over
// the label a second time.
void PCM91Theme::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool)
{
    // Drawn with the background, inside the button's one opacity layer.
}

juce::Font PCM91Theme::getTextButtonFont(juce::TextButton&, int)
{
    return captionFont(true);
}

// Adds up text, symbol, padding and shadow room. A symbol beside text also brings the width of a
// space as its gap, as in layOutSymbolLabel(); a symbol alone brings only its side.
int PCM91Theme::getTextButtonWidthToFitText(juce::TextButton& button, int buttonHeight)
{
    const auto reach = PCM91PanelButtonStyle{}.appearance(false).shadow.reach();
    const auto font = getTextButtonFont(button, buttonHeight);
    const auto& text = button.getButtonText();
    const float symbol = leadingSymbol(button) == LeadingSymbol::none ? 0.0f
                         : text.isEmpty()                            ? leadingSymbolSide(font)
                                                                     : leadingSymbolSide(font) + font.getStringWidthFloat(" ");
    return juce::roundToInt(std::ceil(font.getStringWidthFloat(text) + symbol +
                                      2 * PCM91PanelButtonStyle::horizontalPadding + reach.left + reach.right));
}

void PCM91Theme::drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                           const juce::Justification&, juce::GroupComponent&)
{
    // Here the style knows about live resizing, so the look may change while the window is
    // dragged.
    const auto look = PCM91GroupBoxStyle{liveResizing_}.appearance();
    const auto box = insideShadow({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, look.shadow);
    juce::Path shape;
    shape.addRoundedRectangle(box, static_cast<float>(PCM91GroupBoxStyle::cornerRadius));
    drawShadow(g, shape, look.shadow);
    fillPath(g, shape, look.background);
    strokePath(g, shape, look.border);

    const auto font = trackedTitleFont();
    const auto inner = box.reduced(static_cast<float>(PCM91GroupBoxStyle::padding));
    g.setColour(colour(look.title));
    g.setFont(font);
    // The title takes the first line inside the padding; one that is too long ends in an ellipsis.
    g.drawText(text.toUpperCase(), inner.withHeight(std::ceil(font.getHeight())), juce::Justification::centredLeft,
               true);
}

void PCM91Theme::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                             bool ticked, bool isEnabled, bool isHighlighted, bool isDown)
{
    // A switch that cannot be used keeps its state visible, but dimmed like its label, so that a
    // bright tick never suggests it can be changed.
    if (!isEnabled)
        g.beginTransparencyLayer(0.4f);
    juce::LookAndFeel_V4::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isHighlighted, isDown);
    if (!isEnabled)
        g.endTransparencyLayer();
}

void PCM91Theme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    juce::LookAndFeel_V4::drawToggleButton(g, button, isHighlighted, isDown);
    // Drawn after the toolkit's own drawing, so the mark lies on top.
    if (showsFocusMark(button))
        drawFocusMark(g, button.getLocalBounds().toFloat(), 4.0f);
}

void PCM91Theme::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                              int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V4::drawComboBox(g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    if (showsFocusMark(box))
        drawFocusMark(g, box.getLocalBounds().toFloat(), 4.0f);
}

void PCM91Theme::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                 bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                                 juce::MenuBarComponent& menuBar)
{
    juce::LookAndFeel_V4::drawMenuBarItem(g, width, height, itemIndex, itemText, isMouseOverItem, isMenuOpen,
                                          isMouseOverBar, menuBar);
    auto* model = menuBar.getModel();
    if (model == nullptr)
        return;
    std::vector<std::string> titles;
    for (const auto& title : model->getMenuBarNames())
        titles.push_back(title.toStdString());
    // Built from all the titles at once, in menu order, so that its positions line up with the
    // item indices.
    const CantorelMenuMnemonics mnemonics(titles);
    // An item may have no mnemonic; its position is then empty and must not be read.
    if (itemIndex < 0 || size_t(itemIndex) >= titles.size() || !mnemonics.positions()[size_t(itemIndex)])
        return;
    // The underline stands under the letter where the title is drawn, centred on one line.
    const auto font = getMenuBarFont(menuBar, itemIndex, itemText);
    const auto at = int(*mnemonics.positions()[size_t(itemIndex)]);
    // The title is centred, so a text of 40 in an item 60 wide starts at 10. If the letters before
    // the mnemonic take 12, the line starts at 22.
    const float left = (float(width) - font.getStringWidthFloat(itemText)) * 0.5f +
                       font.getStringWidthFloat(itemText.substring(0, at));
    const float letter = font.getStringWidthFloat(itemText.substring(at, at + 1));
    const float baseline = (float(height) - font.getHeight()) * 0.5f + font.getAscent();
    g.fillRect(left, baseline + 1.5f, letter, 1.0f);
}

PCM91Theme::LabelDrawing& PCM91Theme::labelDrawing(const juce::Label& label)
{
    // A full cache is emptied as a whole, but only for a label it does not know, so labels already
    // kept go on without a rebuild. Emptying ends earlier references, so a returned one holds only
    // until the call for another label. The address serves as a key and is never followed.
    if (labelDrawings_.size() >= labelDrawingsKept && labelDrawings_.find(&label) == labelDrawings_.end())
        labelDrawings_.clear();
    return labelDrawings_[&label];
}

// Works like labelDrawing(), for the text of buttons.
CachedTextLayout& PCM91Theme::buttonLabelLayout(const juce::Button& button)
{
    if (buttonLabelLayouts_.size() >= buttonLabelLayoutsKept && buttonLabelLayouts_.find(&button) == buttonLabelLayouts_.end())
        buttonLabelLayouts_.clear();
    return buttonLabelLayouts_[&button];
}

void PCM91Theme::drawLabel(juce::Graphics& g, juce::Label& label)
{
    if (!hasLCDLook(label)) {
        // The toolkit's own label, its text laid out once for the label's size.
        g.fillAll(label.findColour(juce::Label::backgroundColourId));
        // Stays empty only for a label that is edited while disabled.
        std::optional<juce::Colour> outline;
        if (!label.isBeingEdited()) {
            const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
            const juce::Font font(getLabelFont(label));
            g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
            g.setFont(font);
            const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
            // As many lines as fit the height, and at least one: an area 40 high with a font of 15
            // allows two.
            labelDrawing(label).text.drawFitted(g, label.getText(), textArea, label.getJustificationType(),
                                                std::max(1, int(float(textArea.getHeight()) / font.getHeight())),
                                                label.getMinimumHorizontalScale());
            outline = label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha);
        } else if (label.isEnabled()) {
            outline = label.findColour(juce::Label::outlineColourId);
        }
        if (outline)
            g.setColour(*outline);
        // A clear outline (most labels have none) would blend nothing into the pixels it covers.
        if (!outline || !outline->isTransparent())
            g.drawRect(label.getLocalBounds());
        return;
    }
    const auto look = PCM91LCDModifier{liveResizing_}.appearance();
    // The panel leaves the glow's room free, the same room that getLabelBorderSize() adds to the
    // padding, so the text sits inside the panel.
    const auto panel = insideShadow(label.getLocalBounds().toFloat(), look.glow);
    juce::Path shape;
    shape.addRoundedRectangle(panel, static_cast<float>(PCM91LCDModifier::cornerRadius));
    // Fetched once for glow and text; no other label is looked up in between, so the reference
    // stays valid.
    auto& drawing = labelDrawing(label);
    drawShadow(g, shape, look.glow, drawing.glow);
    fillPath(g, shape, look.background);
    strokePath(g, shape, look.border);
    // While the label is edited its text is left out, or it would show behind the editor.
    if (!label.isBeingEdited()) {
        g.setColour(colour(look.text).withMultipliedAlpha(label.isEnabled() ? 1.0f : 0.5f));
        g.setFont(getLabelFont(label));
        drawing.text.drawFitted(g, label.getText(), getLabelBorderSize(label).subtractedFrom(label.getLocalBounds()),
                                label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    }
}

juce::Font PCM91Theme::getLabelFont(juce::Label& label)
{
    return hasLCDLook(label) ? monospacedBodyFont() : LookAndFeel_V4::getLabelFont(label);
}

juce::BorderSize<int> PCM91Theme::getLabelBorderSize(juce::Label& label)
{
    if (!hasLCDLook(label))
        return LookAndFeel_V4::getLabelBorderSize(label);
    // The glow's room, then the read-out's own padding.
    const auto reach = PCM91LCDModifier{}.appearance().glow.reach();
    const auto h = PCM91LCDModifier::horizontalPadding;
    const auto v = PCM91LCDModifier::verticalPadding;
    // In the order top, left, bottom, right. A reach of 4 and a padding of 6 give a border of 10.
    return {juce::roundToInt(reach.top + v), juce::roundToInt(reach.left + h), juce::roundToInt(reach.bottom + v),
            juce::roundToInt(reach.right + h)};
}

void PCM91Theme::drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    using P = PCM91Palette;
    // Shadow and border are both switched off during live resizing, so only the plain fill remains
    // then.
    drawShadow(g, path, {!liveResizing_, PCM91Colour::black(0.5), 8.0, 0.0, 2.0});
    fillPath(g, path, PCM91Fill::plain(P::backgroundPanel));
    strokePath(g, path, {!liveResizing_, P::borderBlue.withOpacity(0.52), 1.0});
}

juce::AlertWindow* PCM91Theme::createAlertWindow(const juce::String& title, const juce::String& message,
                                                 const juce::String& button1, const juce::String& button2,
                                                 const juce::String& button3, juce::MessageBoxIconType iconType,
                                                 int numButtons, juce::Component* associatedComponent)
{
    auto* alert = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                          numButtons, associatedComponent);
    // The buttons were sized in the toolkit's default look; they take this look's sizes, and the
    // alert lays itself out again when its look changes.
    juce::Array<juce::TextButton*> buttons;
    // Only direct children that are text buttons count; their order links each one to its entry in
    // the widths below.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.add(button);
    const auto widths = getWidthsForTextButtons(*alert, buttons);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setSize(widths[i], getAlertWindowButtonHeight());
    // Set after the sizes, because the change of look triggers the new layout that uses them. The
    // alert then refers to this theme, which has to outlive it.
    alert->setLookAndFeel(this);
    return alert;
}

} // namespace ostrel
