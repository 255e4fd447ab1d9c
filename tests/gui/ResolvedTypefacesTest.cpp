#include "ui/controls/ResolvedTypefaces.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// The faces found through fontconfig are the toolkit's own choice for each default name and style,
// and they measure and draw text as the toolkit's FreeType faces do (kerning included), so the
// window looks the same either way.
TEST(ResolvedTypefaces, ChooseMeasureAndOutlineAsTheToolkitDoes)
{
    const std::vector<juce::Font> fonts{
        juce::Font(14.0f),
        juce::Font(17.0f, juce::Font::bold),
        juce::Font(11.0f, juce::Font::italic),
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain),
        juce::Font(juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::bold),
    };
    const std::vector<juce::String> texts{"No preset loaded", "AVATAR Wolf Ty.", "VOR 91 · Decay → 2.4 s", "",
                                          juce::String(juce::CharPointer_UTF8("Fjord \xe2\x80\xa6 \xe2\x9c\x93"))};
    int resolved = 0;
    for (const auto& font : fonts) {
        SCOPED_TRACE((font.getTypefaceName() + " " + font.getTypefaceStyle()).toStdString());
        const auto ours = ResolvedTypefaces::find(font);
        if (!ours)
            continue; // none of the preferred families installed: the toolkit's own way serves
        ++resolved;
        const auto theirs = juce::Font::getDefaultTypefaceForFont(font);
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(ours->getName(), theirs->getName());
        EXPECT_EQ(ours->getStyle(), theirs->getStyle());
        EXPECT_FLOAT_EQ(ours->getAscent(), theirs->getAscent());
        EXPECT_FLOAT_EQ(ours->getHeightToPointsFactor(), theirs->getHeightToPointsFactor());
        for (const auto& text : texts) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_NEAR(ours->getStringWidth(text), theirs->getStringWidth(text), 1e-5);
            juce::Array<int> ourGlyphs, theirGlyphs;
            juce::Array<float> ourOffsets, theirOffsets;
            ours->getGlyphPositions(text, ourGlyphs, ourOffsets);
            theirs->getGlyphPositions(text, theirGlyphs, theirOffsets);
            ASSERT_EQ(ourGlyphs, theirGlyphs);
            ASSERT_EQ(ourOffsets.size(), theirOffsets.size());
            for (int i = 0; i < ourOffsets.size(); ++i)
                EXPECT_NEAR(ourOffsets[i], theirOffsets[i], 1e-5) << "at " << i;
        }
        for (const auto c : {'g', 'Q', '8', ' '}) {
            juce::Path ourOutline, theirOutline;
            EXPECT_TRUE(ours->getOutlineForGlyph(c, ourOutline));
            EXPECT_TRUE(theirs->getOutlineForGlyph(c, theirOutline));
            const auto a = ourOutline.getBounds(), b = theirOutline.getBounds();
            EXPECT_NEAR(a.getX(), b.getX(), 1e-4) << c;
            EXPECT_NEAR(a.getY(), b.getY(), 1e-4) << c;
            EXPECT_NEAR(a.getRight(), b.getRight(), 1e-4) << c;
            EXPECT_NEAR(a.getBottom(), b.getBottom(), 1e-4) << c;
            EXPECT_EQ(ourOutline.isEmpty(), theirOutline.isEmpty()) << c;
        }
    }
    // fontconfig comes with one of the preferred families (its package depends on one).
    EXPECT_GT(resolved, 0);
}

// Every run of the edge table, as (y, x, width, level), for comparing two tables.
struct EdgeTableRuns {
    std::vector<std::array<int, 4>> runs;
    int y = 0;
    void setEdgeTableYPos(int row) { y = row; }
    void handleEdgeTablePixel(int x, int level) { runs.push_back({y, x, 1, level}); }
    void handleEdgeTablePixelFull(int x) { runs.push_back({y, x, 1, 255}); }
    void handleEdgeTableLine(int x, int width, int level) { runs.push_back({y, x, width, level}); }
    void handleEdgeTableLineFull(int x, int width) { runs.push_back({y, x, width, 255}); }
    void handleEdgeTableRectangle(int, int, int, int, int) {}
    void handleEdgeTableRectangleFull(int, int, int, int) {}
};

std::vector<std::array<int, 4>> runsOf(const juce::EdgeTable& table)
{
    EdgeTableRuns runs;
    table.iterate(runs);
    return runs.runs;
}

// The toolkit asks again for glyphs its cache dropped: each answer is the glyph's outline at the
// size and slant asked for, whatever was asked in between.
TEST(ResolvedTypefaces, DrawEachGlyphAtTheSizeAskedFor)
{
    const auto face = ResolvedTypefaces::find(juce::Font(14.0f));
    if (!face)
        GTEST_SKIP() << "none of the preferred families is installed";
    const std::vector<juce::AffineTransform> transforms{
        juce::AffineTransform::scale(12.0f), juce::AffineTransform::scale(20.0f),
        juce::AffineTransform::scale(12.0f * 0.8f, 12.0f), juce::AffineTransform::scale(12.0f).sheared(-0.2f, 0.0f)};
    for (int round = 0; round < 2; ++round)
        for (const auto c : {'g', 'Q', '8'})
            for (size_t t = 0; t < transforms.size(); ++t) {
                SCOPED_TRACE(std::string(1, c) + " transform " + std::to_string(t) + " round " + std::to_string(round));
                juce::Path outline;
                ASSERT_TRUE(face->getOutlineForGlyph(c, outline));
                const juce::EdgeTable expected(
                    outline.getBoundsTransformed(transforms[t]).getSmallestIntegerContainer().expanded(1, 0), outline,
                    transforms[t]);
                const std::unique_ptr<juce::EdgeTable> drawn(face->getEdgeTableForGlyph(c, transforms[t], 12.0f));
                ASSERT_NE(drawn, nullptr);
                EXPECT_EQ(drawn->getMaximumBounds(), expected.getMaximumBounds());
                EXPECT_EQ(runsOf(*drawn), runsOf(expected));
            }
    // A space has no outline to draw.
    EXPECT_EQ(std::unique_ptr<juce::EdgeTable>(face->getEdgeTableForGlyph(' ', transforms[0], 12.0f)), nullptr);
}

// A family the caller names itself is left to the toolkit, which knows every installed font.
TEST(ResolvedTypefaces, LeaveNamedFamiliesToTheToolkit)
{
    EXPECT_EQ(ResolvedTypefaces::find(juce::Font("DejaVu Sans", 12.0f, juce::Font::plain)), nullptr);
    ResolvedTypefaceLook look;
    const auto named = look.getTypefaceForFont(juce::Font("DejaVu Sans", 12.0f, juce::Font::plain));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getName(), "DejaVu Sans");
}

} // namespace
} // namespace ostrel
