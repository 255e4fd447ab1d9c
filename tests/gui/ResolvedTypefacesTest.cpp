#include "ui/controls/ResolvedTypefaces.h"

#include <gtest/gtest.h>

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
