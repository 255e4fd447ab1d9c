/*
 * Turns commands from menus and keys into changes of page, zoom, sidebar and session, and passes
 * on to viewCommands what the views must do themselves. execute() is the entry point; page changes
 * go through select(), which also remembers the view mode to restore when Escape leaves the Device
 * page. Sidebar changes work on a copy of the state that is published when it differs, or modify
 * it in place. A sidebar waiting for a larger window is settled by frameApplied().
 */
#include "editor/presentation/ContentViewState.h"

#include "editor/documents/SnapshotFadeDuration.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace ostrel {

ContentViewState::ContentViewState(std::shared_ptr<EditorSessionView> session,
                                   CantorelPresentationModel& presentation, UserDefaults& defaults)
    : session_(std::move(session)), presentation_(presentation), defaults_(defaults)
{
}

void ContentViewState::select(std::optional<AppSection> section)
{
    const auto old = selection.get();
    // Choosing the current page again must neither notify observers nor overwrite the remembered
    // view mode.
    if (old == section)
        return;
    // Only entering the Device page from elsewhere remembers the view mode to come back to.
    if (section == AppSection::device && old != AppSection::device)
        viewModeBeforeDevice_ = presentation_.preferredViewMode.get();
    selection = section;
}

void ContentViewState::execute(const CantorelCommand& command)
{
    using Kind = CantorelCommand::Kind;
    // Read anew for each command, so a changed fade setting applies to the next recall or random
    // action.
    const double fade = SnapshotFadeDuration::current(defaults_).seconds();
    switch (command.kind()) {
    case Kind::showSection:
        select(command.payload<AppSection>());
        break;
    case Kind::cycleSection: {
        const bool forward = command.payload<bool>().value_or(true);
        // When nothing is selected the index stays 0, so cycling starts as if from the first
        // section.
        int index = 0;
        for (size_t i = 0; i < allAppSections.size(); ++i)
            if (selection.get() == allAppSections[i])
                index = int(i);
        const int count = int(allAppSections.size());
        // Going back adds count - 1 instead of subtracting 1, which keeps the dividend from
        // turning negative: with 4 sections, back from 0 gives (0 + 3) % 4 = 3.
        select(allAppSections[size_t((index + (forward ? 1 : count - 1)) % count)]);
        break;
    }
    case Kind::editMode: {
        const auto mode = command.payload<CantorelDetailMode>().value_or(CantorelDetailMode::simple);
        select(AppSection::edit);
        defaults_.set(cantorelDetailModeKey, std::string(rawValue(mode)));
        // Expert detail needs more than the simple view, so the view mode is raised with it.
        // Choosing simple detail leaves the view mode alone.
        if (mode == CantorelDetailMode::expert && presentation_.effectiveViewMode.get() == CantorelViewMode::simple)
            presentation_.setPreferredViewMode(CantorelViewMode::expert);
        break;
    }
    case Kind::viewMode:
        if (const auto mode = command.payload<CantorelViewMode>())
            presentation_.setPreferredViewMode(*mode);
        break;
    case Kind::zoom:
        if (const auto point = command.payload<CantorelZoomPoint>())
            zoom(*point);
        break;
    case Kind::toggleCompactAndFullGo:
        // From compact this goes to full size and opens Edit in simple detail; from any other tier
        // it goes to compact and leaves the page as it is.
        if (presentation_.zoomTier.get() == CantorelZoomTier::compact) {
            zoom(CantorelZoomPoint::full);
            execute(CantorelCommand::editMode(CantorelDetailMode::simple));
        } else {
            zoom(CantorelZoomPoint::compact);
        }
        break;
    case Kind::toggleSidebar:
        toggleSidebar();
        break;
    case Kind::quickLibrary:
        select(AppSection::edit);
        // The request is published after Edit has been selected, since that is the page meant to
        // answer it.
        editorViewRequest = CantorelViewRequest::make(CantorelViewRequest::Kind::quickLibrary);
        break;
    case Kind::effectInfo:
        // A library row on screen answers first; without one the loaded effect's information shows.
        if (viewCommands && viewCommands(command))
            break;
        // Reached when no view handler is set or the handler returned false.
        session_->log("Effect Info (Ctrl+I): loaded effect");
        select(AppSection::edit);
        editorViewRequest = CantorelViewRequest::make(CantorelViewRequest::Kind::effectInfo);
        break;
    case Kind::toggleOfflineMode:
        session_->setOfflineMode(!session_->offlineMode());
        break;
    case Kind::storeInRegister:
        // Nothing loaded means nothing to store, so the command ends without a message.
        if (!session_->effect())
            break;
        // Without a way to the device the store is refused before the sheet opens.
        if (!session_->hasMIDIDestination() && !session_->offlineMode())
            session_->setReadStatus(std::string(storeNeedsOutputText));
        else if (viewCommands)
            viewCommands(command);
        break;
    case Kind::revertToLoadedPreset:
        session_->revertToLoadedPreset();
        break;
    case Kind::reloadFromPCM:
        // The window asks first when the read would drop changes the device has not received.
        if (!viewCommands || !viewCommands(command))
            session_->readPCM();
        break;
    case Kind::randomFX:
        // Tested before the page changes, so a command that is refused does not move the user to
        // Edit.
        if (session_->isCreativeRandomBusy())
            break;
        select(AppSection::edit);
        session_->randomFX(fade);
        break;
    case Kind::wildFX:
        if (session_->isCreativeRandomBusy())
            break;
        select(AppSection::edit);
        session_->wildFX(fade);
        break;
    case Kind::randomParameters: {
        const auto intensity = command.payload<ParameterRandomizationIntensity>();
        // Needs a known intensity, no running Creative action and a loaded effect; if one is
        // missing, the page stays as it is.
        if (!intensity || session_->isCreativeRandomBusy() || !session_->effect())
            break;
        select(AppSection::edit);
        // The session refuses, waits for the device's state or randomizes, and says which.
        session_->randomParameters(*intensity, fade);
        break;
    }
    case Kind::captureSnapshot: {
        const auto slot = snapshotSlot(command);
        // snapshotSlot() has checked the range and that no Creative action runs; whether there is
        // anything to capture is asked separately.
        if (slot && session_->canCaptureComparisonSnapshot())
            session_->captureComparisonSnapshot(*slot);
        break;
    }
    case Kind::recallSnapshot: {
        const auto slot = snapshotSlot(command);
        // Must come before the array access below, which relies on a slot within range.
        if (!slot)
            break;
        // The number of an empty slot captures into it, so the keys fill the strip too.
        if (!session_->comparisonSnapshots()[size_t(*slot)]) {
            if (session_->canCaptureComparisonSnapshot())
                session_->captureComparisonSnapshot(*slot);
            break;
        }
        session_->recallComparisonSnapshot(*slot, fade);
        break;
    }
    case Kind::saveSnapshotSet:
        // An empty strip is not saved: at least one position must be filled before the window is
        // asked for its panel.
        if (capturedSnapshotCount() > 0 && viewCommands)
            viewCommands(command);
        break;
    case Kind::undo:
        if (flavor == EditorFlavor::plugin)
            session_->log("Undo from the keyboard (Ctrl+Z)");
        session_->undo();
        break;
    case Kind::redo:
        if (flavor == EditorFlavor::plugin)
            session_->log("Redo from the keyboard (Shift+Ctrl+Z)");
        session_->redo();
        break;
    default:
        // The file panels and sheets are the window's views'; snapshots and the Library's
        // handlers are carried out by the pages and lanes that own them once they exist.
        if (viewCommands)
            viewCommands(command);
        break;
    }
}

bool ContentViewState::handleEscape()
{
    const auto current = selection.get();
    // False tells the caller that Escape was not used here, so it can serve another purpose.
    if (!current || *current == AppSection::edit)
        return false;
    // The mode is restored only when leaving Device, and only if it changed there.
    if (*current == AppSection::device && viewModeBeforeDevice_ &&
        *viewModeBeforeDevice_ != presentation_.preferredViewMode.get())
        presentation_.setPreferredViewMode(*viewModeBeforeDevice_);
    // Forgotten after each use, so an old mode cannot be applied on a later Escape.
    viewModeBeforeDevice_.reset();
    select(AppSection::edit);
    return true;
}

void ContentViewState::toggleSidebar()
{
    if (sidebar.get().visibility == PCM91SidebarVisibility::detailOnly) {
        setSidebarVisibility(PCM91SidebarVisibility::all);
        return;
    }
    // Both flags are cleared along with hiding. If an expansion stayed pending, frameApplied()
    // would show the sidebar again as soon as the window reached full size.
    sidebar.modify([](PCM91SidebarPresentationState& state) {
        state.visibility = PCM91SidebarVisibility::detailOnly;
        state.wasAutomaticallyHidden = false;
        state.expansionIsPending = false;
    });
}

void ContentViewState::setSidebarVisibility(PCM91SidebarVisibility visibility)
{
    auto state = sidebar.get();
    // setVisibility() tells whether the window has to grow for the sidebar. The new state is
    // published before the expansion is requested, so whatever reacts to the resize sees it.
    const bool grows = state.setVisibility(visibility, presentation_.zoomTier.get());
    sidebar.setIfChanged(state);
    if (grows)
        presentation_.expandToFullSize();
}

std::string ContentViewState::sectionMenuSidebarTitle() const
{
    // Only the plug-in's menu item works as a toggle; elsewhere it always shows the sidebar, so
    // its title never changes. This must match sectionMenuSidebarChosen().
    if (flavor == EditorFlavor::plugin && sidebar.get().visibility != PCM91SidebarVisibility::detailOnly)
        return "Hide Sidebar";
    return "Show Sidebar";
}

void ContentViewState::sectionMenuSidebarChosen()
{
    if (flavor != EditorFlavor::plugin) {
        setSidebarVisibility(PCM91SidebarVisibility::all);
        return;
    }
    if (sidebar.get().visibility != PCM91SidebarVisibility::detailOnly) {
        toggleSidebar();
        return;
    }
    // Unlike setSidebarVisibility(), this path does not call expandToFullSize().
    auto state = sidebar.get();
    state.setVisibility(PCM91SidebarVisibility::all, presentation_.zoomTier.get());
    sidebar.setIfChanged(state);
}

void ContentViewState::zoomTierChanged()
{
    // The state adapts on a copy, and observers hear of it only if the new tier changed something.
    auto state = sidebar.get();
    state.adapt(presentation_.zoomTier.get());
    sidebar.setIfChanged(state);
}

void ContentViewState::frameApplied()
{
    auto state = sidebar.get();
    if (!state.expansionIsPending)
        return;
    // A pending expansion ends here either way: at full size the sidebar appears, while at any
    // other tier its visibility stays as it was and only the flag is cleared.
    if (presentation_.zoomTier.get() == CantorelZoomTier::full)
        state.visibility = PCM91SidebarVisibility::all;
    state.expansionIsPending = false;
    sidebar.setIfChanged(state);
}

void ContentViewState::zoom(CantorelZoomPoint point)
{
    // The plug-in's window is the host's: only the host can resize it, and without its request
    // nothing does.
    if (flavor == EditorFlavor::plugin && !presentation_.hostResizeRequest)
        return;
    presentation_.zoom(point);
}

std::optional<int> ContentViewState::snapshotSlot(const CantorelCommand& command) const
{
    const auto slot = command.payload<int>();
    // The test for negative numbers comes before the cast to size_t, which would turn -1 into a
    // huge value. With 24 positions, 0 to 23 pass and 24 is refused.
    const auto& slots = session_->comparisonSnapshots();
    // A Creative action owns the sound until it is done.
    if (!slot || *slot < 0 || size_t(*slot) >= slots.size() || session_->isCreativeRandomBusy())
        return std::nullopt;
    return slot;
}

int ContentViewState::capturedSnapshotCount() const
{
    const auto& slots = session_->comparisonSnapshots();
    // Counts filled positions wherever they lie, so gaps between them do not matter.
    return int(std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot.has_value(); }));
}

} // namespace ostrel
