#pragma once

#include "editor/presentation/CantorelPresentationModel.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The zoom corner's click or drag: dragging resizes the window continuously (the top-left corner
// stays), a click without a drag opens the Zoom menu of Full and Compact. Screen points, y growing
// downwards. Main thread only.
class PCM91ZoomCornerGesture {
public:
    struct MenuItem {
        std::string title;
        std::string representedObject; // the zoom point's raw value
        bool checked = false;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    static constexpr double clickSlop = 3.0; // a move shorter than this is still a click

    // `presentation` may go before the gesture ends; then the gesture asks for nothing.
    explicit PCM91ZoomCornerGesture(std::weak_ptr<CantorelPresentationModel> presentation)
        : presentation_(std::move(presentation))
    {
    }

    void mouseDown(double x, double y);
    // Asks for the dragged size once the pointer has moved far enough.
    void mouseDragged(double x, double y);
    // True when the gesture was a click: the caller shows the Zoom menu.
    bool mouseUp();

    // In a plug-in (the presentation has a host resize request) a click opens the Size menu of
    // editor scales instead: 75 % to 200 %, tagged with the percentage.
    static bool asksTheHost(const CantorelPresentationModel* presentation);
    static std::vector<std::pair<std::string, int>> sizeMenuItems();
    static void selectScale(CantorelPresentationModel* presentation, int percent);

    // The Zoom menu, Full checked from the full tier's start, Compact below the reduced tier's.
    static std::vector<MenuItem> menuItems(const CantorelPresentationModel* presentation);
    // A menu choice: "full" or "compact"; anything else does nothing.
    static void select(CantorelPresentationModel* presentation, const std::string& representedObject);

    bool didDrag() const { return didDrag_; }

private:
    std::weak_ptr<CantorelPresentationModel> presentation_;
    std::optional<std::pair<double, double>> mouseDownLocation_;
    CantorelSize initialFrameSize_ = CantorelPresentationModel::fullSize;
    bool didDrag_ = false;
};

} // namespace ostrel
