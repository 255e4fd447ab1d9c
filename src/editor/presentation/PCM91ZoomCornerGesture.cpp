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
    if (std::sqrt(dx * dx + dy * dy) < clickSlop)
        return;
    didDrag_ = true;
    auto presentation = presentation_.lock();
    if (!presentation)
        return;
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
    mouseDownLocation_.reset();
    return click;
}

std::vector<PCM91ZoomCornerGesture::MenuItem>
PCM91ZoomCornerGesture::menuItems(const CantorelPresentationModel* presentation)
{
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
