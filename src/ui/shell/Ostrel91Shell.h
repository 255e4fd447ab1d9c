#pragma once

#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/shell/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/SerialQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class CantorelMenuBarModel;
class ContentView;
class EditorSession;
class FilePanels;
class HTTPSFetcher;
class MainWindow;
class MidiSystem;
class Ostrel91MenuBarModel;
class PCM91TransportProtocol;
class PCM91UpdateCheck;
class UserDefaults;

// The application without the toolkit's application object: it applies the start-up layout,
// creates the presentation model and the editing session, opens the one window with its menus
// at its remembered place, starts the update check, and writes what the next start restores when
// it ends. The application makes one; a window test may make one of its own. Main thread only.
class Ostrel91Shell {
public:
    struct Services {
        MainQueue* mainQueue = nullptr; // required
        AppPaths paths = AppPaths::fromEnvironment();
        std::shared_ptr<UserDefaults> defaults; // empty: the settings file under paths
        // The device's transport; empty: the system's MIDI through the ALSA sequencer.
        std::function<std::shared_ptr<PCM91TransportProtocol>()> makeTransport;
        // The system's MIDI under the program's own transport; empty: the ALSA sequencer.
        std::function<std::unique_ptr<MidiSystem>()> makeMidiSystem;
        std::function<std::unique_ptr<SerialQueue>(std::string label)> makeSerialQueue; // empty: a thread each
        std::shared_ptr<HTTPSFetcher> updateFetcher; // empty: libcurl
        std::map<std::string, std::string> developerEnvironment;
        std::string shortVersion = AppInfo::shortVersion;
        // The start-up search's round; a test may run it faster.
        Seconds startupSearchInterval = 0.5;
        std::shared_ptr<FilePanels> filePanels; // empty: the toolkit's
        // Where the application keeps the plug-in builds (each may hold PlugIns/VST3/…); empty: the
        // resource folder of the installed application.
        std::vector<std::filesystem::path> pluginBundleRoots;
        // What closing the window or Quit does; the application quits, which ends the shell.
        std::function<void()> quit;
        // Problems found before the shell existed, for the diagnostic log.
        std::vector<std::string> startupProblems;
    };

    explicit Ostrel91Shell(Services services);
    ~Ostrel91Shell();
    Ostrel91Shell(const Ostrel91Shell&) = delete;
    Ostrel91Shell& operator=(const Ostrel91Shell&) = delete;

    // A later launch asked for this copy: its window comes to the front.
    void comeForward();
    // What the next start restores: the window's frame and section, the last session.
    void saveState();

    MainWindow& window() { return *window_; }
    ContentView& content() { return *content_; }
    const std::shared_ptr<EditorSession>& session() const { return session_; }
    // The session as the window's views see it.
    const std::shared_ptr<EditorSessionViewAdapter>& sessionView() const { return sessionView_; }
    CantorelPresentationModel& presentation() { return *presentation_; }
    PCM91UpdateCheck& updateCheck() { return *updateCheck_; }
    UserDefaults& defaults() { return *defaults_; }

private:
    void placeWindow();
    void rememberFrame();
    void showAbout();

    Services services_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<CantorelPresentationModel> presentation_;
    std::shared_ptr<EditorSession> session_;
    std::shared_ptr<EditorSessionViewAdapter> sessionView_;
    std::shared_ptr<PCM91UpdateCheck> updateCheck_;
    juce::ApplicationCommandManager commandManager_;
    std::unique_ptr<CantorelMenuBarModel> editorMenus_;
    std::unique_ptr<Ostrel91MenuBarModel> menus_;
    std::unique_ptr<MainWindow> window_;
    ContentView* content_ = nullptr;
    Subscription settingsProblems_;
};

} // namespace ostrel
