/*
 * Keeps the sidebar's visibility in step with the window's zoom tier and the user's choices. adapt
 * hides and restores it as the tier changes; setVisibility records a choice and may start an
 * expansion that a later adapt call completes.
 */
#include "editor/presentation/PCM91SidebarPresentationState.h"

namespace ostrel {

void PCM91SidebarPresentationState::adapt(CantorelZoomTier zoomTier)
{
    // Until the full tier arrives, smaller tiers are ignored; otherwise they would hide the
    // sidebar the user just asked for.
    if (expansionIsPending) {
        if (zoomTier == CantorelZoomTier::full) {
            visibility = PCM91SidebarVisibility::all;
            expansionIsPending = false;
        }
        return;
    }
    if (zoomTier != CantorelZoomTier::full) {
        // Only a sidebar that was showing gets the mark, so one the user hid stays hidden when the
        // full tier returns.
        if (visibility != PCM91SidebarVisibility::detailOnly) {
            wasAutomaticallyHidden = true;
            visibility = PCM91SidebarVisibility::detailOnly;
        }
        return;
    }
    if (wasAutomaticallyHidden) {
        visibility = PCM91SidebarVisibility::all;
        wasAutomaticallyHidden = false;
    }
}

bool PCM91SidebarPresentationState::setVisibility(PCM91SidebarVisibility newVisibility, CantorelZoomTier zoomTier)
{
    if (newVisibility == visibility)
        return false;
    // The split view's own collapse while the window is still growing is not the user's.
    if (expansionIsPending && newVisibility == PCM91SidebarVisibility::detailOnly)
        return false;
    const bool needsExpansion =
        zoomTier != CantorelZoomTier::full && newVisibility != PCM91SidebarVisibility::detailOnly;
    visibility = newVisibility;
    // An explicit choice replaces the automatic state, so adapt will not later undo it.
    wasAutomaticallyHidden = false;
    expansionIsPending = needsExpansion;
    return needsExpansion;
}

} // namespace ostrel
