#pragma once

#include "editor/controls/PCM91Colour.h"

namespace ostrel {

// A drop shadow (or, with no offset, a glow) that the live resize of the window switches off:
// when `enabled` is false the shape is drawn without it.
struct PCM91ConditionalShadow {
    bool enabled = false;
    PCM91Colour color;
    double radius = 0.0;
    double x = 0.0;
    double y = 0.0;

    // How far the shadow reaches beyond the shape on each side: the room a view keeps free so that
    // its shadow is not cut off. The same whether or not the shadow is drawn, so that a live resize
    // changes no size.
    struct Reach {
        double left = 0.0;
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        friend bool operator==(const Reach&, const Reach&) = default;
    };
    Reach reach() const;

    friend bool operator==(const PCM91ConditionalShadow&, const PCM91ConditionalShadow&) = default;
};

} // namespace ostrel
