#pragma once

namespace ostrel {

// One colour of the theme as red, green and blue components in sRGB (0…1) with an opacity. The
// views turn it into their toolkit's colour; the look is decided here, where it can be tested
// without a display.
struct PCM91Colour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double opacity = 1.0;

    static constexpr PCM91Colour grey(double whiteLevel, double opacity = 1.0)
    {
        return {whiteLevel, whiteLevel, whiteLevel, opacity};
    }
    static constexpr PCM91Colour white(double opacity = 1.0) { return grey(1.0, opacity); }
    static constexpr PCM91Colour black(double opacity = 1.0) { return grey(0.0, opacity); }

    // The same colour with its opacity multiplied by `factor`.
    constexpr PCM91Colour withOpacity(double factor) const { return {red, green, blue, opacity * factor}; }

    friend bool operator==(const PCM91Colour&, const PCM91Colour&) = default;
};

// A fill: one colour, or a top-to-bottom linear gradient from `top` to `bottom`.
struct PCM91Fill {
    PCM91Colour top;
    PCM91Colour bottom;
    bool isGradient = false;

    static constexpr PCM91Fill plain(PCM91Colour colour) { return {colour, colour, false}; }
    static constexpr PCM91Fill verticalGradient(PCM91Colour top, PCM91Colour bottom) { return {top, bottom, true}; }

    friend bool operator==(const PCM91Fill&, const PCM91Fill&) = default;
};

// An outline stroked centred on a shape's edge; `enabled` false draws none.
struct PCM91Stroke {
    bool enabled = false;
    PCM91Colour colour;
    double width = 1.0;

    friend bool operator==(const PCM91Stroke&, const PCM91Stroke&) = default;
};

} // namespace ostrel
