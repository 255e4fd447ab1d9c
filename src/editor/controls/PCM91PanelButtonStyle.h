#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ConditionalShadow.h"

namespace ostrel {

// The look of every panel button: a normal one, or the prominent one for the main action of a
// group. A selected segment of a picker (a button toggled on) wears the accent like a prominent
// one, so the choice shows. The view draws what `appearance` decides.
struct PCM91PanelButtonStyle {
    bool isEnabled = true;
    bool isLiveResizing = false;
    bool prominent = false;
    bool isSelected = false;

    static constexpr double cornerRadius = 5.0;
    static constexpr double horizontalPadding = 11.0;
    static constexpr double verticalPadding = 7.0;

    struct Appearance {
        PCM91Colour label;
        PCM91Fill background;
        PCM91Stroke border;
        PCM91ConditionalShadow shadow;
        // Of the whole button, label included.
        double opacity = 1.0;
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };
    Appearance appearance(bool isPressed) const;

    friend bool operator==(const PCM91PanelButtonStyle&, const PCM91PanelButtonStyle&) = default;
};

} // namespace ostrel
