/*
 * Connects the library views to the window's services through callbacks that open sheets, switch
 * sections or run commands. Store and copy requests end in presentStoreSheet(), whether they come
 * from the Library page, the Quick Library or a command. The Quick Library is owned here and lives
 * in the host's overlay parent, one at a time. Work that runs later on its behalf holds a weak
 * pointer to lifetime_ and does nothing once this object has gone.
 */
#include "ui/library/LibraryCommands.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/ContentViewState.h"
#include "editor/presentation/LibraryCommandHooks.h"
#include "editor/presentation/StoreSheetModel.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "platform/DesktopOpener.h"
#include "platform/UserDefaults.h"
#include "ui/commands/PCM91QuickLibraryPresenceProbe.h"
#include "ui/library/LibraryView.h"
#include "ui/library/LoadPresetFileSheet.h"
#include "ui/library/QuickLibraryPopover.h"
#include "ui/library/StoreSheet.h"
#include "ui/window/ContentHost.h"

namespace ostrel {

LibraryCommands::LibraryCommands(Services services) : services_(std::move(services)) {}

LibraryCommands::~LibraryCommands() = default;

// The callbacks hold a plain pointer to this object, so it must outlive any use the returned view
// makes of them.
std::unique_ptr<juce::Component> LibraryCommands::makeLibraryView()
{
    LibraryView::Callbacks callbacks;
    callbacks.openNative = [this] {
        services_.state->execute(CantorelCommand::plain(CantorelCommand::Kind::openNativePreset).value());
    };
    // A sound loaded from the library starts the tempo switches' memory afresh.
    callbacks.didLoadPreset = [this] { services_.resetTempoMemory(); };
    callbacks.showEditor = [this] {
        services_.resetTempoMemory();
        services_.state->select(AppSection::edit);
    };
    callbacks.storeHere = [this](uint8_t bank, uint8_t program) {
        presentStoreSheet({UUID::random(), bank, program, std::nullopt, std::nullopt});
    };
    // Programs 3, 4 and 7 become a request with program 3 as its slot and the whole list as its
    // range. An empty list has no front() to read, so it is dropped first.
    callbacks.storeRangeHere = [this](uint8_t bank, std::vector<uint8_t> programs) {
        if (programs.empty())
            return;
        presentStoreSheet(
            {UUID::random(), bank, programs.front(), std::nullopt, std::vector<int>(programs.begin(), programs.end())});
    };
    // A copy starts from the last store slot kept in the defaults and carries the preset along;
    // the plain store requests leave that field empty.
    callbacks.copyToRegister = [this](const PCMLibraryPreset& preset) {
        const auto [bank, program] = StoreSheetModel::lastStoreSlot(*services_.defaults);
        presentStoreSheet({UUID::random(), bank, program, preset, std::nullopt});
    };
    callbacks.presentSheet = [this](std::unique_ptr<juce::Component> sheet) {
        services_.host->presentSheet(std::move(sheet));
    };
    callbacks.closeSheet = [this] { services_.closeSheetSoon(); };
    callbacks.filePanels = services_.filePanels;
    callbacks.reveal = [this](const std::filesystem::path& file) { revealInFileManager(file); };
    return std::make_unique<LibraryView>(services_.session, services_.defaults, *services_.mainQueue,
                                         std::move(callbacks));
}

void LibraryCommands::revealInFileManager(const std::filesystem::path& file)
{
    // The file manager shows the file selected; GIO and D-Bus take the path as one argument.
    const auto result = DesktopOpener::revealInFolder(file);
    // A failure goes to the session's error text with just the file name, not the whole path, and
    // the reason the opener gave.
    if (!result.opened)
        services_.session->setErrorText("Show in File Manager: " + file.filename().string() + " could not be shown (" +
                                        result.error + ").");
}

void LibraryCommands::presentStoreSheet(const PCM91StoreRequest& request)
{
    // A session without a library side gets no sheet, and the request is dropped silently.
    if (!EditorSessionLibraryView::of(*services_.session))
        return;
    services_.host->presentSheet(std::make_unique<StoreSheet>(services_.session, services_.defaults,
                                                              *services_.mainQueue, request,
                                                              [this] { services_.closeSheetSoon(); }));
}

// Does nothing while a Quick Library already exists, so a second call neither replaces it nor
// takes over the new onLoaded and closeThen.
void LibraryCommands::showQuickLibrary(std::function<void()> onLoaded,
                                   std::function<void(std::function<void()>)> closeThen)
{
    if (quickLibrary_ || !EditorSessionLibraryView::of(*services_.session))
        return;
    // Holds its own copy of closeThen because the popover's callbacks outlast this call.
    const auto present = [this, closeThen](PCM91StoreRequest request) {
        // closeThen may run this after the popover has been destroyed, so it carries the request
        // by value and relies on nothing the popover owns. The weak pointer is checked before
        // `this` is used.
        auto open = [this, request, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.expired())
                presentStoreSheet(request);
        };
        if (closeThen)
            closeThen(std::move(open));
        else
            open();
    };
    QuickLibraryPopover::Callbacks callbacks;
    callbacks.storeHere = [present](uint8_t bank, uint8_t program) {
        present({UUID::random(), bank, program, std::nullopt, std::nullopt});
    };
    callbacks.copyToRegister = [this, present](const PCMLibraryPreset& preset) {
        const auto [bank, program] = StoreSheetModel::lastStoreSlot(*services_.defaults);
        present({UUID::random(), bank, program, preset, std::nullopt});
    };
    callbacks.storeRangeHere = [present](uint8_t bank, std::vector<uint8_t> programs) {
        if (!programs.empty())
            present({UUID::random(), bank, programs.front(), std::nullopt,
                     std::vector<int>(programs.begin(), programs.end())});
    };
    callbacks.onLoaded = std::move(onLoaded);
    // It goes once the key or click that closed it is over.
    callbacks.dismiss = [this] {
        // Queued, so the popover isn't destroyed from inside its own callback. If it has been
        // closed by the time this runs, closeQuickLibrary() finds nothing and returns.
        services_.mainQueue->async([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.expired())
                closeQuickLibrary();
        });
    };
    callbacks.reveal = [this](const std::filesystem::path& file) { revealInFileManager(file); };
    // The read status belongs to the full window's Expert view.
    const bool showsReadStatus = services_.presentation->zoomTier.get() == CantorelZoomTier::full &&
                                 services_.presentation->effectiveViewMode.get() == CantorelViewMode::expert;
    quickLibrary_ = std::make_unique<QuickLibraryPopover>(services_.session, services_.defaults, *services_.mainQueue,
                                                          showsReadStatus, std::move(callbacks));
    auto& content = services_.host->overlayParent();
    content.addAndMakeVisible(*quickLibrary_);
    // No bounds are set here; the overlay parent is made to run its layout again now that the
    // popover is among its children.
    content.resized();
}

void LibraryCommands::closeQuickLibrary()
{
    if (!quickLibrary_)
        return;
    // Taken out of its parent before it is destroyed. The empty pointer left behind is what lets
    // showQuickLibrary() open another.
    services_.host->overlayParent().removeChildComponent(quickLibrary_.get());
    quickLibrary_.reset();
}

// Needs both a library side and a register preset confirmed as loaded; if either is missing
// nothing happens.
void LibraryCommands::storeBackToOpenedRegister()
{
    auto* library = EditorSessionLibraryView::of(*services_.session);
    const auto destination = services_.session->confirmedLoadedRegisterPreset();
    if (!library || !destination)
        return;
    // The warning counts as on when nothing has been saved yet, so a first overwrite asks. With it
    // off, the store runs at once and no sheet appears.
    if (!services_.defaults->boolValue(OverwriteLoadedRegisterSheet::warnKey, true)) {
        library->storeToOpenedRegister();
        return;
    }
    // The sheet reports the user's choice through the first function, which saves it for the next
    // time. That function shares ownership of the defaults and doesn't need this object; the
    // closing one does.
    services_.host->presentSheet(std::make_unique<OverwriteLoadedRegisterSheet>(
        services_.session, *destination,
        [defaults = services_.defaults](bool warn) { defaults->set(OverwriteLoadedRegisterSheet::warnKey, warn); },
        [this] { services_.closeSheetSoon(); }));
}

// Effect Info falls back to the loaded effect's.
bool LibraryCommands::handle(const CantorelCommand& command)
{
    using Kind = CantorelCommand::Kind;
    // Both sets of hooks are looked up by the session's command key, and a hook may be unset, so
    // each is tested before it is called.
    auto& quick = QuickLibraryCommandHooks::of(services_.session->commandKey());
    auto& page = LibraryCommandHooks::of(services_.session->commandKey());
    // Asks what is on screen in the overlay parent rather than testing quickLibrary_, and handle()
    // goes by that answer.
    const bool quickShown = PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(services_.host->overlayParent());
    const bool libraryShown = services_.libraryShown();
    switch (command.kind()) {
    case Kind::focusLibrarySearch:
        // The command counts as handled even when neither view takes it, so the caller gets true
        // with nothing focused. Cycling the scope works the same way.
        if (quickShown && quick.focusSearch)
            quick.focusSearch();
        else if (libraryShown && page.focusSearch)
            page.focusSearch();
        return true;
    case Kind::cycleLibraryScope:
        if (quickShown && quick.cycleScope)
            quick.cycleScope();
        else if (libraryShown && page.cycleScope)
            page.cycleScope();
        return true;
    case Kind::effectInfo:
        // A hook that is set while no Quick Library is visible is logged and passed over, and the
        // Library page is then tried.
        if (quick.showHighlightedInfo && !quickShown) {
            services_.session->log("Effect Info (Ctrl+I): ignored the handler of a Quick Library that closed without "
                                   "notice");
        } else if (quickShown && quick.showHighlightedInfo) {
            // While the Quick Library is visible its answer is final: if it has no row to show,
            // the result is false and the Library page isn't asked. The false lets the caller go
            // on to its own fallback.
            if (quick.showHighlightedInfo()) {
                services_.session->log("Effect Info (Ctrl+I): Quick Library row");
                return true;
            }
            return false;
        }
        if (libraryShown && page.showSelectedInfo && page.showSelectedInfo()) {
            services_.session->log("Effect Info (Ctrl+I): Library row");
            return true;
        }
        return false;
    case Kind::storeInRegister: {
        // Starts from the last store slot, like a copy, but carries no preset, so the sheet stores
        // the edited sound.
        const auto [bank, program] = StoreSheetModel::lastStoreSlot(*services_.defaults);
        presentStoreSheet({UUID::random(), bank, program, std::nullopt, std::nullopt});
        return true;
    }
    default: return false;
    }
}

} // namespace ostrel
