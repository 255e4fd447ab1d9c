#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ValueBinding.h"
#include "platform/UUID.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace ostrel {

// Everything of the value slider but the drawing: snapping, the drag and its transaction with the
// owner, the keys, the accessibility actions, and the geometry and colours that the view draws.
// The view forwards the pointer, keys, enablement and removal here and paints what it reads back.
//
// It writes in one of two ways:
// - Binding: every snapped value is written at once; `onCommit` (optional) runs when a drag that
//   changed the value ends.
// - Transaction: a drag is a gesture with a token that the owner may refuse. The owner gets a
//   preview of every new value, then a commit of the last one or a cancel, and is told which value
//   to show in place of the one it holds. A key or accessibility step is one `apply`.
class PCM91SliderController {
public:
    struct Binding {
        PCM91ValueBinding value;
        std::function<void()> onCommit;
    };
    struct Transaction {
        // Nothing refuses the gesture.
        std::function<std::optional<UUID>()> begin;
        std::function<void(const UUID&, double)> preview;
        std::function<void(const UUID&, double)> commit;
        // `restore`: put the held value back where the previews went.
        std::function<void(const UUID&, bool restore)> cancel;
        // The value to show in place of the held one while a gesture runs; nothing ends that.
        std::function<void(std::optional<double>)> showPreviewValue;
        std::function<void(double)> apply;
    };
    using Interaction = std::variant<Binding, Transaction>;

    struct ActiveDrag {
        std::optional<UUID> token; // always nothing in binding mode
        double value = 0.0;        // the last snapped value of the drag
        bool hasPreviewed = false; // the drag has changed the value at least once
        friend bool operator==(const ActiveDrag&, const ActiveDrag&) = default;
    };

    struct Geometry {
        double fraction = 0.0;  // of the shown value along the range, 0…1
        double travel = 1.0;    // how far the thumb's centre moves
        double fillWidth = 0.0; // also the thumb's left edge
        double fillCapsuleWidth = 2.0;
        double thumbCentre = 6.0;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    struct Appearance {
        PCM91Colour track;
        PCM91Colour fill;
        PCM91Colour thumbFill;
        PCM91Colour thumbStroke;
        double opacity = 1.0; // of the whole control
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };

    enum class Key { left, right, up, down };

    static constexpr double minimumStep = 2.220446049250313e-16; // 2^-52
    static constexpr double height = 18.0;
    static constexpr double minimumWidth = 70.0;
    static constexpr double trackHeight = 4.0;
    static constexpr double thumbDiameter = 12.0;
    static constexpr double thumbStrokeWidth = 1.25;
    static constexpr const char* accessibilityLabel = "Parameter value";

    // Throws std::invalid_argument for a range that is not finite or whose lower bound is above its
    // upper bound, and for a binding without both accessors.
    PCM91SliderController(Binding binding, double lower, double upper, double step);
    PCM91SliderController(double value, double lower, double upper, double step, Transaction transaction);

    PCM91SliderController(const PCM91SliderController&) = delete;
    PCM91SliderController& operator=(const PCM91SliderController&) = delete;

    // The value on the step grid counted from the lower bound (half away from zero), inside the range.
    static double snap(double value, double lower, double upper, double step);
    double snap(double value) const { return snap(value, lower_, upper_, step_); }

    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double step() const { return step_; }
    bool isTransactional() const { return std::holds_alternative<Transaction>(interaction_); }

    // The held value, snapped.
    double currentValue() const;
    // The drag's value while a drag runs, else the current value.
    double shownValue() const;
    const std::optional<ActiveDrag>& activeDrag() const { return drag_; }

    // The owner's value changed (transaction mode: the value to show).
    void setSourceValue(double value);
    // The bound value may have changed from outside (binding mode).
    void bindingChanged() { watchCurrentValue(); }

    // The view's enablement. Turning it off cancels a running drag with a restore.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setFocused(bool focused) { focused_ = focused && enabled_; }
    bool isFocused() const { return focused_; }
    // The view left the window: a running drag is cancelled, restoring what it previewed.
    void leaveViewTree();

    // Marks set by the enclosing card.
    void setMarks(bool marksChange, bool marksFoundChange, bool linked);
    bool marksChange() const { return marksChange_; }
    bool marksFoundChange() const { return marksFoundChange_; }
    bool isLinked() const { return linked_; }

    // The mouse, in the view's own points; ignored while disabled. Down takes the keyboard focus
    // and begins the drag with the pressed point as its first update; up is a last update, then
    // the end.
    void pointerDown(double x, double width);
    void pointerDragged(double x, double width);
    void pointerUp(double x, double width);
    // The value under a pointer at x in a view `width` wide, before snapping.
    double valueAt(double x, double width) const;

    void beginDrag();
    void updateDrag(double value);
    void endDrag();

    // Arrow keys while focused; true when handled (never while disabled).
    bool keyPressed(Key key);

    std::string accessibilityValueText() const;
    void accessibilityIncrement();
    void accessibilityDecrement();

    Geometry geometry(double width) const;
    Appearance appearance() const;

private:
    PCM91SliderController(Interaction interaction, double value, double lower, double upper, double step);
    void watchCurrentValue();
    void clearDrag(bool restore);
    void applyValue(double value);

    Interaction interaction_;
    double sourceValue_;
    double lower_;
    double upper_;
    double step_;
    std::optional<ActiveDrag> drag_;
    double observedValue_;
    bool enabled_ = true;
    bool focused_ = false;
    bool marksChange_ = false;
    bool marksFoundChange_ = false;
    bool linked_ = false;
};

} // namespace ostrel
