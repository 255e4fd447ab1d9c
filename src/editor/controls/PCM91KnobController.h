#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ConditionalShadow.h"
#include "editor/controls/PCM91ValueBinding.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// Everything of the rotary knob but the drawing: the pointer's angle and the lit ticks for the
// bound value, the drag arithmetic (120 points upwards cover the whole range, sideways movement
// counts 0.35 as much), and the colours of the body, ticks and pointer.
class PCM91KnobController {
public:
    struct Appearance {
        PCM91Colour litTick;
        PCM91Colour unlitTick;
        // The body: a radial gradient from the top-left corner of its square, or a plain grey.
        bool bodyIsRadialGradient = true;
        PCM91Colour bodyPlain;
        PCM91Stroke bodyOutline;
        PCM91ConditionalShadow bodyShadow;
        PCM91Colour pointer;
        PCM91ConditionalShadow pointerGlow;
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };
    // One stop of the body's radial gradient, its distance from the centre in points.
    struct GradientStop {
        double radius;
        PCM91Colour colour;
    };

    static constexpr double size = 86.0;
    static constexpr double bodyDiameter = 61.0;
    static constexpr int tickCount = 11;
    static constexpr double tickWidth = 2.0;
    static constexpr double tickDistance = 38.0; // of each tick's centre above the knob's centre
    static constexpr double pointerWidth = 3.0;
    static constexpr double pointerHeight = 21.0;
    static constexpr double pointerDistance = 15.0;
    static constexpr double dragPointsForRange = 120.0;
    static constexpr double horizontalDragWeight = 0.35;
    static constexpr const char* accessibilityLabel = "Rotary control";
    static constexpr const char* tooltip = "Drag vertically to turn the control";

    // Throws std::invalid_argument for a binding without both accessors.
    PCM91KnobController(PCM91ValueBinding binding, double lower, double upper, double step,
                        std::function<void(double)> onChange = {});

    double value() const { return binding_.get(); }
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double step() const { return step_; }

    // Degrees clockwise from straight up: −135 at (or below) the lower bound, +135 at the upper.
    double valueAngle() const;
    // How many ticks after the first are lit, 0…10.
    int litCount() const;
    bool isTickLit(int index) const { return index <= litCount(); }
    static double tickAngle(int index) { return 27.0 * index - 135.0; }
    // The ends and the middle are the long ticks.
    static double tickHeight(int index) { return index % 5 == 0 ? 8.0 : 5.0; }

    // A drag moved `dx` right and `dy` down from where it began. Writes the new value and calls
    // onChange at every change event, also when the value stayed.
    void dragChanged(double dx, double dy);
    void dragEnded() { dragOrigin_.reset(); }
    const std::optional<double>& dragOrigin() const { return dragOrigin_; }

    std::string accessibilityValueText() const;

    // From radius 1 to 38 around the top-left corner of the body's square: light grey, dark grey,
    // black, evenly spaced; black beyond.
    static constexpr std::array<GradientStop, 3> bodyGradient{{
        {1.0, PCM91Colour::grey(0.34)},
        {19.5, PCM91Colour::grey(0.13)},
        {38.0, PCM91Colour::black()},
    }};
    static Appearance appearance(bool isLiveResizing);

private:
    double fraction() const;

    PCM91ValueBinding binding_;
    double lower_;
    double upper_;
    double step_;
    std::function<void(double)> onChange_;
    std::optional<double> dragOrigin_;
};

} // namespace ostrel
