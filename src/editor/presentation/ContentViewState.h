#pragma once

#include "editor/presentation/AppSection.h"
#include "editor/presentation/CantorelCommand.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/CantorelViewRequest.h"
#include "editor/presentation/EditorFlavor.h"
#include "editor/presentation/PCM91SidebarPresentationState.h"
#include "editor/session/EditorSessionView.h"
#include "platform/Published.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class UserDefaults;

// The state of one editor window and what it does with the editor commands posted for its
// session: the visible section, the sidebar, the sheets that are up, the one-shot requests to the
// Edit page. The toolkit's window shows it and forwards its changes here; nothing in it draws.
// Main thread only.
class ContentViewState final : public ObservableObject {
public:
    // The refusal of Store in R0/R1 without a way to the device.
    static constexpr const char* storeNeedsOutputText =
        "Store in R0/R1 needs a MIDI output to the PCM (Device), or Offline mode.";

    ContentViewState(std::shared_ptr<EditorSessionView> session, CantorelPresentationModel& presentation,
                     UserDefaults& defaults);

    // None shows the Edit page.
    Published<std::optional<AppSection>> selection{this, AppSection::edit};
    Published<PCM91SidebarPresentationState> sidebar{this, {}};
    Published<std::optional<CantorelViewRequest>> editorViewRequest{this, std::nullopt};
    // Sheets and alerts open on this window; while any is, commands are dropped.
    Published<int> modalDepth{this, 0};

    const std::optional<CantorelViewMode>& viewModeBeforeDevice() const { return viewModeBeforeDevice_; }
    bool acceptsCommands() const { return modalDepth.get() == 0; }
    void beginModal() { modalDepth = modalDepth.get() + 1; }
    void endModal() { modalDepth = std::max(0, modalDepth.get() - 1); }

    // The section the content shows: the selection, or Edit without one.
    AppSection visibleSection() const { return selection.get().value_or(AppSection::edit); }
    void select(std::optional<AppSection> section);

    // Carries out one command; the receiver has already checked that the window takes it.
    void execute(const CantorelCommand& command);
    // The commands the window's views carry out themselves (panels and sheets); true when taken.
    std::function<bool(const CantorelCommand&)> viewCommands;
    // A plug-in's editor says where its Undo and Redo came from: it has no menu to tell.
    EditorFlavor flavor = EditorFlavor::application;
    // Esc on the window: true when it left the Device page (or another section) for Edit.
    bool handleEscape();

    // The sidebar toggle (F9, the toolbar button, the compact row's button).
    void toggleSidebar();
    // The user's choice of columns through the split view or the compact section menu.
    void setSidebarVisibility(PCM91SidebarVisibility visibility);
    // The section menu's first entry. The application's only shows the sidebar; the plug-in's
    // toggles it and never asks the host for a larger window.
    std::string sectionMenuSidebarTitle() const;
    void sectionMenuSidebarChosen();
    // The presentation model's changes that the sidebar follows.
    void zoomTierChanged();
    void frameApplied();

private:
    void zoom(CantorelZoomPoint point);
    // The command's slot, when it names one and no Creative action is running.
    std::optional<int> snapshotSlot(const CantorelCommand& command) const;
    int capturedSnapshotCount() const;

    std::shared_ptr<EditorSessionView> session_;
    CantorelPresentationModel& presentation_;
    UserDefaults& defaults_;
    std::optional<CantorelViewMode> viewModeBeforeDevice_;
};

} // namespace ostrel
