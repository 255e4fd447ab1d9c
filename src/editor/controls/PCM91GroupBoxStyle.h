#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ConditionalShadow.h"

namespace ostrel {

// The look of every group box, the titled panels of the pages: the title above the content, both
// inside a rounded panel. The view draws what `appearance` decides.
struct PCM91GroupBoxStyle {
    bool isLiveResizing = false;

    static constexpr double padding = 13.0;
    // Between the title and the content.
    static constexpr double spacing = 10.0;
    static constexpr double cornerRadius = 9.0;
    // Letter spacing of the upper-cased title, in points.
    static constexpr double titleTracking = 0.7;

    struct Appearance {
        PCM91Colour title;
        PCM91Fill background;
        PCM91Stroke border;
        PCM91ConditionalShadow shadow;
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };
    Appearance appearance() const;

    friend bool operator==(const PCM91GroupBoxStyle&, const PCM91GroupBoxStyle&) = default;
};

} // namespace ostrel
