#pragma once

#include "editor/presentation/CantorelZoomTier.h"

namespace ostrel {

// Which columns of the main window's split view show: the section sidebar and the detail, or the
// detail alone.
enum class PCM91SidebarVisibility { automatic, all, doubleColumn, detailOnly };

// The sidebar gives way when the window leaves the full tier and comes back with it, unless the
// user hid it; a user who shows it in a smaller window gets the window grown to full size.
struct PCM91SidebarPresentationState {
    PCM91SidebarVisibility visibility = PCM91SidebarVisibility::all;
    bool wasAutomaticallyHidden = false;
    // Between the user showing the sidebar in a smaller window and the window reaching full size.
    bool expansionIsPending = false;

    // The window's tier changed.
    void adapt(CantorelZoomTier zoomTier);
    // The user's choice through the split view; true when the window must grow to full size.
    bool setVisibility(PCM91SidebarVisibility newVisibility, CantorelZoomTier zoomTier);

    friend bool operator==(const PCM91SidebarPresentationState&, const PCM91SidebarPresentationState&) = default;
};

} // namespace ostrel
