/*
 * Compares drawing through kept objects with a reference drawn without them, pixel for pixel. A
 * check renders the same request twice through picture(), once each way, and expects
 * differingPixels() to count zero. The kept objects outlive a single drawing, so whatever they
 * wrongly carry over from the request before shows up as differing pixels. The order of the cases
 * is therefore part of each test: sorting the tables or making a new kept object per case would
 * leave only first-time drawing under test.
 */
#include "ui/controls/CachedTextLayout.h"
#include "ui/controls/KeptShapes.h"
#include "ui/controls/PCM91Theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace ostrel {
namespace {

// How many pixels of two pictures of one size differ.
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    // Only a's size bounds the loops, so both pictures must be made equally large: extra pixels in
    // a larger b would go uncounted.
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return differing;
}

// Draws into a new image on each call, so only the kept objects can carry anything from one
// picture to the next. The callback starts with white as its colour and has to set a font itself
// if the size matters.
juce::Image picture(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    // The ground is opaque, so translucent edges and colours blend into definite values that can
    // be compared exactly.
    g.fillAll(juce::Colour(0xff10141c));
    g.setColour(juce::Colours::white);
    draw(g);
    return image;
}

// Kept layouts draw what the toolkit draws, whatever was drawn before through the same layout:
// texts that fit, that are cut with an ellipsis, squeezed or spread over lines, in every corner.
TEST(CachedTextLayout, DrawsWhatTheToolkitDraws)
{
    struct Case {
        const char* text;
        juce::Rectangle<int> area;
        juce::Justification justification;
        juce::Font font;
    };
    const juce::Justification left = juce::Justification::centredLeft, right = juce::Justification::centredRight,
                              centred = juce::Justification::centred, top = juce::Justification::topLeft;
    // The first five rows change one input at a time: height 14 to 16, left to right, Hall 12 to
    // Hall 13, then the font. The empty text follows the longest one, so glyphs left behind would
    // be seen. New rows belong where their difference from the row above is the point.
    const std::vector<Case> cases{
        {"Hall 12", {9, 9, 140, 14}, left, juce::Font(12.0f, juce::Font::bold)},
        {"Hall 12", {9, 9, 140, 16}, left, juce::Font(12.0f, juce::Font::bold)}, // the area grew
        {"Hall 12", {9, 9, 140, 16}, right, juce::Font(12.0f, juce::Font::bold)},
        {"Hall 13", {9, 9, 140, 16}, right, juce::Font(12.0f, juce::Font::bold)}, // the text changed
        {"Hall 13", {9, 9, 140, 16}, right, juce::Font(10.0f)},                   // the font changed
        {"A name far too long for its little card", {4, 2, 60, 14}, left, juce::Font(12.0f)},
        {"Centred in a wide box", {0, 0, 190, 40}, centred, juce::Font(14.0f)},
        {"Several words over more than one line of a narrow box", {3, 3, 90, 60}, top, juce::Font(11.0f)},
        {"", {0, 0, 100, 20}, left, juce::Font(12.0f)},
    };
    // Both live through all cases and both rounds, so in round two the first case meets what the
    // empty text left instead of a fresh object. There are two of them so that drawFitted and
    // drawLine do not replace each other's layout between calls.
    CachedTextLayout fitted, line;
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " in " + c.area.toString().toStdString());
            // The kept layouts are handed no font, so both ways must set it on the graphics
            // context before drawing.
            const auto draw = [&](juce::Graphics& g) { g.setFont(c.font); };
            // The line limit alternates 1, 3, 1, 3 from call to call, so fitted is not asked for
            // the same thing twice in a row. The 0.7 lets text be squeezed to 70 percent of its
            // width before it is cut.
            for (const int lines : {1, 3}) {
                const auto theirs = picture(200, 70, [&](juce::Graphics& g) {
                    draw(g);
                    g.drawFittedText(c.text, c.area, c.justification, lines, 0.7f);
                });
                const auto ours = picture(200, 70, [&](juce::Graphics& g) {
                    draw(g);
                    fitted.drawFitted(g, c.text, c.area, c.justification, lines, 0.7f);
                });
                EXPECT_EQ(differingPixels(theirs, ours), 0) << lines << " lines";
            }
            // drawText keeps to one line and does not squeeze: a text that is too wide ends in an
            // ellipsis or, with false, just loses the glyphs that do not fit.
            for (const bool ellipsis : {true, false}) {
                const auto theirs = picture(200, 70, [&](juce::Graphics& g) {
                    draw(g);
                    g.drawText(c.text, c.area.toFloat(), c.justification, ellipsis);
                });
                const auto ours = picture(200, 70, [&](juce::Graphics& g) {
                    draw(g);
                    line.drawLine(g, c.text, c.area.toFloat(), c.justification, ellipsis);
                });
                EXPECT_EQ(differingPixels(theirs, ours), 0) << "ellipsis " << ellipsis;
            }
        }
}

// A kept layout whose area only grows or shrinks (a live resize) draws what the toolkit draws at
// each width: while the text fits, as it stops fitting and is cut, squeezed or spread over lines,
// and once it fits again, at the widths where the toolkit's choice turns.
TEST(CachedTextLayout, AKeptLayoutFollowsEachChangeOfWidthAsTheToolkitDoes)
{
    const juce::Font font(12.0f, juce::Font::bold);
    // The second text has a space at each end, which the measured width below leaves out.
    const std::vector<juce::String> texts{"Snapshot 7 \u00b7 AVATAR Hall", " Hall 12 ", "Hall Two Three"};
    const std::vector<juce::Justification> justifications{
        juce::Justification::centredLeft,  juce::Justification::topLeft, juce::Justification::bottomLeft,
        juce::Justification::centredRight, juce::Justification::centred, juce::Justification::horizontallyJustified};
    for (const auto& text : texts) {
        // The cast drops the fraction: a text 40.6 wide gives 40, so it no longer fits at natural
        // but does at natural + 1. That is why the widths below step by single pixels around this
        // value.
        const int natural = int(font.getStringWidthFloat(text.trim()));
        // For a natural width of 40 the sequence is 100, 42, 41, 40, 39, 32, 20, 70, 30, 41. It
        // shrinks through the turning point, then jumps back and forth, so a layout that was cut
        // has to become whole again, and the reverse.
        std::vector<int> widths{natural + 60, natural + 2, natural + 1,  natural,         natural - 1,
                                natural - 8,  natural / 2, natural + 30, natural * 3 / 4, natural + 1};
        for (const auto justification : justifications) {
            // A scale of 1 forbids squeezing, 0.7 allows it down to 70 percent, and 0 asks the
            // toolkit for its default limit.
            for (const int lines : {1, 3})
                for (const float scale : {0.0f, 0.7f, 1.0f}) {
                    // Made new for each combination, so during its life only the width changes.
                    // Declared further out, it would also see other inputs change, which could
                    // force a new layout and hide a mistake in following the width.
                    CachedTextLayout kept;
                    for (const int width : widths) {
                        SCOPED_TRACE(text + " at " + juce::String(width) + ", " + juce::String(lines) +
                                     " lines, scale " + juce::String(scale) + ", justification " +
                                     juce::String(justification.getFlags()));
                        // The height depends on the line limit alone and so stays fixed while the
                        // width changes. The widest area ends at 7 + natural + 60, inside the
                        // picture's natural + 80.
                        const juce::Rectangle<int> area(7, 5, width, lines == 1 ? 16 : 48);
                        const auto theirs = picture(natural + 80, 60, [&](juce::Graphics& g) {
                            g.setFont(font);
                            g.drawFittedText(text, area, justification, lines, scale);
                        });
                        const auto ours = picture(natural + 80, 60, [&](juce::Graphics& g) {
                            g.setFont(font);
                            kept.drawFitted(g, text, area, justification, lines, scale);
                        });
                        EXPECT_EQ(differingPixels(theirs, ours), 0);
                    }
                }
            for (const bool ellipsis : {true, false}) {
                // As above, one layout per combination, so that the width is all that changes
                // between draws.
                CachedTextLayout kept;
                for (const int width : widths) {
                    SCOPED_TRACE(text + " at " + juce::String(width) + ", ellipsis " + juce::String(int(ellipsis)) +
                                 ", justification " + juce::String(justification.getFlags()));
                    // The half pixels are deliberate input: the area is passed as floats, so a
                    // width of 41 arrives as 41.5 and the top edge lies between two pixel rows.
                    const juce::Rectangle<float> area(7.0f, 5.5f, float(width) + 0.5f, 16.0f);
                    const auto theirs = picture(natural + 80, 30, [&](juce::Graphics& g) {
                        g.setFont(font);
                        g.drawText(text, area, justification, ellipsis);
                    });
                    const auto ours = picture(natural + 80, 30, [&](juce::Graphics& g) {
                        g.setFont(font);
                        kept.drawLine(g, text, area, justification, ellipsis);
                    });
                    EXPECT_EQ(differingPixels(theirs, ours), 0);
                }
            }
        }
    }
}

// A kept rounded rectangle fills and strokes what the toolkit's own calls fill and stroke, and a
// kept symbol is the theme's path, whatever they were drawn for before: a new size, corner, line,
// pixel scale or symbol.
TEST(CachedTextLayout, KeptShapesDrawWhatTheToolkitDraws)
{
    struct Case {
        juce::Rectangle<float> bounds;
        float corner, line, scale;
        PCM91Theme::LeadingSymbol symbol;
    };
    using Symbol = PCM91Theme::LeadingSymbol;
    // The pixel scale is changed alone in both directions, from 1 to 2 in the sixth row and from
    // 1.5 back to 1 in the last.
    const std::vector<Case> cases{
        {{1.0f, 1.0f, 145.0f, 64.0f}, 8.0f, 1.0f, 1.0f, Symbol::playFill},
        {{1.0f, 1.0f, 145.0f, 64.0f}, 8.0f, 1.0f, 1.0f, Symbol::playFill},            // unchanged
        {{1.0f, 1.0f, 145.0f, 64.0f}, 8.0f, 2.0f, 1.0f, Symbol::playFill},            // the line
        {{1.0f, 1.0f, 130.0f, 64.0f}, 8.0f, 2.0f, 1.0f, Symbol::cameraWithEllipsis},  // the size, the symbol
        {{1.0f, 1.0f, 130.0f, 64.0f}, 12.0f, 2.0f, 1.0f, Symbol::cameraWithEllipsis}, // the corner
        {{1.0f, 1.0f, 130.0f, 64.0f}, 12.0f, 2.0f, 2.0f, Symbol::cameraWithEllipsis}, // the pixel scale
        {{0.5f, 2.5f, 60.5f, 20.0f}, 6.0f, 1.0f, 1.5f, Symbol::info},
        {{0.5f, 2.5f, 60.5f, 20.0f}, 6.0f, 1.0f, 1.0f, Symbol::info},
    };
    // One rectangle serves both the fill and the stroke of a case, so neither call may spoil what
    // the other relies on.
    KeptRoundedRectangle kept;
    KeptSymbol symbol;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const auto& c = cases[i];
        // The box hangs from the right edge, so a change of size moves the symbol too: a right
        // edge of 146 puts it at x 126, and one of 131 at x 111.
        const auto box = juce::Rectangle<float>(c.bounds.getRight() - 20.0f, c.bounds.getY() + 4.0f, 11.0f, 11.0f);
        const auto draw = [&](bool ours) {
            return picture(300, 140, [&](juce::Graphics& g) {
                // The scale reaches the kept shapes only through g. At scale 2 the 130 by 64 shape
                // ends at 262 by 130, which still fits the 300 by 140 picture with its outline.
                g.addTransform(juce::AffineTransform::scale(c.scale));
                // With a translucent colour, a pixel covered twice or by a slightly different
                // amount changes value and is counted.
                g.setColour(juce::Colours::orange.withAlpha(0.72f));
                ours ? kept.fill(g, c.bounds, c.corner) : g.fillRoundedRectangle(c.bounds, c.corner);
                g.setColour(juce::Colours::cyan.withAlpha(0.8f));
                ours ? kept.stroke(g, c.bounds, c.corner, c.line) : g.drawRoundedRectangle(c.bounds, c.corner, c.line);
                g.setColour(juce::Colours::white);
                g.fillPath(ours ? symbol.path(c.symbol, box) : PCM91Theme::symbolPath(c.symbol, box));
            });
        };
        // Only draw(true) touches kept and symbol, so it does not matter which of the two
        // arguments is evaluated first.
        EXPECT_EQ(differingPixels(draw(false), draw(true)), 0);
    }
}

// The theme draws a plain label as the toolkit's own look does: background, text and outline (or
// none), dimmed when disabled, whatever the label's size did before.
TEST(CachedTextLayout, ThemedLabelsLookAsTheToolkitsOwn)
{
    PCM91Theme theme;
    juce::LookAndFeel_V4 toolkit;
    juce::Label label;
    label.setColour(juce::Label::backgroundColourId, juce::Colour(0xff202a3a));
    label.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.8f));
    label.setColour(juce::Label::outlineColourId, juce::Colours::orange);
    // The border comes off the text area: a label 60 wide leaves 50 for its text, and one 20 high
    // leaves 16.
    label.setBorderSize({2, 5, 2, 5});
    label.setMinimumHorizontalScale(0.6f);
    // Calls the look directly and takes the picture's size from the label, so the label must have
    // its size before this runs.
    const auto drawn = [&](juce::LookAndFeel& look) {
        return picture(label.getWidth(), label.getHeight(), [&](juce::Graphics& g) { look.drawLabel(g, label); });
    };
    const std::vector<std::tuple<const char*, int, int, juce::Justification>> states{
        {"Decay 2.4 s", 120, 20, juce::Justification::centredLeft},
        {"Decay 2.4 s", 60, 20, juce::Justification::centredLeft}, // squeezed
        {"Decay 2.4 s", 60, 20, juce::Justification::centredRight},
        {"Pre-delay and its tempo note", 90, 40, juce::Justification::topLeft}, // two lines
        {"Decay 2.4 s", 120, 20, juce::Justification::centred},
    };
    // The transparent colour stands for no outline. The states run innermost, so the label changes
    // size and justification between neighbouring draws while outline and enabling stay put.
    for (const auto outline : {juce::Colours::orange, juce::Colours::transparentBlack})
        for (const bool enabled : {true, false})
            for (const auto& [text, width, height, justification] : states) {
                SCOPED_TRACE(std::string(text) + " " + std::to_string(width) + "×" + std::to_string(height) +
                             " outline " + outline.toString().toStdString());
                // One label is shared by all combinations, so each property that varies is set
                // again before the pair is drawn.
                label.setColour(juce::Label::outlineColourId, outline);
                label.setEnabled(enabled);
                label.setText(text, juce::dontSendNotification);
                label.setSize(width, height);
                label.setJustificationType(justification);
                EXPECT_EQ(differingPixels(drawn(theme), drawn(toolkit)), 0) << "enabled " << enabled;
            }
}

// A kept shadow draws what the toolkit's drop shadow draws for each shape, blur, offset, colour and
// clip, made again whenever one of them changed since the last.
TEST(CachedTextLayout, KeptShadowsDrawWhatTheToolkitDraws)
{
    // Takes the blur and offset first for readable rows, then reorders them, as the struct wants
    // the colour ahead of the radius.
    const auto shadow = [](double radius, double x, double y, PCM91Colour colour) {
        return PCM91ConditionalShadow{true, colour, radius, x, y};
    };
    const PCM91Colour cyan{0.2, 0.8, 0.9, 0.12}, orange{1.0, 0.6, 0.0, 1.0};
    juce::Path panel, wider, round;
    panel.addRoundedRectangle(6.0f, 6.0f, 80.0f, 22.0f, 4.0f);
    wider.addRoundedRectangle(6.0f, 6.0f, 96.0f, 22.0f, 4.0f);
    round.addEllipse(20.0f, 4.0f, 30.0f, 30.0f);
    // The part spans x 30 to 70, so the wider panel, from 6 to 102, is cut at both ends.
    const juce::Rectangle<int> whole(0, 0, 120, 40), part(30, 0, 40, 40);
    // Up to the clip, each row changes one input of the row above. The last changes all of them at
    // once and returns to the whole area, so a shadow kept for the small clip must not be reused.
    const std::vector<std::tuple<juce::Path, PCM91ConditionalShadow, juce::Rectangle<int>>> cases{
        {panel, shadow(5.0, 0.0, 0.0, cyan), whole},
        {panel, shadow(5.0, 0.0, 0.0, cyan), whole},   // unchanged
        {panel, shadow(5.0, 0.0, 0.0, orange), whole}, // the colour
        {wider, shadow(5.0, 0.0, 0.0, orange), whole}, // the shape
        {wider, shadow(3.0, 0.0, 0.0, orange), whole}, // the blur
        {wider, shadow(3.0, 1.0, 2.0, orange), whole}, // the offset
        {wider, shadow(3.0, 1.0, 2.0, orange), part},  // the clip
        {round, shadow(4.0, 0.0, 2.0, PCM91Colour::black(0.5)), whole},
    };
    // Declared outside the loop so that each case starts from the shadow the previous one left.
    PCM91Theme::KeptShadow kept;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Plain references, not a structured binding: Debian's clang cannot capture those in a lambda.
        const auto& path = std::get<0>(cases[i]);
        const auto& look = std::get<1>(cases[i]);
        const auto& clip = std::get<2>(cases[i]);
        // The reference comes from the overload without a kept shadow, under the same clip, so the
        // two overloads are held to each other.
        const auto theirs = picture(120, 40, [&](juce::Graphics& g) {
            g.reduceClipRegion(clip);
            PCM91Theme::drawShadow(g, path, look);
        });
        const auto ours = picture(120, 40, [&](juce::Graphics& g) {
            g.reduceClipRegion(clip);
            PCM91Theme::drawShadow(g, path, look, kept);
        });
        EXPECT_EQ(differingPixels(theirs, ours), 0);
    }
}

} // namespace
} // namespace ostrel
