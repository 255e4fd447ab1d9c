#pragma once

#include <optional>

namespace ostrel {

// A size in points.
struct CantorelSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const CantorelSize&, const CantorelSize&) = default;
};

// A rectangle in screen points, origin at the top left, y growing downwards.
struct CantorelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    CantorelSize size() const { return {width, height}; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    friend bool operator==(const CantorelRect&, const CantorelRect&) = default;
};

// The editor's window as the presentation model sees it: its outer frame, the usable area of its
// screen and whether it fills the screen. The toolkit's window implements it; tests use a fake.
class CantorelPresentationWindow {
public:
    virtual ~CantorelPresentationWindow() = default;

    virtual CantorelRect frame() const = 0;
    // Sets the frame at once, without animation.
    virtual void setFrame(const CantorelRect& frame) = 0;
    // The area of the window's screen (else the main screen) left by panels and docks; none when
    // there is no screen at all.
    virtual std::optional<CantorelRect> visibleScreenFrame() const = 0;
    virtual bool isFullScreen() const = 0;
};

} // namespace ostrel
