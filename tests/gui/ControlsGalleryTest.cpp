#include "ControlsGallery.h"

#include "editor/controls/PCM91Palette.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ostrel {
namespace {

using test::ControlsGallery;

constexpr float scale = 2.0f;

// `top` laid over `bottom` at the top colour's opacity.
PCM91Colour over(const PCM91Colour& top, const PCM91Colour& bottom)
{
    const double a = top.opacity;
    return {top.red * a + bottom.red * (1 - a), top.green * a + bottom.green * (1 - a),
            top.blue * a + bottom.blue * (1 - a), 1.0};
}

PCM91Colour fromPixel(juce::Colour c)
{
    return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 1.0};
}

class GalleryShot {
public:
    GalleryShot(ControlsGallery& gallery, juce::Image image) : gallery_(gallery), image_(std::move(image)) {}

    // The pixel under a point of `component`, in its own points.
    PCM91Colour at(juce::Component& component, juce::Point<float> point) const
    {
        const auto inGallery = gallery_.getLocalPoint(&component, point) * scale;
        return fromPixel(image_.getPixelAt(static_cast<int>(inGallery.x), static_cast<int>(inGallery.y)));
    }
    PCM91Colour atGallery(juce::Point<float> point) const
    {
        return fromPixel(image_.getPixelAt(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale)));
    }

private:
    ControlsGallery& gallery_;
    juce::Image image_;
};

// Within `tolerance` of 255 per channel.
::testing::AssertionResult near(const PCM91Colour& actual, const PCM91Colour& expected, double tolerance = 3)
{
    const double dr = std::abs(actual.red - expected.red) * 255;
    const double dg = std::abs(actual.green - expected.green) * 255;
    const double db = std::abs(actual.blue - expected.blue) * 255;
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    auto text = [](const PCM91Colour& c) {
        return std::to_string(std::lround(c.red * 255)) + "," + std::to_string(std::lround(c.green * 255)) + "," +
               std::to_string(std::lround(c.blue * 255));
    };
    return ::testing::AssertionFailure() << "pixel " << text(actual) << ", expected " << text(expected);
}

juce::Point<float> centreOf(juce::Component& c)
{
    return c.getLocalBounds().toFloat().getCentre();
}

TEST(ControlsGallery, ShowsEveryControlInTheThemesColours)
{
    using P = PCM91Palette;
    ManualMainQueue clock;
    PCM91OpenStarRegistry registry;
    ControlsGallery gallery(clock, registry);
    gallery.normal.unfoldingStar.controller().click();
    ASSERT_NE(gallery.normal.unfoldingStar.popover(), nullptr);
    clock.advance(1.0); // the hovered star has grown to its full size

    const auto image = gallery.createComponentSnapshot(gallery.getLocalBounds(), true, scale);
    const auto folder = juce::File(OSTREL_ARTEFACTS_DIR);
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("controls-gallery.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    const GalleryShot shot(gallery, image);

    // The palette, colour for colour.
    for (size_t i = 0; i < P::entries.size(); ++i)
        EXPECT_TRUE(near(shot.atGallery(gallery.swatch(i).toFloat().getCentre()), P::entries[i].colour, 1))
            << P::entries[i].name;

    for (auto* set : {&gallery.normal, &gallery.liveResizing}) {
        const bool live = set == &gallery.liveResizing;
        SCOPED_TRACE(live ? "live resize" : "normal");

        // Knob at 63.5 of 0…127: ticks 0 to 5 lit in the accent colour, 6 to 10 in dim steel; the
        // pointer straight up in the accent colour.
        auto& knob = set->knobMiddle;
        const auto c = centreOf(knob);
        auto tick = [&](int i) {
            const auto radians = juce::degreesToRadians(27.0f * static_cast<float>(i) - 135.0f);
            return c + juce::Point<float>(38 * std::sin(radians), -38 * std::cos(radians));
        };
        const auto unlit = over(P::mutedSteel.withOpacity(0.34), P::backgroundPanel);
        EXPECT_TRUE(near(shot.at(knob, tick(0)), P::accentCyan)) << "first tick";
        EXPECT_TRUE(near(shot.at(knob, tick(5)), P::accentCyan)) << "middle tick";
        EXPECT_TRUE(near(shot.at(knob, tick(6)), unlit)) << "first unlit tick";
        EXPECT_TRUE(near(shot.at(knob, tick(10)), unlit)) << "last tick";
        EXPECT_TRUE(near(shot.at(set->knobHigh, tick(10) - c + centreOf(set->knobHigh)), P::accentCyan))
            << "last tick at the top of the range";
        EXPECT_TRUE(near(shot.at(set->knobEmpty, tick(1) - c + centreOf(set->knobEmpty)), unlit))
            << "an empty range lights only the first tick";
        EXPECT_TRUE(near(shot.at(knob, c + juce::Point<float>(0, -15)), P::accentCyan)) << "pointer";
        // The body below the pointer: plain dark grey while resizing, else the far side of the
        // gradient, black.
        EXPECT_TRUE(near(shot.at(knob, c + juce::Point<float>(10, 20)),
                         live ? PCM91Colour::grey(0.13) : PCM91Colour::black(), live ? 2 : 6))
            << "body";

        // Sliders: the fill over the track over the group box, the thumb in its mark's colour.
        auto slider = [&](PCM91Slider& s, const PCM91Colour& fill, const PCM91Colour& thumb, const char* what) {
            const float y = static_cast<float>(s.getHeight()) / 2;
            const auto ground = shot.at(s, {static_cast<float>(s.getWidth()) + 4, y});
            const auto track = over(P::mutedSteel.withOpacity(0.3), ground);
            EXPECT_TRUE(near(shot.at(s, {3, y}), over(fill.withOpacity(0.82), track), 4)) << what << " fill";
            const auto thumbX = static_cast<float>(s.controller().geometry(s.getWidth()).thumbCentre);
            EXPECT_TRUE(near(shot.at(s, {thumbX, y}), thumb, 2)) << what << " thumb";
            EXPECT_TRUE(near(shot.at(s, {static_cast<float>(s.getWidth()) - 2, y}), track, 4)) << what << " track";
        };
        slider(set->plain, P::accentCyan, P::surfaceHigh, "plain");
        slider(set->changed, P::accentCyan, PCM91Colour::white(), "changed from the loaded preset");
        slider(set->found, P::accentCyan, P::highlightCyan, "changed from the factory preset");
        slider(set->linked, P::linkedGreen, P::surfaceHigh, "linked");

        // Buttons: the prominent gradient (or its plain deep end while resizing), the normal plain
        // low surface while resizing, a disabled button dimmed to 0.38 over the page.
        // Left of the label, away from the rounded corners.
        const juce::Point<float> besideLabel(5, 14);
        const auto prominentMiddle = shot.at(set->prominent, besideLabel);
        if (live) {
            EXPECT_TRUE(near(prominentMiddle, P::accentBlueDeep, 1));
            EXPECT_TRUE(near(shot.at(set->normal, besideLabel), P::surfaceLow, 1));
            EXPECT_TRUE(near(shot.at(set->prominentDisabled, besideLabel),
                             over(P::accentBlueDeep.withOpacity(0.38), P::backgroundPanel), 2))
                << "disabled prominent";
        } else {
            EXPECT_TRUE(near(prominentMiddle, over(P::accentBlue.withOpacity(0.5), P::accentBlueDeep), 8));
        }

        // The group box (plain low surface while resizing) and the LCD read-out's deep blue panel.
        if (live) {
            const auto box = set->group.getLocalBounds().toFloat();
            EXPECT_TRUE(near(shot.at(set->group, {box.getRight() - 20, box.getCentreY()}), P::surfaceLow, 1));
        }
        const float lcdMiddle = static_cast<float>(set->lcd.getHeight()) / 2;
        const auto lcdGround = shot.at(set->lcd, {static_cast<float>(set->lcd.getWidth()) + 10, lcdMiddle});
        EXPECT_TRUE(
            near(shot.at(set->lcd, {8, lcdMiddle}), over(P::lcdBlue.withOpacity(0.88), lcdGround), live ? 2 : 6))
            << "LCD panel";

        // Stars: cyan, white when one hidden parameter changed; the glow only when not resizing.
        EXPECT_TRUE(near(shot.at(set->star, centreOf(set->star)), P::accentCyan, 2)) << "star";
        EXPECT_TRUE(near(shot.at(set->markedStar, centreOf(set->markedStar)), PCM91Colour::white(), 2))
            << "marked star";
        const auto besideArm = centreOf(set->star) + juce::Point<float>(0, 7.5f);
        const auto ground = shot.at(set->star, {1, 1});
        if (live)
            EXPECT_TRUE(near(shot.at(set->star, besideArm), ground, 1)) << "no glow";
        else
            EXPECT_FALSE(near(shot.at(set->star, besideArm), ground, 3)) << "glow";
        // The hovered star is 1.35 times the size: its arm reaches where the others' glow ends.
        const auto armTip = centreOf(set->hoveredStar) + juce::Point<float>(0, 8.2f);
        EXPECT_TRUE(near(shot.at(set->hoveredStar, armTip), P::accentCyan, 2)) << "hovered star";
    }

    // The unfolded star's popover, on the page's panel colour, below the star.
    auto* popover = gallery.normal.unfoldingStar.popover();
    EXPECT_GT(popover->getY(), gallery.getLocalPoint(&gallery.normal.unfoldingStar, juce::Point<int>()).y);
    ASSERT_EQ(popover->getNumChildComponents(), 1);
    EXPECT_TRUE(near(shot.at(*popover->getChildComponent(0), {4, 4}), P::backgroundPanel, 1)) << "popover";
}

} // namespace
} // namespace ostrel
