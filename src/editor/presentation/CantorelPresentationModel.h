#pragma once

#include "editor/presentation/CantorelPresentationWindow.h"
#include "editor/presentation/CantorelViewMode.h"
#include "editor/presentation/CantorelZoomPoint.h"
#include "editor/presentation/CantorelZoomTier.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class UserDefaults;

// How large the editor window is and what that means for the layout: the window's frame mapped
// onto an axis from the compact layout (0) to the full one (1), the zoom tier and the view mode in
// force. It resizes the window on request, once per turn of the main queue, without fighting the
// window system's own resizing. One per application (and per plug-in instance); main thread only.
class CantorelPresentationModel : public ObservableObject {
public:
    static constexpr CantorelSize compactSize{980, 680};
    static constexpr CantorelSize fullSize{1440, 900};
    static constexpr const char* viewModeKey = "cantorelViewMode";

    CantorelPresentationModel(UserDefaults& defaults, MainQueue& queue);
    ~CantorelPresentationModel() override;

    Published<CantorelViewMode> preferredViewMode;
    Published<CantorelViewMode> effectiveViewMode;
    Published<CantorelZoomTier> zoomTier;
    Published<double> axisPosition;
    Published<double> contentScale;
    Published<CantorelSize> frameSize;
    Published<uint64_t> frameApplicationRevision;

    // Set by a plug-in instance, whose host resizes the editor itself: the plug-in editor hands a
    // zoom point's size to it instead of asking for a window frame.
    std::function<void(CantorelSize)> hostResizeRequest;

    // The user's choice of view mode; choosing Expert in a compact window grows it.
    void setPreferredViewMode(CantorelViewMode mode);
    // Grows the window to full size unless it is already in the full tier.
    void expandToFullSize();
    // The window that shows the editor, after it was placed and after every resize.
    void attach(const std::shared_ptr<CantorelPresentationWindow>& window);
    // Derives the axis position, scale, size, tier and view mode from a frame size.
    void updateForFrameSize(CantorelSize size);
    // Asks for a frame of `size` keeping the top-left corner of `referenceFrame` (the window's
    // frame when none); applied once, on a later turn of the main queue, the latest size winning.
    void requestFrame(CantorelSize size, const std::shared_ptr<CantorelPresentationWindow>& window,
                      std::optional<CantorelRect> referenceFrame = std::nullopt);
    // The Zoom commands and menu: exactly the point's size.
    void zoom(CantorelZoomPoint point);

    std::shared_ptr<CantorelPresentationWindow> window() const { return window_.lock(); }
    const std::optional<CantorelSize>& pendingFrameSize() const { return pendingFrameSize_; }
    CantorelSize fullAxisEndpoint() const { return fullAxisEndpoint_; }
    uint64_t windowAttachmentGeneration() const { return windowAttachmentGeneration_; }

    // The axis law: where a size lies between the compact size and the full endpoint, 0 to 1.
    static double axisPositionOf(double width, double height, CantorelSize fullEndpoint);
    // The same against the fixed full size, whatever the screen.
    static double axisPositionFor(CantorelSize size) { return axisPositionOf(size.width, size.height, fullSize); }
    static CantorelZoomTier tier(double axisPosition);
    // Where a frame of `size` goes: within the screen's usable area, keeping the reference's top
    // left corner where it fits.
    static CantorelRect targetFrame(CantorelSize size, const CantorelRect& referenceFrame,
                                    std::optional<CantorelRect> visibleScreenFrame);

private:
    void growToFullSize();
    void applyScheduledFrame(uint64_t generation, const std::weak_ptr<CantorelPresentationWindow>& window);
    void applyPendingFrame(CantorelPresentationWindow& window, const std::shared_ptr<CantorelPresentationWindow>& shared);

    UserDefaults& defaults_;
    MainQueue& queue_;
    std::weak_ptr<CantorelPresentationWindow> window_;
    CantorelSize fullAxisEndpoint_ = fullSize;
    std::optional<CantorelSize> pendingFrameSize_;
    std::optional<CantorelRect> pendingReferenceFrame_;
    bool frameApplicationIsScheduled_ = false;
    bool isApplyingFrame_ = false;
    uint64_t windowAttachmentGeneration_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
