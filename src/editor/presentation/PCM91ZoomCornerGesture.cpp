/*
 * Turns a press, its moves and the release into either resize requests or a click. mouseDown
 * records the pointer and frame size, and every move is measured from that start, so rounding or
 * repeated events do not add up. A drag goes to the plug-in host when the presentation has a
 * resize request, else to its window, else straight into the model. The menu functions are static
 * and use nothing from the gesture.
 */
#include "editor/presentation/PCM91ZoomCornerGesture.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

void PCM91ZoomCornerGesture::mouseDown(double x, double y)
{
    mouseDownLocation_ = {x, y};
    auto presentation = presentation_.lock();
    initialFrameSize_ = presentation ? presentation->frameSize.get() : CantorelPresentationModel::fullSize;
    didDrag_ = false;
}

void PCM91ZoomCornerGesture::mouseDragged(double x, double y)
{
    if (!mouseDownLocation_)
        return;
    const double dx = x - mouseDownLocation_->first;
    const double dy = y - mouseDownLocation_->second; // down is positive here
    // The straight distance from the press counts: a move of (2, 2) is about 2.83 and still a
    // click, while (3, 0) is a drag.
    if (std::sqrt(dx * dx + dy * dy) < clickSlop)
        return;
    // Set before the presentation is looked up, so a drag is not taken for a click when the
    // presentation has gone.
    didDrag_ = true;
    auto presentation = presentation_.lock();
    if (!presentation)
        return;
    if (presentation->hostResizeRequest) {
        // The editor keeps its proportions: the larger of the two movements sets the scale.
        const auto design = CantorelPresentationModel::compactSize;
        // Dividing by the design size makes the two movements comparable. With a design of 1000 by
        // 500 and a starting width of 1000, a move of (100, -100) gives 0.1 across and -0.2 down.
        // Down is larger, so the scale is 1 - 0.2 = 0.8 and the request is 800 by 400.
        const double across = dx / design.width;
        const double down = dy / design.height;
        const double scale =
            initialFrameSize_.width / design.width + (std::abs(across) >= std::abs(down) ? across : down);
        presentation->hostResizeRequest({design.width * scale, design.height * scale});
        return;
    }
    // Right widens, down heightens; never below the compact size.
    const CantorelSize size{std::max(CantorelPresentationModel::compactSize.width, initialFrameSize_.width + dx),
                            std::max(CantorelPresentationModel::compactSize.height, initialFrameSize_.height + dy)};
    if (auto window = presentation->window())
        presentation->requestFrame(size, window);
    else
        presentation->updateForFrameSize(size);
}

bool PCM91ZoomCornerGesture::mouseUp()
{
    const bool click = mouseDownLocation_.has_value() && !didDrag_;
    // Ends the gesture: later moves are ignored and a second release is no click. didDrag_ keeps
    // its value until the next press.
    mouseDownLocation_.reset();
    return click;
}

bool PCM91ZoomCornerGesture::asksTheHost(const CantorelPresentationModel* presentation)
{
    return presentation && presentation->hostResizeRequest;
}

std::vector<std::pair<std::string, int>> PCM91ZoomCornerGesture::sizeMenuItems()
{
    std::vector<std::pair<std::string, int>> items;
    for (int percent : {75, 100, 125, 150, 175, 200})
        items.emplace_back(std::to_string(percent) + " %", percent);
    return items;
}

void PCM91ZoomCornerGesture::selectScale(CantorelPresentationModel* presentation, int percent)
{
    if (!asksTheHost(presentation))
        return;
    const auto design = CantorelPresentationModel::compactSize;
    presentation->hostResizeRequest({design.width * percent / 100.0, design.height * percent / 100.0});
}

std::vector<PCM91ZoomCornerGesture::MenuItem>
PCM91ZoomCornerGesture::menuItems(const CantorelPresentationModel* presentation)
{
    // Without a presentation the position counts as full. From 0.2 up to 0.68 neither item is
    // checked, for example at 0.5.
    const double t = presentation ? presentation->axisPosition.get() : 1.0;
    return {{"Full", std::string(rawValue(CantorelZoomPoint::full)), t >= 0.68},
            {"Compact", std::string(rawValue(CantorelZoomPoint::compact)), t < 0.2}};
}

void PCM91ZoomCornerGesture::select(CantorelPresentationModel* presentation, const std::string& representedObject)
{
    const auto point = cantorelZoomPoint(representedObject);
    if (presentation && point)
        presentation->zoom(*point);
}

} // namespace ostrel
