#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ConditionalShadow.h"

namespace ostrel {

// The LCD look of a value read-out: cyan monospaced text on a deep blue panel with a faint glow.
struct PCM91LCDModifier {
    bool isLiveResizing = false;

    static constexpr double horizontalPadding = 9.0;
    static constexpr double verticalPadding = 5.0;
    static constexpr double cornerRadius = 4.0;

    struct Appearance {
        PCM91Colour text;
        PCM91Fill background;
        PCM91Stroke border;
        PCM91ConditionalShadow glow;
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };
    Appearance appearance() const;

    friend bool operator==(const PCM91LCDModifier&, const PCM91LCDModifier&) = default;
};

} // namespace ostrel
