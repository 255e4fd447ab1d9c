/*
 * Builds the content of the editor window, wires its parts together and keeps them in step with
 * the published state. The constructor makes the state and the session snapshot first, then the
 * chrome, the documents, the start-up helpers and the library commands, whose callbacks lead back
 * here through `this`. User actions become commands for the state, which hands view commands to
 * the library and then to the documents. Changes return through refresh_, and refresh() sets
 * alerts, page, titles and layout from the current values. start() belongs after the view has been
 * put in its window, because the key monitor is bound to the top-level component; stop() lets a
 * later start() hook the keys again.
 */
#include "ui/main/ContentView.h"

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/CantorelMenuMnemonics.h"
#include "editor/presentation/ContentViewDocuments.h"
#include "editor/presentation/PCM91StartupRoutingCoordinator.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/presentation/PCMStateRecoveryAlert.h"
#include "editor/presentation/PendingDumpImport.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/shell/AppInfo.h"
#include "platform/DesktopOpener.h"
#include "platform/UserDefaults.h"
#include "ui/commands/CantorelKeyboardMonitor.h"
#include "ui/commands/PCM91SnapshotKeyEntryHUD.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WindowChromeColours.h"
#include "ui/device/ConnectionBar.h"
#include "ui/device/PCM91CompactConnectionState.h"
#include "ui/device/DeviceView.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/controls/ControlsView.h"
#include "ui/edit/matrix/PatchMatrixView.h"
#include "ui/library/LibraryCommands.h"
#include "ui/library/LibraryView.h"
#include "ui/library/QuickLibraryPopover.h"
#include "ui/main/PCM91PluginCommandStrip.h"
#include "ui/main/PCM91UpdateBadgeView.h"
#include "ui/main/Sidebar.h"
#include "ui/main/TopStrip.h"
#include "ui/sheets/DumpImportSelectionSheet.h"
#include "ui/sheets/JuceFilePanels.h"
#include "ui/window/AlertOverlay.h"
#include "ui/window/PCM91WindowPresentationBridge.h"
#include "ui/window/PCM91ZoomCornerControl.h"
#include "ui/window/SheetHost.h"

#include <fmt/format.h>

#include <cmath>

namespace ostrel {

namespace {

// The same text serves as the page's title and as the value stored under sectionKey, which the
// constructor reads back through appSection. Changing a section's raw value therefore also affects
// the selection restored from existing defaults.
std::string sectionTitle(AppSection section)
{
    return std::string(rawValue(section));
}

// The effect's name as the device shows it, without the blanks that fill its twelve characters.
std::string trimmedName(const std::string& name)
{
    // Only blanks at the end go: "Hall A" followed by six blanks has its last other character at
    // index 5, so six characters stay. A name of blanks alone gives npos and an empty title.
    const auto end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

} // namespace

PCM91Theme::LeadingSymbol ContentView::sectionSymbol(AppSection section)
{
    return Sidebar::sectionSymbol(section);
}

// services_ is declared before refresh_, so the queue is read from the member after the move; the
// parameter no longer holds the services by then. The body's order matters too, since later parts
// take pointers and references to earlier ones.
ContentView::ContentView(Services services)
    : services_(std::move(services)), refresh_(*services_.mainQueue, [this] { refresh(); })
{
    auto& session = *services_.session;
    auto& presentation = *services_.presentation;
    auto& queue = *services_.mainQueue;
    // The two regions are added without being made visible. They hold bounds that resized()
    // places, and paint() takes the divider line from one of them.
    addChildComponent(detailRegion_);
    addChildComponent(dividerRegion_);
    state_ = std::make_unique<ContentViewState>(services_.session, presentation, *services_.defaults);
    state_->flavor = services_.flavor;
    // The stored section is restored before the sink near the end of the constructor starts to
    // write it. A missing or unknown text leaves the selection the state began with.
    if (const auto stored = services_.defaults->stringValue(sectionKey))
        if (const auto section = appSection(*stored))
            state_->selection = *section;
    sessionPresentation_ = std::make_unique<ContentViewSessionPresentation>(services_.session, queue);

    // Without a command key the window gets no router and no receiver, and so later no key monitor
    // and no snapshot display. Code that uses router_, monitor_ or hud_ has to allow for null.
    if (const auto addressee = session.commandKey()) {
        router_ = std::make_unique<CantorelKeyboardRouter>(services_.session, queue,
                                                           services_.flavor == EditorFlavor::plugin
                                                               ? CantorelKeyboardRouter::Host::plugin
                                                               : CantorelKeyboardRouter::Host::application);
        receiver_ = std::make_unique<CantorelCommandReceiver>(
            addressee, [this](const CantorelCommand& command) { state_->execute(command); },
            [this] {
                // A command needs both: the state must accept commands, and no JUCE modal
                // component, such as an open menu or dialog, may be up.
                return state_->acceptsCommands() &&
                       juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            });
    }

    // Opaque is a promise that paint() covers the whole area, which its fillAll keeps.
    setOpaque(true);
    setWantsKeyboardFocus(true);
    if (services_.menuBar != nullptr) {
        menuBarComponent_ = std::make_unique<juce::MenuBarComponent>(services_.menuBar);
        addAndMakeVisible(*menuBarComponent_);
    }
    bridge_ = std::make_unique<PCM91WindowPresentationBridge>(services_.presentation);
    addAndMakeVisible(*bridge_);
    sidebar_ = std::make_unique<Sidebar>([this](AppSection section) { state_->select(section); },
                                         [this] { runDocumentCommand(*CantorelCommand::plain(
                                                      CantorelCommand::Kind::openOfflinePreset)); });
    addAndMakeVisible(*sidebar_);
    // The fallback goes into services_ itself, ahead of the documents and the library commands,
    // which are both given this pointer further down.
    if (!services_.filePanels)
        services_.filePanels = std::make_shared<JuceFilePanels>();
    PCM91ToolbarFileMenus::Actions fileActions;
    fileActions.importDump = [this] { importDump(); };
    fileActions.exportEffect = [this] { exportCurrentEffectAsSysEx(); };
    // The backup panel waits for the next turn: the menu has closed by then.
    fileActions.openBackup = [this] { runDocumentCommand(*CantorelCommand::plain(CantorelCommand::Kind::openPCMBackup)); };
    // documents_ does not exist yet. The closure reads it through `this` when the action is used,
    // so these actions must not run before the constructor has made the documents.
    fileActions.saveBackup = [this] { documents_->savePCMBackup(); };
    fileActions.snapshot = [this] { return sessionPresentation_->value.get(); };
    fileActions.nativePresets = [this] { return documents_->nativePresetMenuItems(); };
    topStrip_ = std::make_unique<TopStrip>(*state_, std::move(fileActions));
    addAndMakeVisible(*topStrip_);
    compactConnectionState_ = std::make_unique<PCM91CompactConnectionState>(services_.session, queue);
    topStrip_->placeConnectionState(*compactConnectionState_);
    if (services_.updateCheck) {
        // The badge is added hidden; place() decides how it stands in the strip, here and again on
        // each refresh.
        badge_ = std::make_unique<PCM91UpdateBadgeView>(services_.updateCheck);
        topStrip_->addChildComponent(*badge_);
        topStrip_->place(badge_.get());
    }
    // Held by the window and handed to each effect editor page, so the remembered values outlast a
    // change of section, which destroys the page.
    tempoMemory_ = std::make_shared<TempoPlainScalarMemory>();
    ContentViewDocuments::Hooks documentHooks;
    documentHooks.select = [this](AppSection section) { state_->select(section); };
    documentHooks.resetTempoMemory = [this] { resetTempoMemory(); };
    documentHooks.askToReplace = [this](const auto& file, auto replace) { askToReplace(file, std::move(replace)); };
    documentHooks.chooseDump = [this](PendingDumpImport pending) {
        presentSheet(std::make_unique<DumpImportSelectionSheet>(
            std::move(pending), [this](const PCMImportedDump& dump) { openImportedDump(dump); },
            [this] { closeSheetSoon(); }));
    };
    documentHooks.askToReload = [this](const std::string& informative, auto reload) {
        askToReload(informative, std::move(reload));
    };
    documentHooks.reveal = [](const std::filesystem::path& folder) -> std::optional<std::string> {
        // The hook answers with an error text, so success is the empty optional and a failure
        // carries the opener's own message.
        const auto result = DesktopOpener::revealInFolder(folder);
        return result.opened ? std::nullopt : std::make_optional(result.error);
    };
    documents_ = std::make_unique<ContentViewDocuments>(services_.session, queue, services_.filePanels,
                                                        std::move(documentHooks));
    ConnectionBar::Actions barActions;
    barActions.saveNative = [this] { documents_->saveNativePreset(); };
    barActions.showStore = [this] { state_->execute(CantorelCommand::plain(CantorelCommand::Kind::storeInRegister).value()); };
    barActions.saveBack = [this] { storeBackToOpenedRegister(); };
    barActions.presentSheet = [this](std::unique_ptr<juce::Component> sheet) { presentSheet(std::move(sheet)); };
    barActions.closeSheet = [this] { closeSheetSoon(); };
    connectionBar_ = std::make_unique<ConnectionBar>(services_.session, queue, std::move(barActions));
    connectionBar_->setComponentID("chrome.connection");
    addAndMakeVisible(*connectionBar_);
    coordinator_ = std::make_shared<PCM91StartupRoutingCoordinator>(queue);
    search_ = std::make_unique<PCM91StartupSearch>(
        queue, services_.session, [this](AppSection section) { state_->select(section); },
        PCM91StartupSearch::Options{services_.startupSearchInterval, services_.flavor == EditorFlavor::application});
    recovery_ = std::make_unique<PCMStateRecoveryAlert>(
        queue, services_.session,
        [this](const std::string& name, const std::filesystem::path& folder, auto done) {
            // `done` is passed on as it is, not moved, because it is still needed below if the
            // panel does not open.
            const bool shown = services_.filePanels->show(
                {true, "Save Edited Sound as Native Preset", folder / name, "*.pcm91native"}, done);
            // The recovery is owed an answer also when no panel came up; nullopt tells it that no
            // file was chosen.
            if (!shown)
                done(std::nullopt);
        });
    zoomCorner_ = std::make_unique<PCM91ZoomCornerControl>(services_.presentation);
    addAndMakeVisible(*zoomCorner_);
    if (services_.flavor == EditorFlavor::plugin) {
        PCM91PluginCommandStrip::Actions actions;
        actions.toggleHistory = [this] { toggleUndoHistory(); };
        // Unlike the toggle above, this one does nothing while a sheet is up, so it neither
        // replaces that sheet nor closes a history already shown.
        actions.showHistory = [this] {
            if (!isSheetShown())
                showUndoHistory();
        };
        // Called directly: the plug-in's menu is this window's own.
        actions.perform = [this](const CantorelCommand& command) { state_->execute(command); };
        actions.openGuide = services_.openGuide;
        pluginCommands_ = std::make_unique<PCM91PluginCommandStrip>(session, std::move(actions));
        addAndMakeVisible(*pluginCommands_);
    }
    if (router_) {
        hud_ = std::make_unique<PCM91SnapshotKeyEntryHUD>(*router_);
        addAndMakeVisible(*hud_);
    }
    // With `true` the view also hears the mouse events of its nested children. They cover most of
    // the window, so without this mouseEnter and mouseExit would miss the pointer over them.
    addMouseListener(this, true);

    // The fields are filled by position, so their order must match LibraryCommands::Services. The
    // state and this view go in as raw pointers; library_ is declared after state_ and is
    // therefore destroyed before it.
    LibraryCommands::Services libraryServices{services_.session, services_.presentation, services_.defaults,
                                              services_.mainQueue, services_.filePanels, state_.get(), this};
    libraryServices.closeSheetSoon = [this] { closeSheetSoon(); };
    libraryServices.resetTempoMemory = [this] { resetTempoMemory(); };
    libraryServices.libraryShown = [this] { return shownSection_ == AppSection::library; };
    library_ = std::make_unique<LibraryCommands>(std::move(libraryServices));
    // The library is asked first, and the documents see a command only when the library returns
    // false. A command that both could handle goes to the library alone.
    state_->viewCommands = [this](const CantorelCommand& command) {
        return library_->handle(command) || runDocumentCommand(command);
    };
    refresh_.observe(sessionPresentation_->objectWillChange());
    refresh_.observe(state_->objectWillChange());
    refresh_.observe(presentation.objectWillChange());
    // The search is observed besides the session because refreshes must also follow its own
    // questions and outcomes.
    refresh_.observe(search_->objectWillChange());
    // The title area shows the edited sound's name, which the window's snapshot does not hold.
    refresh_.observe(session.objectWillChange());
    if (services_.updateCheck)
        refresh_.observe(services_.updateCheck->objectWillChange());

    // The sidebar follows the tier and an applied frame once they have changed.
    std::weak_ptr<int> alive = lifetime_;
    // Wraps a handler so that it runs in a later turn of the queue. The queue can outlive this
    // view, so the closure carries a weak pointer to lifetime_. That member is declared last and
    // so destroyed first: once the view is going, the handler is skipped.
    const auto afterChange = [this, alive, &queue](std::function<void(ContentViewState&)> handler) {
        queue.async([this, alive, handler] {
            if (!alive.expired())
                handler(*state_);
        });
    };
    subscriptions_.push_back(presentation.zoomTier.sink(
        [afterChange](const CantorelZoomTier&) { afterChange([](auto& s) { s.zoomTierChanged(); }); }));
    subscriptions_.push_back(presentation.effectiveViewMode.sink(
        [afterChange](const CantorelViewMode&) { afterChange([](auto& s) { s.zoomTierChanged(); }); }));
    subscriptions_.push_back(presentation.frameApplicationRevision.sink(
        [afterChange](const uint64_t&) { afterChange([](auto& s) { s.frameApplied(); }); }));
    // The section the window shows is kept for the next start.
    subscriptions_.push_back(state_->selection.sink([defaults = services_.defaults](const auto& section) {
        defaults->set(sectionKey, sectionTitle(section.value_or(AppSection::edit)));
    }));

    // shownSection_ is still empty, so this first refresh differs from whatever section is visible
    // and builds the first page.
    refresh();
}

SessionCommandKey ContentView::keyAddressee() const
{
    return services_.session ? services_.session->commandKey() : SessionCommandKey{};
}

// The key monitor and the Esc hook are taken off while the members they use still exist, and the
// search is cancelled before its callbacks lose the state. The members then go in reverse order of
// declaration.
ContentView::~ContentView()
{
    stop();
    search_->cancel();
}

// May be called again while running: the guarded block is skipped then, but the tier update, the
// coordinator's attach and the search's run are repeated on each call.
void ContentView::start()
{
    state_->zoomTierChanged();
    if (!started_) {
        started_ = true;
        const bool application = services_.flavor == EditorFlavor::application;
        // Keys reach the router from anywhere in the window, also while the window itself holds
        // the focus.
        if (router_ && !monitor_) {
            // Made here and not in the constructor: before the view has a parent,
            // getTopLevelComponent would return the view itself. The monitor is kept over stop(),
            // so a restart uses the one bound to the first window.
            monitor_ = std::make_unique<CantorelKeyboardMonitor>(*router_, *getTopLevelComponent(),
                                                                 services_.editorMenus);
            monitor_->showsSheet = [this] { return !state_->acceptsCommands(); };
            monitor_->windowKeys = [this](const juce::KeyPress& key) { return handleWindowKey(key); };
        }
        if (monitor_)
            monitor_->start();
        if (router_) {
            std::weak_ptr<int> alive = lifetime_;
            // The hook lives in the router, so it checks that the view is still there before it
            // touches the state. stop() clears it.
            router_->keyHooks().contentEscape = [this, alive] {
                return !alive.expired() && state_->handleEscape();
            };
        }
        if (application)
            beginStartupLayout();
    }
    // The session reads once the route is proven; the search keeps the endpoint list fresh and
    // explains why the device was not read. The plug-in's search never asks whether to work
    // offline, but tells the same outcome.
    coordinator_->attach(services_.session, readPCMAutomaticallySetting(*services_.defaults));
    search_->run();
}

// Safe to repeat, since a view that is not started returns at once. The search goes on; it is
// cancelled in the destructor.
void ContentView::stop()
{
    if (!started_)
        return;
    started_ = false;
    if (monitor_)
        monitor_->stop();
    if (router_)
        router_->keyHooks().contentEscape = nullptr;
}

// Reads the current values afresh instead of being told what changed, so it can run for any
// observed change and more than once without harm. The page is settled before the layout at the
// end, which gives a new page its bounds.
void ContentView::refresh()
{
    const auto& snapshot = sessionPresentation_->value.get();
    if (snapshot.errorText) {
        // The newest text of the session, else the one the snapshot saw.
        const auto& current = services_.session->errorText();
        showErrorAlert(current ? *current : *snapshot.errorText);
    } else {
        hideAlert(alert_);
    }
    if (snapshot.startupDecision)
        showDecisionAlert(*snapshot.startupDecision);
    else
        hideAlert(decisionAlert_);

    refreshQuestions();

    const auto section = state_->visibleSection();
    // Building a page throws the old one away with whatever it holds, so an ordinary refresh must
    // leave the page alone while the section is the same.
    if (shownSection_ != section)
        showPage(section);
    // Set on each refresh and not only when the page is made, since the zoom tier can change while
    // the Device page stays.
    if (auto* device = deviceView())
        device->setShowsReadStatus(services_.presentation->zoomTier.get() != CantorelZoomTier::compact);
    sidebar_->setSelected(state_->selection.get());
    const auto& effect = services_.session->effect();
    const bool compact = services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
    topStrip_->update(compact, effect ? trimmedName(effect->name) : std::string());
    if (pluginCommands_)
        pluginCommands_->refresh();
    if (badge_) {
        // place() may show or hide the badge without changing the strip's size. JUCE calls a
        // component's resized only when its size changes, so the strip has to be laid out by hand
        // in that case.
        const bool wasVisible = badge_->isVisible();
        topStrip_->place(badge_.get());
        if (wasVisible != badge_->isVisible())
            topStrip_->resized();
    }
    // Called directly because the sidebar, the zoom tier and the content scale affect the layout
    // even when the window keeps its size.
    resized();
}

// Swaps the page for a new one. The old page leaves the child list first but is destroyed only by
// the assignment, after the new page has been constructed, so for a moment both exist.
void ContentView::showPage(AppSection section)
{
    if (page_)
        removeChildComponent(page_.get());
    if (section == AppSection::device)
        page_ = std::make_unique<DeviceView>(services_.session, services_.defaults, *services_.mainQueue,
                                             services_.flavor == EditorFlavor::application);
    else if (section == AppSection::edit)
        page_ = std::make_unique<EffectEditorView>(EffectEditorView::Services{
            services_.session, services_.presentation, services_.defaults, services_.mainQueue, state_.get(),
            tempoMemory_, this});
    else if (section == AppSection::patch)
        page_ = std::make_unique<PatchMatrixView>(*services_.session, *services_.defaults, *services_.mainQueue);
    else if (section == AppSection::controls)
        page_ = std::make_unique<ControlsView>(*services_.session, *services_.defaults, *services_.mainQueue);
    else if (section == AppSection::library && EditorSessionLibraryView::of(*services_.session))
        page_ = library_->makeLibraryView();
    else
        page_ = std::make_unique<juce::Component>(); // a stand-in session has no library to list
    addAndMakeVisible(*page_);
    // A newly added child lies on top of its siblings. Moved behind the zoom corner, the page also
    // stays under the snapshot display and an open sheet.
    page_->toBehind(zoomCorner_.get());
    // Must change together with page_: deviceView() relies on this value for its unchecked cast.
    shownSection_ = section;
    // A menu or the section menu that chose the page may still cover the top strip while the page
    // changes: the whole window paints again once it has gone, not only the new page.
    repaint();
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->async([this, alive] {
        if (!alive.expired())
            repaint();
    });
}

DeviceView* ContentView::deviceView()
{
    return shownSection_ == AppSection::device ? static_cast<DeviceView*>(page_.get()) : nullptr;
}

void ContentView::presentStoreSheet(const PCM91StoreRequest& request)
{
    library_->presentStoreSheet(request);
}

void ContentView::showQuickLibrary(std::function<void()> onLoaded, std::function<void(std::function<void()>)> closeThen)
{
    library_->showQuickLibrary(std::move(onLoaded), std::move(closeThen));
}

void ContentView::closeQuickLibrary()
{
    library_->closeQuickLibrary();
}

QuickLibraryPopover* ContentView::quickLibrary()
{
    return library_->quickLibrary();
}

bool ContentView::isQuickLibraryShown() const
{
    return library_->quickLibrary() != nullptr;
}

LibraryView* ContentView::libraryView()
{
    // A checked cast, since the section alone does not tell: a session without a library gets a
    // plain component as its library page. The result is null then, as on the other pages.
    return dynamic_cast<LibraryView*>(page_.get());
}

void ContentView::revealInFileManager(const std::filesystem::path& file)
{
    library_->revealInFileManager(file);
}

void ContentView::storeBackToOpenedRegister()
{
    library_->storeBackToOpenedRegister();
}

// Each part cuts its share off what is left, so the order is the layout. In a 1000 by 700 window
// with menu bar, sidebar and connection bar, the heights 24, 36, 40 and 1 put the page at x 128, y
// 101, with 872 by 599 left.
void ContentView::resized()
{
    auto area = getLocalBounds();
    if (menuBarComponent_)
        menuBarComponent_->setBounds(area.removeFromTop(menuBarHeight));
    bridge_->setBounds(0, 0, 0, 0);
    const auto visibility = state_->sidebar.get().visibility;
    const bool sidebarShown = visibility != PCM91SidebarVisibility::detailOnly;
    sidebar_->setVisible(sidebarShown);
    if (sidebarShown)
        sidebar_->setBounds(area.removeFromLeft(sidebarWidth));
    topStrip_->setBounds(area.removeFromTop(topStripHeight));
    if (pluginCommands_) {
        // Left of the strip's file menus, in room the strip keeps for them.
        topStrip_->reserveBesideFileMenus(pluginCommands_->preferredWidth());
        // The reserved area is in the strip's coordinates, but the commands are the strip's
        // sibling, so its position is added. The width has to be reserved before the area is read.
        pluginCommands_->setBounds(topStrip_->reservedArea() + topStrip_->getPosition());
    }
    // A compact window has only the navigation row above its page.
    const bool compact = services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
    connectionBar_->setVisible(!compact);
    if (!compact) {
        connectionBar_->setBounds(area.removeFromTop(connectionBarHeight));
        dividerRegion_.place(area.removeFromTop(1));
    } else {
        // An empty region leaves paint() no line to draw in a compact window.
        dividerRegion_.place({});
    }
    detailRegion_.place(area);
    if (page_) {
        // The page is laid out for the unscaled space and drawn at the window's content scale.
        const double scale = std::max(services_.presentation->contentScale.get(), 0.01);
        page_->setTransform({});
        page_->setBounds(area.getX(), area.getY(), std::max(1, int(area.getWidth() / scale)),
                         std::max(1, int(area.getHeight() / scale)));
        // The scaling is pivoted on the area's top left corner, so that corner stays where it is
        // and the page grows to the right and downwards.
        page_->setTransform(juce::AffineTransform::scale(float(scale), float(scale), float(area.getX()),
                                                         float(area.getY())));
    }
    zoomCorner_->setBounds(getWidth() - PCM91ZoomCornerControl::side - 8,
                           getHeight() - PCM91ZoomCornerControl::side - 8, PCM91ZoomCornerControl::side,
                           PCM91ZoomCornerControl::side);
    if (hud_)
        hud_->setBounds(getLocalBounds());
    if (auto* quickLibrary = library_->quickLibrary())
        quickLibrary->setBounds(getLocalBounds().withSizeKeepingCentre(QuickLibraryPopover::width,
                                                                        QuickLibraryPopover::height));
    if (sheet_)
        sheet_->setBounds(getLocalBounds());
    // The alert most recently important (the error) ends up in front.
    const auto up = alertsUp();
    // The list has the front alert first, so it is walked from the back: with an error and a
    // question up, the question is raised first and the error last, on top. `false` raises them
    // without taking the keyboard focus.
    for (auto alert = up.rbegin(); alert != up.rend(); ++alert) {
        (*alert)->setBounds(getLocalBounds());
        (*alert)->toFront(false);
    }
}

void ContentView::paint(juce::Graphics& g)
{
    g.fillAll(chrome::windowBackground);
    g.setColour(chrome::separatorBlue.withAlpha(0.45f));
    g.fillRect(dividerRegion_.getBounds());
}

// The tooltip window asks the X server where the pointer is several times a second; with the
// toolkit's version here such a query can leave events that arrived meanwhile (a close or move from
// the window manager, a raise from a later launch) unhandled while the window is idle. So the one
// tooltip window exists only while the pointer is over this window, where tooltips can show.
void ContentView::mouseEnter(const juce::MouseEvent&)
{
    // Passing between children brings further enter events; a tooltip window already made is kept.
    // It belongs to this view and shows a tip after 700 milliseconds.
    if (!tooltips_)
        tooltips_ = std::make_unique<juce::TooltipWindow>(this, 700);
}

void ContentView::mouseExit(const juce::MouseEvent& event)
{
    // Leaving one child for another is also an exit. The position is converted from the child's
    // coordinates to this view's, and the tooltip window goes only when the pointer is outside the
    // whole content.
    if (tooltips_ && !getLocalBounds().contains(event.getEventRelativeTo(this).getPosition()))
        tooltips_.reset();
}

bool ContentView::keyPressed(const juce::KeyPress& key)
{
    return handleWindowKey(key);
}

// Returns true when the key was used. It is reached from the key monitor and, when a key comes up
// through the focus chain, from keyPressed.
bool ContentView::handleWindowKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Quit ends the program wherever the focus is, also over a sheet or an alert.
    if (key == juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 0) && services_.quit) {
        services_.quit();
        return true;
    }
    // The window's other keys wait while a sheet or an alert is up, as its commands do.
    if (!state_->acceptsCommands())
        return false;
    // Stands before the menu bar check, so the undo history also opens in a window without a menu
    // bar.
    if (key == juce::KeyPress('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0)) {
        showUndoHistory();
        return true;
    }
    if (!menuBarComponent_ || !menuBarComponent_->isShowing())
        return false;
    const auto openMenu = [this](int index) {
        // A menu closed a moment ago may not have told the bar yet: the bar forgets it first.
        menuBarComponent_->showMenu(-1);
        menuBarComponent_->showMenu(index);
    };
    // F10 opens the first menu; Alt with a menu's underlined letter opens that menu.
    if (key.getKeyCode() == juce::KeyPress::F10Key && !mods.isAnyModifierKeyDown()) {
        openMenu(0);
        return true;
    }
    const int code = key.getKeyCode();
    // Plain Alt only, so Ctrl+Alt+Z above does not count as a menu letter. Codes of 128 and more
    // are dropped before the cast to char, which might not hold them.
    if (mods.isAltDown() && !mods.isCtrlDown() && !mods.isShiftDown() && code < 128 &&
        juce::CharacterFunctions::isLetter(juce::juce_wchar(code))) {
        std::vector<std::string> titles;
        for (const auto& title : menuBarComponent_->getModel()->getMenuBarNames())
            titles.push_back(title.toStdString());
        // The mnemonics are worked out from the titles of the moment, in the bar's order, so the
        // index found is the index to open. A letter without a menu falls through and the key
        // stays unused.
        if (const auto menu = CantorelMenuMnemonics(titles).menuFor(char(code))) {
            openMenu(int(*menu));
            return true;
        }
    }
    return false;
}

std::vector<std::string> ContentView::sidebarRows() const
{
    return sidebar_->titles();
}

juce::Button* ContentView::sidebarRow(AppSection section) const
{
    return sidebar_->row(section);
}

juce::PopupMenu ContentView::compactSectionMenu()
{
    return topStrip_->sectionMenu();
}

juce::PopupMenu ContentView::sidebarContextMenu(AppSection section) const
{
    return sidebar_->contextMenu(section);
}

bool ContentView::isSidebarShown() const
{
    // Reads the flag resized() last set, so a change in the state shows here only after the next
    // refresh.
    return sidebar_->isVisible();
}

bool ContentView::isCompactNavigationShown() const
{
    return services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
}

std::string ContentView::titleAreaText() const
{
    return topStrip_->title();
}

std::string ContentView::pageTitle() const
{
    return page_ && shownSection_ ? sectionTitle(*shownSection_) : std::string();
}

juce::Component* ContentView::topStrip()
{
    return topStrip_.get();
}

} // namespace ostrel
