/*
 * Turns the editor window's size into published layout state, and turns requests for another size
 * into window frames. Sizes pass through updateForFrameSize(), which works out the axis position,
 * the zoom tier and the view mode in force. Requests go to the host's callback when one is set,
 * otherwise to the attached window through one queued step, and with neither they update the state
 * directly. The pending size, the scheduled flag and the attachment generation tie attach(),
 * requestFrame() and the queued step together.
 */
#include "editor/presentation/CantorelPresentationModel.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Smaller moves than this are not worth a repaint during a live resize.
constexpr double changeThreshold = 0.0001;
// Width and height both have to reach a threshold: against the 1440 x 900 endpoint the reduced
// tier starts at about 1072 x 724, from 980 + 0.2 * 460 and 680 + 0.2 * 220.
constexpr double fullTierStart = 0.68;
constexpr double reducedTierStart = 0.2;

CantorelViewMode storedViewMode(const UserDefaults& defaults)
{
    return defaults.stringValue(CantorelPresentationModel::viewModeKey) == "simple" ? CantorelViewMode::simple
                                                                                   : CantorelViewMode::expert;
}

// Uses the same bound as tier(), so Expert is in force exactly when it is preferred and the tier
// is not compact, the condition setPreferredViewMode() also applies.
CantorelViewMode effectiveMode(CantorelViewMode preferred, double axisPosition)
{
    return preferred == CantorelViewMode::expert && axisPosition >= reducedTierStart ? CantorelViewMode::expert
                                                                                     : CantorelViewMode::simple;
}

} // namespace

CantorelPresentationModel::CantorelPresentationModel(UserDefaults& defaults, MainQueue& queue)
    : preferredViewMode(this, storedViewMode(defaults)), effectiveViewMode(this, preferredViewMode.get()),
      zoomTier(this, CantorelZoomTier::full), axisPosition(this, 1.0), contentScale(this, 1.0),
      frameSize(this, fullSize), frameApplicationRevision(this, 0), defaults_(defaults), queue_(queue)
{
}

CantorelPresentationModel::~CantorelPresentationModel() = default;

double CantorelPresentationModel::axisPositionOf(double width, double height, CantorelSize fullEndpoint)
{
    const double spanWidth = fullEndpoint.width - compactSize.width;
    const double spanHeight = fullEndpoint.height - compactSize.height;
    // A screen no larger than the compact size in either direction leaves no span to divide by;
    // the position is then 1, so the layout counts as full rather than compact.
    if (!(spanWidth > 0) || !(spanHeight > 0))
        return 1.0;
    // The tighter dimension decides: 1440 x 790 against the full size gives min(1.0, 0.5) = 0.5,
    // so a wide but low window is in the reduced tier.
    const double p = std::min((width - compactSize.width) / spanWidth, (height - compactSize.height) / spanHeight);
    return std::min(std::max(p, 0.0), 1.0);
}

CantorelZoomTier CantorelPresentationModel::tier(double t)
{
    if (t >= fullTierStart)
        return CantorelZoomTier::full;
    if (t >= reducedTierStart)
        return CantorelZoomTier::reduced;
    return CantorelZoomTier::compact;
}

void CantorelPresentationModel::updateForFrameSize(CantorelSize size)
{
    const double t = axisPositionOf(size.width, size.height, fullAxisEndpoint_);
    // The content is never scaled; the scale is still kept like the position.
    const double scale = 1.0;
    const auto preferred = preferredViewMode.get();
    // Compared with the last published value, so a slow drag adds up until it passes the
    // threshold; the tier and mode below use t itself and do not lag behind.
    if (std::abs(axisPosition.get() - t) > changeThreshold)
        axisPosition = t;
    if (std::abs(contentScale.get() - scale) > changeThreshold)
        contentScale = scale;
    frameSize.setIfChanged(size);
    zoomTier.setIfChanged(tier(t));
    effectiveViewMode.setIfChanged(effectiveMode(preferred, t));
}

void CantorelPresentationModel::attach(const std::shared_ptr<CantorelPresentationWindow>& window)
{
    if (!window)
        return;
    if (window_.lock() != window) {
        window_ = window;
        // Blocks already queued carry the old number and return without touching the state, so
        // clearing the scheduled flag here lets the new window queue its own.
        ++windowAttachmentGeneration_;
        // A frame still queued for the previous window is dropped.
        frameApplicationIsScheduled_ = false;
        pendingFrameSize_.reset();
        pendingReferenceFrame_.reset();
    }
    // On a screen with 1280 x 800 usable points the endpoint becomes 1280 x 800, so a window
    // filling that area reaches position 1. Without a screen the former endpoint stays.
    if (const auto visible = window->visibleScreenFrame())
        fullAxisEndpoint_ = {std::max(compactSize.width, std::min(visible->width, fullSize.width)),
                             std::max(compactSize.height, std::min(visible->height, fullSize.height))};
    updateForFrameSize(window->frame().size());
}

void CantorelPresentationModel::setPreferredViewMode(CantorelViewMode mode)
{
    // Set before any growth, since updateForFrameSize() reads it to derive the mode in force.
    preferredViewMode = mode;
    defaults_.set(viewModeKey, std::string(rawValue(mode)));
    if (zoomTier.get() == CantorelZoomTier::compact && mode == CantorelViewMode::expert)
        growToFullSize();
    // From the tier as it is now: a compact window being grown shows Expert once it has grown.
    effectiveViewMode = preferredViewMode.get() == CantorelViewMode::expert && zoomTier.get() != CantorelZoomTier::compact
                            ? CantorelViewMode::expert
                            : CantorelViewMode::simple;
}

void CantorelPresentationModel::expandToFullSize()
{
    if (zoomTier.get() != CantorelZoomTier::full)
        growToFullSize();
}

void CantorelPresentationModel::growToFullSize()
{
    // A side already beyond full size is kept: 1600 x 800 grows to 1600 x 900.
    const CantorelSize target{std::max(frameSize.get().width, fullSize.width),
                              std::max(frameSize.get().height, fullSize.height)};
    if (hostResizeRequest)
        hostResizeRequest(target);
    else if (auto window = window_.lock())
        requestFrame(target, window);
    else
        updateForFrameSize(target);
}

void CantorelPresentationModel::zoom(CantorelZoomPoint point)
{
    const auto size = point == CantorelZoomPoint::full ? fullSize : compactSize;
    if (hostResizeRequest)
        hostResizeRequest(size);
    else if (auto window = window_.lock())
        requestFrame(size, window);
    else
        updateForFrameSize(size);
}

void CantorelPresentationModel::requestFrame(CantorelSize size,
                                             const std::shared_ptr<CantorelPresentationWindow>& window,
                                             std::optional<CantorelRect> referenceFrame)
{
    window_ = window;
    // Replaced even when a step is already queued, so that step applies the newest size and
    // reference.
    pendingFrameSize_ = size;
    pendingReferenceFrame_ = referenceFrame;
    if (frameApplicationIsScheduled_)
        return;
    frameApplicationIsScheduled_ = true;
    // The queue may run the block after the model is gone; the expired token then keeps it from
    // touching the model.
    std::weak_ptr<int> alive = lifetime_;
    std::weak_ptr<CantorelPresentationWindow> weakWindow = window;
    const auto generation = windowAttachmentGeneration_;
    queue_.async([this, alive, weakWindow, generation] {
        if (!alive.expired())
            applyScheduledFrame(generation, weakWindow);
    });
}

void CantorelPresentationModel::applyScheduledFrame(uint64_t generation,
                                                    const std::weak_ptr<CantorelPresentationWindow>& window)
{
    // Tested before the flag is cleared: a stale block must not clear the flag that belongs to a
    // newer one.
    if (generation != windowAttachmentGeneration_)
        return;
    frameApplicationIsScheduled_ = false;
    auto captured = window.lock();
    if (captured && captured == window_.lock()) {
        applyPendingFrame(*captured, captured);
    } else {
        pendingFrameSize_.reset();
        pendingReferenceFrame_.reset();
    }
}

void CantorelPresentationModel::applyPendingFrame(CantorelPresentationWindow& window,
                                                  const std::shared_ptr<CantorelPresentationWindow>& shared)
{
    if (isApplyingFrame_) {
        // Asked from inside our own frame change: another pass takes it.
        if (pendingFrameSize_)
            requestFrame(*pendingFrameSize_, shared, pendingReferenceFrame_);
        return;
    }
    if (!pendingFrameSize_)
        return;
    const auto size = *pendingFrameSize_;
    const auto reference = pendingReferenceFrame_.value_or(window.frame());
    // Emptied before setFrame(), so a size found here afterwards is a new request made during the
    // call.
    pendingFrameSize_.reset();
    pendingReferenceFrame_.reset();

    const auto target = targetFrame(size, reference, window.visibleScreenFrame());
    isApplyingFrame_ = true;
    window.setFrame(target);
    isApplyingFrame_ = false;
    updateForFrameSize(window.frame().size());
    frameApplicationRevision = frameApplicationRevision.get() + 1;
    if (pendingFrameSize_)
        requestFrame(*pendingFrameSize_, shared, pendingReferenceFrame_);
}

CantorelRect CantorelPresentationModel::targetFrame(CantorelSize size, const CantorelRect& reference,
                                                    std::optional<CantorelRect> visibleScreenFrame)
{
    const auto visible = visibleScreenFrame.value_or(CantorelRect{0, 0, size.width, size.height});
    // The screen limit is applied last and wins over the compact minimum. With a usable area of
    // 1440 x 875 at (0, 25), a 1440 x 900 request with its reference at (200, 100) becomes 1440 x
    // 875 at (0, 25).
    const double width = std::min(std::max(compactSize.width, size.width), visible.width);
    const double height = std::min(std::max(compactSize.height, size.height), visible.height);
    // The top edge stays where it was; the window is pushed inside the usable area when needed.
    const double x = std::min(visible.right() - width, std::max(visible.x, reference.x));
    const double y = std::min(visible.bottom() - height, std::max(visible.y, reference.y));
    return {x, y, width, height};
}

} // namespace ostrel
