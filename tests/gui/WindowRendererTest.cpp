#include "EmulatorWindow.h"

#include "emulator/VOR91Emulator.h"
#include "ui/controls/ResolvedTypefaces.h"
#include "ui/controls/WindowRenderer.h"
#include "ui/edit/EffectEditorView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The rows of two pictures of one size that differ in any byte, as "row y" lines; empty when
// the pictures are the same byte for byte.
std::string differingRows(const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    std::string rows;
    int count = 0;
    for (int y = 0; y < first.height; ++y)
        if (std::memcmp(first.getLinePointer(y), second.getLinePointer(y), size_t(first.width * first.pixelStride)) !=
            0) {
            if (++count <= 8)
                rows += " row " + std::to_string(y);
        }
    return count == 0 ? std::string() : std::to_string(count) + " rows differ:" + rows;
}

// As a window's peer paints a frame: the image cleared over the area to paint, a context made for
// it by `make` (the toolkit's own renderer, or the look's), scaled to the display, and the
// drawing run through it.
using MakeContext = std::function<std::unique_ptr<juce::LowLevelGraphicsContext>(
    const juce::Image&, juce::Point<int>, const juce::RectangleList<int>&)>;

juce::Image frame(juce::Rectangle<int> size, float scale, const juce::RectangleList<int>& clip,
                  const MakeContext& make, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(float(size.getWidth()) * scale),
                      juce::roundToInt(float(size.getHeight()) * scale), true);
    juce::RectangleList<int> scaled;
    for (const auto& r : clip)
        scaled.addWithoutMerging((r.toFloat() * scale).getSmallestIntegerContainer());
    for (const auto& r : scaled)
        image.clear(r);
    const auto context = make(image, {}, scaled);
    context->addTransform(juce::AffineTransform::scale(scale));
    juce::Graphics g(*context);
    draw(g);
    return image;
}

const MakeContext toolkit = [](const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& clip) {
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(image, origin, clip);
};

// The whole area, and three pieces of it as a frame that repaints only part of a window asks.
std::vector<juce::RectangleList<int>> clipsOf(juce::Rectangle<int> area)
{
    juce::RectangleList<int> pieces;
    pieces.addWithoutMerging(area.withTrimmedRight(area.getWidth() / 2).withTrimmedBottom(area.getHeight() / 3));
    pieces.addWithoutMerging(area.withTrimmedLeft(area.getWidth() * 2 / 3).withTrimmedTop(7));
    pieces.addWithoutMerging({3, area.getHeight() - 41, area.getWidth() / 2, 37});
    return {juce::RectangleList<int>(area), pieces};
}

// Every step the look's renderer does itself, and those it leaves to the toolkit, on a clip of
// rectangles and on a path's clip: opaque, translucent and replacing fills, shapes in colours,
// fills under a layer's opacity, linear gradients in every direction over rectangles and shapes and round ones, and
// text in several fonts at fractional positions, scaled and rotated.
TEST(WindowRenderer, DrawsEachStepAsTheToolkitDoes)
{
    const juce::Rectangle<int> size(0, 0, 300, 220);
    const auto draw = [](juce::Graphics& g) {
        g.fillAll(juce::Colour(0xff10141c));
        {
            const juce::Graphics::ScopedSaveState saved(g);
            g.reduceClipRegion(0, 0, 300, 8);
            g.setGradientFill(juce::ColourGradient::horizontal(juce::Colours::black, 0.0f, juce::Colours::blue, 300.0f));
            g.fillAll(); // over the whole clip, as a bar fills itself
        }
        g.setColour(juce::Colour(0xff2a3b4c));
        g.fillRect(juce::Rectangle<int>(-10, 20, 400, 30)); // beyond the edges
        g.setColour(juce::Colour(0x802a90ff));
        g.fillRect(juce::Rectangle<int>(10, 10, 120, 80)); // translucent: blended
        g.getInternalContext().setFill(juce::Colour(0x40ff8000));
        g.getInternalContext().fillRect({40, 30, 50, 50}, true); // replaces what is there
        g.setColour(juce::Colour(0xff336699));
        g.fillRect(juce::Rectangle<float>(20.5f, 100.25f, 60.5f, 20.0f)); // not on whole pixels
        g.setColour(juce::Colours::orange);
        g.setOpacity(0.5f);
        g.fillRect(juce::Rectangle<int>(150, 10, 40, 40)); // opaque colour, half the opacity
        g.beginTransparencyLayer(0.45f);
        g.setColour(juce::Colour(0xff80c0ff));
        g.fillRect(juce::Rectangle<int>(160, 60, 100, 40));
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(12.0f, juce::Font::bold));
        g.drawText("In a layer", juce::Rectangle<int>(160, 60, 100, 40), juce::Justification::centred);
        g.endTransparencyLayer();
        {
            const juce::Graphics::ScopedSaveState saved(g);
            juce::Path round;
            round.addEllipse(200.0f, 110.0f, 90.0f, 90.0f);
            g.reduceClipRegion(round);
            g.setColour(juce::Colour(0xff205030));
            g.fillRect(juce::Rectangle<int>(190, 100, 110, 110)); // on a path's clip
            g.setColour(juce::Colours::white);
            g.drawText("Clipped", juce::Rectangle<int>(200, 140, 90, 20), juce::Justification::centred);
        }
        g.setGradientFill(juce::ColourGradient::horizontal(juce::Colours::black, 0.0f, juce::Colours::blue, 300.0f));
        g.fillRect(juce::Rectangle<int>(0, 200, 300, 20));
        // Gradients along x (a header's, over a rounded shape), along y, across, translucent, round.
        juce::ColourGradient header(juce::Colours::black, 0.0f, 0.0f, juce::Colours::black, 290.0f, 0.0f, false);
        header.addColour(0.5, juce::Colour(0xff1d3557));
        g.setGradientFill(header);
        g.fillRoundedRectangle(juce::Rectangle<float>(5.0f, 150.0f, 290.0f, 44.0f), 12.0f);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff203040), 60.0f, juce::Colour(0xff607080), 110.0f));
        g.fillRoundedRectangle(juce::Rectangle<float>(12.3f, 60.0f, 70.0f, 50.0f), 5.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colours::red, 100.0f, 10.0f, juce::Colours::green, 140.0f, 90.0f, false));
        g.fillRect(juce::Rectangle<int>(100, 10, 45, 85));
        g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(0x80ffffff), 0.0f, juce::Colour(0x2000ff00), 300.0f));
        g.fillEllipse(180.0f, 5.0f, 100.0f, 60.0f);
        g.setGradientFill(juce::ColourGradient::horizontal(juce::Colours::white, 30.0f, juce::Colours::navy, 200.0f));
        g.setOpacity(0.6f);
        g.fillRect(juce::Rectangle<int>(30, 180, 170, 12));
        g.setGradientFill(juce::ColourGradient(juce::Colours::white, 240.0f, 170.0f, juce::Colours::black, 290.0f, 210.0f, true));
        g.fillEllipse(230.0f, 160.0f, 60.0f, 50.0f);
        // Shapes in colours, translucent and opaque, filled and stroked, as a snapshot card draws them.
        for (const auto& [colour, x] : {std::pair{juce::Colour(0x9e2a4058), 8.0f}, std::pair{juce::Colour(0xb8ff8c00), 60.3f},
                                        std::pair{juce::Colour(0xff1d3557), 112.6f}}) {
            const juce::Rectangle<float> card(x, 96.0f, 48.0f, 30.5f);
            g.setColour(colour);
            g.fillRoundedRectangle(card, 8.0f);
            g.setColour(juce::Colours::cyan.withAlpha(0.8f));
            g.drawRoundedRectangle(card.reduced(0.5f), 8.0f, 1.0f);
            g.setColour(juce::Colours::white.withAlpha(0.55f));
            g.fillEllipse(card.getRight() - 12.0f, card.getY() + 3.0f, 7.0f, 7.0f);
        }
        {
            const juce::Graphics::ScopedSaveState saved(g);
            g.addTransform(juce::AffineTransform::scale(1.3f, 0.9f).translated(3.5f, 0.0f));
            g.setGradientFill(header);
            g.fillRect(juce::Rectangle<int>(10, 205, 100, 10)); // not on whole pixels once placed
        }
        const std::vector<juce::Font> fonts{juce::Font(10.0f), juce::Font(12.0f, juce::Font::bold),
                                            juce::Font(juce::Font::getDefaultMonospacedFontName(), 13.0f,
                                                       juce::Font::plain),
                                            juce::Font(15.0f).withHorizontalScale(0.8f)};
        float y = 130.25f;
        for (const auto& font : fonts) {
            g.setColour(juce::Colour(0xffe0f0ff));
            g.setFont(font);
            g.drawSingleLineText("Hall 12 · Deep Blue", 10, int(y));
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText(font, "Wavy 0.37", 120.6f, y + 0.4f);
            glyphs.draw(g);
            y += 17.3f;
        }
        g.setColour(juce::Colours::yellow);
        g.drawSingleLineText("Turned", 0, 0); // at the origin, before the rotation below
        g.addTransform(juce::AffineTransform::rotation(0.3f, 100.0f, 100.0f));
        g.drawText("Turned", juce::Rectangle<int>(80, 90, 80, 20), juce::Justification::centred);
    };
    ResolvedTypefaceLook look;
    const MakeContext looks = [&](const juce::Image& image, juce::Point<int> origin,
                                  const juce::RectangleList<int>& clip) {
        return look.createGraphicsContext(image, origin, clip);
    };
    for (const float scale : {1.0f, 2.0f, 1.5f})
        for (const auto& clip : clipsOf(size))
            for (int round = 0; round < 2; ++round) // glyphs made, then kept
                EXPECT_EQ(differingRows(frame(size, scale, clip, looks, draw), frame(size, scale, clip, toolkit, draw)),
                          "")
                    << "scale " << scale << ", " << clip.getNumRectangles() << " clip rectangles, round " << round;
}

// The glyphs kept stay the toolkit's after more glyphs than the renderer keeps have been drawn.
TEST(WindowRenderer, DrawsTheToolkitsGlyphsAfterKeepingAsManyAsItKeeps)
{
    const juce::Rectangle<int> size(0, 0, 200, 40);
    const auto text = [](int first) {
        return [first](juce::Graphics& g) {
            g.fillAll(juce::Colours::black);
            g.setColour(juce::Colours::white);
            juce::String line;
            for (int c = first; c < first + 12; ++c)
                line << juce::String::charToString(juce::juce_wchar(c));
            g.setFont(juce::Font(13.0f));
            g.drawSingleLineText(line, 4, 20);
        };
    };
    ResolvedTypefaceLook look;
    const MakeContext looks = [&](const juce::Image& image, juce::Point<int> origin,
                                  const juce::RectangleList<int>& clip) {
        return look.createGraphicsContext(image, origin, clip);
    };
    const juce::RectangleList<int> whole(size);
    // Many sizes of one text: each size is a font of its own, each of its glyphs kept.
    for (int step = 0; step < 800; ++step) {
        const auto sized = [&](juce::Graphics& g) {
            g.setFont(juce::Font(6.0f + float(step) * 0.05f));
            g.drawSingleLineText("Hall 12 Deep", 2, 30);
        };
        frame(size, 1.0f, whole, looks, sized);
    }
    for (const int first : {int('A'), int('a'), 0x00c0})
        EXPECT_EQ(differingRows(frame(size, 1.0f, whole, looks, text(first)), frame(size, 1.0f, whole, toolkit, text(first))),
                  "")
            << "from " << first;
}

// The application's window on the emulated VOR 91, its Edit page shown.
struct WindowRendererWindow : test::EmulatorWindow {
    void SetUp() override
    {
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", 3);
        fillFactoryBanksAndDescribe(3);
        shell = std::make_unique<Ostrel91Shell>(services());
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                return session().effect() && session().effect()->name == "Hall" &&
                       dynamic_cast<EffectEditorView*>(shell->content().page()) != nullptr;
            },
            15.0));
    }
};

// What the window's peer paints through its look is what the toolkit's own renderer paints, at each
// size of a live resize, Full and Compact, whole and in pieces, at the display's scales.
TEST_F(WindowRendererWindow, PaintsTheWindowAsTheToolkitsRendererDoes)
{
    auto& window = shell->window();
    ResolvedTypefaceLook look;
    const MakeContext looks = [&](const juce::Image& image, juce::Point<int> origin,
                                  const juce::RectangleList<int>& clip) {
        return look.createGraphicsContext(image, origin, clip);
    };
    const auto paint = [&](juce::Graphics& g) { window.paintEntireComponent(g, true); };
    for (const auto& size : {std::pair{1440, 900}, std::pair{1620, 970}, std::pair{990, 685}}) {
        const int width = size.first, height = size.second;
        window.setSize(width, height);
        runMessageLoopUntil([&] { return window.getWidth() == width && window.getHeight() == height; }, 2.0);
        for (const float scale : {1.0f, 2.0f})
            for (const auto& clip : clipsOf(window.getLocalBounds()))
                for (int round = 0; round < 2; ++round)
                    EXPECT_EQ(differingRows(frame(window.getLocalBounds(), scale, clip, looks, paint),
                                            frame(window.getLocalBounds(), scale, clip, toolkit, paint)),
                              "")
                        << width << "×" << height << " at scale " << scale << ", " << clip.getNumRectangles()
                        << " clip rectangles, round " << round;
    }
}

} // namespace
} // namespace ostrel
