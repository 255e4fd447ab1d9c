/*
 * Builds the running application in one constructor and takes it down in the matching order.
 * Settings come first, then the presentation model and session, the update check, the menus and
 * last the window, because each step is handed references or pointers to what earlier steps made.
 * Views and services see the session through one adapter, and the callbacks that log hold it
 * weakly. The window's callbacks feed its frame back into the settings, where placeWindow finds it
 * at the next start. saveState writes the frame and the last session, then flushes the settings.
 */
#include "ui/shell/Ostrel91Shell.h"
#include "toolkit/X11Events.h"

#include "editor/presentation/CantorelKeyCommands.h"
#include "editor/presentation/EditMenuCleanup.h"
#include "editor/presentation/PCM91StartupLayout.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSession.h"
#include "editor/session/core/SessionContext.h"
#include "editor/shell/CurlHTTPSFetcher.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "platform/UserDefaults.h"
#include "ui/commands/CantorelMenuBarModel.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/main/Ostrel91MenuBarModel.h"
#include "ui/preview/IRPreviewSharedPlayer.h"
#include "ui/shell/PCM91PluginInstaller.h"
#include "ui/shell/PCM91UpdateAlertPresenter.h"
#include "ui/shell/PluginInstallerView.h"

namespace ostrel {

namespace {

CantorelRect rectOf(juce::Rectangle<int> r)
{
    return {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
}

// Rounds to the nearest pixel instead of cutting off the fraction: 99.6 becomes 100, where a plain
// cast would give 99.
juce::Rectangle<int> rectOf(const CantorelRect& r)
{
    return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)), int(std::lround(r.height))};
}

// The usable area of the display that goes with a frame, or of the primary display when none is
// found. With no display at all the result is an empty rectangle, so callers that fit a window
// into it must test for that first.
juce::Rectangle<int> userAreaFor(juce::Rectangle<int> frame)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForRect(frame))
        return display->userArea;
    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;
    return {};
}

} // namespace

Ostrel91Shell::Ostrel91Shell(Services services) : services_(std::move(services))
{
    auto& queue = *services_.mainQueue;
    // A caller may hand in its own settings object; otherwise one is made on the settings file
    // under the given paths. Everything below shares this one object.
    defaults_ = services_.defaults ? services_.defaults
                                   : std::make_shared<UserDefaults>(services_.paths.defaultsFile());

    // Before any model or window exists: the start-up layout's defaults and remembered frame.
    const auto layout = PCM91StartupLayout::stored(*defaults_);
    PCM91StartupLayout::applyViewDefaults(layout, *defaults_);
    PCM91StartupLayout::rewriteStoredWindowFrames(layout, *defaults_);
    EditMenuCleanup::install(*defaults_);

    presentation_ = std::make_shared<CantorelPresentationModel>(*defaults_, queue);
    EditorSessionEnvironment environment;
    environment.mainQueue = &queue;
    environment.paths = services_.paths;
    environment.defaults = defaults_;
    environment.makeSystemTransport = services_.makeTransport;
    environment.makeMidiSystem = services_.makeMidiSystem;
    environment.makeSerialQueue = services_.makeSerialQueue;
    environment.developerEnvironment = services_.developerEnvironment;
    environment.shortVersion = services_.shortVersion;
    session_ = EditorSession::create(std::move(environment));
    sessionView_ = std::make_shared<EditorSessionViewAdapter>(session_);
    // Given to the preview player and the update check. The weak pointer keeps them from extending
    // the adapter's life; a line that arrives after it is gone is dropped.
    const auto logToSession = [weak = std::weak_ptr<EditorSessionViewAdapter>(sessionView_)](const std::string& line) {
        if (auto view = weak.lock())
            view->log(line);
    };
    // Problems with the files the user keeps go to the diagnostic log, and once to the window:
    // started without the settings, or changes that are not being saved.
    for (const auto& problem : services_.startupProblems)
        sessionView_->log(problem);
    // Logs a problem and also puts it into the window's error text. The text already showing is
    // passed to withFurtherError with the new problem, so the second message is not simply written
    // over the first.
    const auto tell = [weakView = std::weak_ptr<EditorSessionViewAdapter>(sessionView_)](const std::string& problem) {
        const auto view = weakView.lock();
        if (!view)
            return;
        view->log(problem);
        view->setErrorText(withFurtherError(view->errorText(), problem));
    };
    // The settings were opened before there was a session to report to, so a read problem is
    // picked up here, while later write problems come through the subscription below.
    if (const auto problem = defaults_->readProblem())
        tell(*problem);
    // The report is queued instead of made inside the settings' own callback, so the session is
    // changed from the main queue. A task that runs after the adapter is gone does nothing, since
    // tell looks it up weakly.
    settingsProblems_ = defaults_->onWriteProblem([&queue, tell](const std::string& problem) {
        queue.async([tell, problem] { tell(problem); });
    });
    installSharedIRPreviewPlayer(queue, defaults_);
    if (auto player = IRPreviewPlayer::shared())
        player->setLog(logToSession);

    PCM91UpdateCheck::Services update;
    update.mainQueue = &queue;
    update.defaults = defaults_;
    update.fetcher = services_.updateFetcher ? services_.updateFetcher : std::make_shared<CurlHTTPSFetcher>();
    update.currentVersion = [version = services_.shortVersion] { return version; };
    update.feedURL = PCM91UpdateCheck::feedURL(services_.developerEnvironment,
                                               PCM91UpdateCheck::builtInDownloadSiteName());
    // The answer is the window's own alert, over the dimmed window like the others.
    update.presentAlert = [this](const PCM91UpdateAlert& alert, std::function<void(bool download)> choose) {
        // The update check is made before the content view, so content_ is still null for a while.
        // An alert in that time is dropped and choose is not called.
        if (content_)
            content_->showUpdateAlert(alert, std::move(choose));
    };
    update.openURL = &PCM91UpdateAlertPresenter::openInBrowser;
    updateCheck_ = PCM91UpdateCheck::create(std::move(update));

    editorMenus_ = std::make_unique<CantorelMenuBarModel>(CantorelKeyCommands(sessionView_, *presentation_, *defaults_),
                                                          commandManager_, *session_, *presentation_);
    Ostrel91MenuBarModel::Actions menuActions;
    menuActions.quit = services_.quit;
    menuActions.about = [this] { showAbout(); };
    // These actions read content_ when the menu item is chosen, not here, where it is still null.
    menuActions.undoHistory = [this] { content_->showUndoHistory(); };
    menuActions.installPlugin = [this] { content_->showPluginInstaller(); };
    menus_ = std::make_unique<Ostrel91MenuBarModel>(*editorMenus_, sessionView_, updateCheck_, std::move(menuActions));

    ContentView::Services content;
    content.session = sessionView_;
    content.presentation = presentation_;
    content.defaults = defaults_;
    content.mainQueue = &queue;
    // The view gets plain pointers to both menu models, so they must outlive the window. The
    // destructor keeps that order.
    content.menuBar = menus_.get();
    content.editorMenus = editorMenus_.get();
    content.updateCheck = updateCheck_;
    content.quit = services_.quit;
    content.startupSearchInterval = services_.startupSearchInterval;
    content.filePanels = services_.filePanels;
    // Runs anew for each installer that is opened, so every sheet has its own model with fresh
    // choices. It works on a copy of the roots, and the fallback below is therefore not stored in
    // services_.
    content.makePluginInstaller = [this](std::function<void()> dismiss) -> std::unique_ptr<juce::Component> {
        auto roots = services_.pluginBundleRoots;
        if (roots.empty()) {
            // The installed application: Contents/Linux/Ostrel 91 beside Contents/Resources.
            const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
            // Two steps up from the program file: from Contents/Linux/Ostrel 91 to Contents/Linux,
            // then to Contents, to which Resources is added.
            roots.push_back(std::filesystem::path(program.getParentDirectory().getParentDirectory().getFullPathName().toStdString()) /
                            "Resources");
        }
        return std::make_unique<PluginInstallerView>(
            std::make_unique<PCM91PluginInstaller>(std::move(roots), services_.paths), *services_.mainQueue,
            std::move(dismiss));
    };
    auto view = std::make_unique<ContentView>(std::move(content));
    // The window takes ownership on the next line; content_ only points into it and is valid no
    // longer than window_ is.
    content_ = view.get();
    window_ = std::make_unique<MainWindow>(std::move(view), services_.quit);
    x11::dispatchEventsReadDuringCalls();

    // Placed before onFrameChanged is set, so a frame change reported during placement finds no
    // handler and is not written back to the settings.
    placeWindow();
    window_->onFrameChanged = [this] { rememberFrame(); };
    // Native Presets that arrived while another program was in front are listed again.
    window_->onBecameActive = [this] { sessionView_->scanNativePresetFolder(); };
    x11::drawFirstFrameOnceShown(*window_);
    window_->setVisible(true);
    window_->toFront(true);
    content_->start();
    content_->grabKeyboardFocus();

    // Update checks report to the session's log while it exists.
    updateCheck_->start(logToSession);
}

Ostrel91Shell::~Ostrel91Shell()
{
    // The window and its views go before the models they observe.
    if (window_) {
        // Both callbacks capture this shell. Clearing them first keeps a frame or activation
        // change during the teardown from calling back into it.
        window_->onFrameChanged = nullptr;
        window_->onBecameActive = nullptr;
    }
    window_.reset();
    // menus_ was built on a reference to *editorMenus_, so it goes first.
    menus_.reset();
    editorMenus_.reset();
    // The preview player goes before the queue it plays on.
    IRPreviewPlayer::installShared({});
}

void Ostrel91Shell::placeWindow()
{
    // The layout's size at the remembered top-left corner, held inside the usable area of the
    // screen; without a remembered frame, centred on the main screen.
    const auto layout = PCM91StartupLayout::stored(*defaults_);
    // This size matters only when no frame is remembered. Every layout other than goExpert opens
    // compact.
    const auto size = layout.value() == PCM91StartupLayout::Case::goExpert ? CantorelPresentationModel::fullSize
                                                                          : CantorelPresentationModel::compactSize;
    CantorelRect current;
    if (const auto saved = PCM91StartupLayout::storedWindowFrame(*defaults_)) {
        current = saved->window;
    } else {
        const auto area = userAreaFor({});
        // The window shares its centre with the area: 1000 by 600 in an area of 1920 by 1040 at
        // the origin lands at 460, 220.
        current = rectOf(area.withSizeKeepingCentre(int(size.width), int(size.height)));
    }
    const auto screen = userAreaFor(rectOf(current));
    // Without a known screen there is nothing to hold the window inside, so the frame is used as
    // it is.
    const auto frame = screen.isEmpty() ? current : PCM91StartupLayout::frame(layout, current, rectOf(screen));
    window_->setBounds(rectOf(frame));
}

// Called on each frame change and once more from saveState. A minimised or full-screen window is
// skipped, which leaves the last ordinary frame in the settings for the next start.
void Ostrel91Shell::rememberFrame()
{
    if (!window_ || !window_->isOnDesktop() || window_->isMinimised() || window_->isFullScreen())
        return;
    const auto bounds = window_->getBounds();
    // The usable area of the window's screen is stored with the frame, in one text.
    defaults_->set(PCM91StartupLayout::windowFrameKeys[0],
                   PCM91StartupLayout::frameText(rectOf(bounds), rectOf(userAreaFor(bounds))));
}

void Ostrel91Shell::comeForward()
{
    sessionView_->log("Another launch of Ostrel 91 asked this copy to come forward");
    if (!window_)
        return;
    // Restored first, so that there is a visible window to raise and give the keyboard focus to.
    if (window_->isMinimised())
        window_->setMinimised(false);
    window_->toFront(true);
}

// The flush comes last, so that the frame just set goes out with it.
void Ostrel91Shell::saveState()
{
    rememberFrame();
    sessionView_->writeLastSessionNow();
    defaults_->flush();
}

void Ostrel91Shell::showAbout()
{
    content_->showAboutAlert(services_.shortVersion);
}

} // namespace ostrel
