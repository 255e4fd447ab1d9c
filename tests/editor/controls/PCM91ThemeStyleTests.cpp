/*
 * Checks the look of the panel controls: palette, panel buttons, group boxes, LCD text and the
 * shadow they share. Each style's appearance() returns a description of fill, border, shadow and
 * the like, so the tests compare values and draw nothing. One rule runs through buttons, boxes and
 * LCD: while the window resizes, fills are flat and borders and shadows are switched off.
 */
#include "editor/controls/PCM91GroupBoxStyle.h"
#include "editor/controls/PCM91LCDModifier.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/controls/PCM91PanelButtonStyle.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace ostrel {
namespace {

using P = PCM91Palette;

TEST(PCM91Palette, HoldsTwentySixOpaqueColoursAndTheLinkedAlias)
{
    // A set drops repeated names, so a size of 27 proves that the names differ: 26 colours plus
    // the alias linkedGreen.
    std::set<std::string_view> names;
    for (const auto& entry : P::entries) {
        names.insert(entry.name);
        EXPECT_EQ(entry.colour.opacity, 1.0) << entry.name;
    }
    EXPECT_EQ(names.size(), 27u);
    EXPECT_EQ(P::linkedGreen, P::signalGreen);
    EXPECT_EQ(P::accentCyan, (PCM91Colour{0.21, 0.89, 1.0}));
    EXPECT_EQ(P::backgroundDeep, (PCM91Colour{0.018, 0.023, 0.032}));
}

TEST(PCM91PanelButtonStyle, DimsDisabledButtonsAndDrawsPlainlyWhileTheWindowResizes)
{
    struct Case {
        const char* what;
        // The rows fill this by position: enabled, resizing, prominent, selected, where the last
        // may be left out. Reordering the style's bool fields would still compile but change what
        // the rows mean.
        PCM91PanelButtonStyle style;
        bool pressed;
        PCM91Fill background;
        bool decorated; // border and shadow
        double opacity;
    };
    const auto prominentGradient = PCM91Fill::verticalGradient(P::accentBlue, P::accentBlueDeep);
    const auto normalGradient = PCM91Fill::verticalGradient(P::surfaceHigh, P::surfaceLow);
    const Case cases[] = {
        {"normal", {true, false, false}, false, normalGradient, true, 1.0},
        {"normal, pressed", {true, false, false}, true, normalGradient, true, 0.72},
        {"prominent", {true, false, true}, false, prominentGradient, true, 1.0},
        {"prominent, disabled", {false, false, true}, false, prominentGradient, true, 0.38},
        {"prominent, disabled, pressed", {false, false, true}, true, prominentGradient, true, 0.38},
        {"prominent, resizing", {true, true, true}, false, PCM91Fill::plain(P::accentBlueDeep), false, 1.0},
        {"normal, resizing", {true, true, false}, false, PCM91Fill::plain(P::surfaceLow), false, 1.0},
        {"selected segment", {true, false, false, true}, false, prominentGradient, true, 1.0},
        {"selected segment, resizing", {true, true, false, true}, false, PCM91Fill::plain(P::accentBlueDeep), false,
         1.0},
    };
    for (const auto& c : cases) {
        const auto look = c.style.appearance(c.pressed);
        EXPECT_EQ(look.background, c.background) << c.what;
        EXPECT_EQ(look.border.enabled, c.decorated) << c.what;
        EXPECT_EQ(look.shadow.enabled, c.decorated) << c.what;
        // Disabled wins over pressed: a pressed normal button fades to 0.72, but a disabled one
        // stays at 0.38, pressed or not. The label still drops to 0.75 white on a press in both
        // cases.
        EXPECT_EQ(look.opacity, c.opacity) << c.what;
        EXPECT_EQ(look.label, PCM91Colour::white(c.pressed ? 0.75 : 1.0)) << c.what;
        // Holds in the resizing rows as well: the border goes away through its flag and keeps its
        // colour.
        EXPECT_EQ(look.border.colour,
                  c.style.prominent || c.style.isSelected ? P::accentCyan.withOpacity(0.65) : P::borderBlue.withOpacity(0.55))
            << c.what;
    }
    EXPECT_EQ(PCM91PanelButtonStyle{}.appearance(false).shadow,
              (PCM91ConditionalShadow{true, PCM91Colour::black(0.4), 2, 0, 1}));
}

TEST(PCM91GroupBoxAndLCD, KeepTheirPanelsAndDropBordersAndShadowsWhileTheWindowResizes)
{
    const auto box = PCM91GroupBoxStyle{false}.appearance();
    EXPECT_EQ(box.title, P::accentCyan);
    EXPECT_EQ(box.background, PCM91Fill::verticalGradient(P::surfaceHigh, P::surfaceLow));
    EXPECT_EQ(box.border, (PCM91Stroke{true, P::borderBlue.withOpacity(0.52), 1}));
    EXPECT_EQ(box.shadow, (PCM91ConditionalShadow{true, PCM91Colour::black(0.3), 4, 0, 2}));
    const auto plainBox = PCM91GroupBoxStyle{true}.appearance();
    EXPECT_EQ(plainBox.background, PCM91Fill::plain(P::surfaceLow));
    EXPECT_FALSE(plainBox.border.enabled || plainBox.shadow.enabled);

    const auto lcd = PCM91LCDModifier{false}.appearance();
    EXPECT_EQ(lcd.text, P::accentCyan);
    EXPECT_EQ(lcd.background, PCM91Fill::plain(P::lcdBlue.withOpacity(0.88)));
    EXPECT_EQ(lcd.border, (PCM91Stroke{true, P::accentCyan.withOpacity(0.32), 1}));
    EXPECT_EQ(lcd.glow, (PCM91ConditionalShadow{true, P::accentCyan.withOpacity(0.12), 5, 0, 0}));
    const auto plainLCD = PCM91LCDModifier{true}.appearance();
    // The LCD's fill is already flat, so unlike the group box it keeps it during a resize.
    EXPECT_EQ(plainLCD.background, lcd.background);
    EXPECT_FALSE(plainLCD.border.enabled || plainLCD.glow.enabled);
}

TEST(PCM91ConditionalShadow, ReachesAsFarAsItsBlurAndOffset)
{
    // The offset lengthens the blur on one side and shortens it on the other. Blur 4 with offset
    // (0, 2) gives 4-0, 4-2, 4+0, 4+2, which is 4, 2, 4, 6.
    EXPECT_EQ((PCM91ConditionalShadow{true, {}, 4, 0, 2}.reach()), (PCM91ConditionalShadow::Reach{4, 2, 4, 6}));
    // Blur 2 with offset (3, -1) gives 2-3, held at 0, then 2+1, 2+3 and 2-1. The reach is the
    // same kind of sum although this shadow is disabled.
    EXPECT_EQ((PCM91ConditionalShadow{false, {}, 2, 3, -1}.reach()), (PCM91ConditionalShadow::Reach{0, 3, 5, 1}));
}

} // namespace
} // namespace ostrel
