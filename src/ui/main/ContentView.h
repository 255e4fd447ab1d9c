#pragma once

#include "editor/presentation/CantorelCommandReceiver.h"
#include "editor/presentation/CantorelKeyboardRouter.h"
#include "editor/presentation/ContentViewSessionPresentation.h"
#include "editor/presentation/ContentViewState.h"
#include "editor/presentation/EditorFlavor.h"
#include "editor/presentation/PCM91StartupLayout.h"
#include "ui/CoalescedRefresh.h"
#include "ui/commands/CantorelWindowAddressee.h"
#include "ui/controls/LayoutRegion.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/window/ContentHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class AlertOverlay;
class CantorelKeyboardMonitor;
class ConnectionBar;
class ContentViewDocuments;
class TempoPlainScalarMemory;
class DeviceView;
class FilePanels;
class LibraryCommands;
class LibraryView;
class QuickLibraryPopover;
class SheetHost;
class Sidebar;
class TopStrip;
struct PCM91StoreRequest;
struct PCM91UpdateAlert;
class PCM91StartupRoutingCoordinator;
class PCM91StartupSearch;
class PCMStateRecoveryAlert;
class PCM91CompactConnectionState;
class PCM91PluginCommandStrip;
class PCM91SnapshotKeyEntryHUD;
class PCM91UpdateBadgeView;
class PCM91UpdateCheck;
class PCM91WindowPresentationBridge;
class PCM91ZoomCornerControl;
class UserDefaults;

// The content of the editor's main window: the in-window menu bar, the sidebar of sections beside
// the detail column (its top strip with the title area and the update badge, then the page of the
// chosen section), and over it the zoom corner, the snapshot number display and the sheets. Its
// components live as long as the window and refresh from the published state once per turn of
// the main queue. Main thread only.
class ContentView final : public juce::Component, public CantorelWindowAddressee, public ContentHost {
public:
    // The user-defaults key of the section the window showed last.
    static constexpr const char* sectionKey = "cantorelMainWindowSection";

    struct Services {
        std::shared_ptr<EditorSessionView> session;
        std::shared_ptr<CantorelPresentationModel> presentation;
        std::shared_ptr<UserDefaults> defaults;
        MainQueue* mainQueue = nullptr;
        // The menus shown in the window's menu bar; none shows no menu bar.
        juce::MenuBarModel* menuBar = nullptr;
        // The editor's own menus, consulted by the keyboard router for keys of disabled items.
        juce::MenuBarModel* editorMenus = nullptr;
        std::shared_ptr<PCM91UpdateCheck> updateCheck; // none: no badge
        std::function<void()> quit;                     // Ctrl+Q
        // The start-up search's round; a test may run it faster.
        Seconds startupSearchInterval = 0.5;
        std::shared_ptr<FilePanels> filePanels; // empty: the toolkit's
        // Install Plug-in…: the application shows its installer in the window.
        std::function<std::unique_ptr<juce::Component>(std::function<void()> dismiss)> makePluginInstaller;
        // A plug-in's editor has no menu bar: its own history buttons and command menu stand in
        // the top strip, and the instance, not the window, finds and reads the device.
        EditorFlavor flavor = EditorFlavor::application;
        std::function<void(const std::string&)> openGuide; // the plug-in's guides
    };

    explicit ContentView(Services services);
    ~ContentView() override;

    // The session this window's keys and commands address: its views find their window's sets by it.
    SessionCommandKey keyAddressee() const override;

    // The window shows the content: keys, the Esc handler, the start-up layout (once per process)
    // and the search for the device start. `stop` undoes the first two.
    void start();
    void stop();

    ContentViewState& state() { return *state_; }
    const ContentViewSessionPresentation& sessionPresentation() const { return *sessionPresentation_; }
    CantorelKeyboardRouter* keyboardRouter() { return router_.get(); }

    // What a test or the accessibility layer reads of it.
    std::vector<std::string> sidebarRows() const;
    juce::Button* sidebarRow(AppSection section) const;
    // The symbol that stands before a section's title.
    static PCM91Theme::LeadingSymbol sectionSymbol(AppSection section);
    // A sidebar row's context menu; empty for the rows without one.
    juce::PopupMenu sidebarContextMenu(AppSection section) const;
    // The compact section control's menu as it opens now.
    juce::PopupMenu compactSectionMenu();
    bool isSidebarShown() const;
    bool isCompactNavigationShown() const;
    // The start-up layout, which sets the window's size, is yet to come in this window.
    bool isStartupLayoutPending() const { return startupLayoutPending_; }
    std::string titleAreaText() const;
    std::string pageTitle() const;
    // The page of the section shown.
    juce::Component* page() { return page_.get(); }
    bool isErrorAlertShown() const;
    std::string errorAlertMessage() const;
    juce::Button* errorAlertOKButton();
    // The question of a Creative action that waited for the interrupted start-up read.
    std::optional<std::string> decisionAlertTitle() const;
    juce::Button* decisionAlertButton(const std::string& title);
    PCM91UpdateBadgeView* updateBadge() { return badge_.get(); }
    juce::Component* topStrip();
    // The compact window's dot and Online/Offline word in its title row.
    PCM91CompactConnectionState& compactConnectionState() { return *compactConnectionState_; }
    PCM91ZoomCornerControl& zoomCorner() { return *zoomCorner_; }
    // The plug-in's history buttons and command menu; none in the application.
    PCM91PluginCommandStrip* pluginCommands() { return pluginCommands_.get(); }
    // Undo History in the plug-in's row: shows the undo history, or closes it when shown.
    void toggleUndoHistory();
    juce::MenuBarComponent* menuBarComponent() { return menuBarComponent_.get(); }
    ConnectionBar& connectionBar() { return *connectionBar_; }
    // The Device page while it is shown.
    DeviceView* deviceView();
    PCM91StartupSearch& startupSearch() { return *search_; }
    // The alert that is up (the error, a question of the session or of the start-up search).
    std::optional<std::string> alertTitle() const;
    std::string alertMessage() const;
    juce::Button* alertButton(const std::string& title);
    // About: the application's name, version and credits under its icon, over the window.
    void showAboutAlert(const std::string& version);
    // The answer of Check for Updates…; `choose` learns whether the first button (Download) was
    // clicked. A second answer replaces one still up.
    void showUpdateAlert(const PCM91UpdateAlert& alert, std::function<void(bool download)> choose);
    // Where the alert that is up draws its icon, in this view's coordinates; empty without one.
    juce::Rectangle<int> alertIconBounds() const;

    // A sheet over the content: while one is up the window takes no editor command. `close`
    // ends it; the returned component is shown centred until then.
    void presentSheet(std::unique_ptr<juce::Component> sheet) override;
    void closeSheet() override;
    bool isSheetShown() const { return sheet_ != nullptr; }
    juce::Component* sheet();

    // Dumps: import a .syx or .mid file and choose among its dumps; export the edited sound.
    void importDump();
    void exportCurrentEffectAsSysEx();
    void openImportedDump(const PCMImportedDump& dump);
    void showUndoHistory();
    void showDeviceMapInfo();
    void showPluginInstaller();
    // The editor's own documents: panels, Show Folder, Reload from PCM.
    ContentViewDocuments& documents() override { return *documents_; }
    // The plain values the tempo switches return to start again from the sound now edited.
    void resetTempoMemory();
    const TempoPlainScalarMemory& tempoMemory() const { return *tempoMemory_; }

    // The library's sheets and the Quick Library. The store sheet stores the edited sound or copies
    // a library preset into R0/R1; the Quick Library opens over the page, inside the window, and
    // `onLoaded` runs after each load it starts. Its store and copy requests go through
    // `closeThen`, which closes it and opens the sheet once it has gone; without one the sheet
    // opens at once.
    void presentStoreSheet(const PCM91StoreRequest& request);
    void showQuickLibrary(std::function<void()> onLoaded = {},
                          std::function<void(std::function<void()>)> closeThen = {}) override;
    void closeQuickLibrary() override;
    QuickLibraryPopover* quickLibrary();
    bool isQuickLibraryShown() const override;
    juce::Component& overlayParent() override { return *this; }
    LibraryView* libraryView();
    // Show in File Manager of the library's files: the file selected, or the error line says why not.
    void revealInFileManager(const std::filesystem::path& file);
    // Overwrite Current R0/R1 Register: asks first unless the user said not to.
    void storeBackToOpenedRegister();

    void resized() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    static constexpr int menuBarHeight = 24;
    static constexpr int topStripHeight = 36;
    static constexpr int connectionBarHeight = 40;
    static constexpr int sidebarWidth = 128;

private:
    void refresh();
    void showPage(AppSection section);
    void showErrorAlert(const std::string& message);
    void showDecisionAlert(const StartupCreativeRandomDecision& decision);
    void refreshQuestions();
    void askToReplace(const std::filesystem::path& file, std::function<void()> replace);
    void askToReload(const std::string& informative, std::function<void()> reload);
    bool runDocumentCommand(const CantorelCommand& command);
    void closeSheetSoon();
    void showNoPCMPrompt();
    void showRecoveryAlert(const PCMStateRecovery& recovery);
    void showAlert(AlertOverlay& alert);
    void hideAlert(std::unique_ptr<AlertOverlay>& alert);
    void takeFocusBack();
    void focusSheet();
    // The window's own keys (Quit, Undo History, the menus), wherever the focus is.
    bool handleWindowKey(const juce::KeyPress& key);
    // The alerts that are up, the one in front first.
    std::vector<AlertOverlay*> alertsUp() const;
    void beginStartupLayout();
    void applyStartupLayout(PCM91StartupLayout layout);
    void logStartupLayout(PCM91StartupLayout layout, const std::string& phase);
    void requestSize(CantorelSize size);

    Services services_;
    // The section's page and the line under the connection strip, for layout measurements.
    LayoutRegion detailRegion_{"detail.root"};
    LayoutRegion dividerRegion_{"chrome.divider"};
    std::unique_ptr<ContentViewState> state_;
    std::unique_ptr<ContentViewSessionPresentation> sessionPresentation_;
    std::unique_ptr<CantorelKeyboardRouter> router_;
    std::unique_ptr<CantorelCommandReceiver> receiver_;
    std::unique_ptr<CantorelKeyboardMonitor> monitor_;

    std::unique_ptr<juce::MenuBarComponent> menuBarComponent_;
    std::unique_ptr<PCM91WindowPresentationBridge> bridge_;
    std::unique_ptr<Sidebar> sidebar_;
    std::unique_ptr<PCM91CompactConnectionState> compactConnectionState_; // placed in the top strip
    std::unique_ptr<TopStrip> topStrip_;
    std::unique_ptr<PCM91UpdateBadgeView> badge_;
    std::unique_ptr<juce::Component> page_;
    std::unique_ptr<ConnectionBar> connectionBar_;
    std::shared_ptr<PCM91StartupRoutingCoordinator> coordinator_;
    std::unique_ptr<PCM91StartupSearch> search_;
    std::unique_ptr<PCMStateRecoveryAlert> recovery_;
    std::unique_ptr<PCM91ZoomCornerControl> zoomCorner_;
    std::unique_ptr<PCM91PluginCommandStrip> pluginCommands_;
    std::unique_ptr<PCM91SnapshotKeyEntryHUD> hud_;
    std::unique_ptr<AlertOverlay> alert_;
    std::unique_ptr<AlertOverlay> decisionAlert_;
    std::unique_ptr<AlertOverlay> noPCMAlert_;
    std::unique_ptr<AlertOverlay> recoveryAlert_;
    std::unique_ptr<AlertOverlay> replaceAlert_;
    std::unique_ptr<AlertOverlay> reloadAlert_;
    std::unique_ptr<AlertOverlay> aboutAlert_;
    std::unique_ptr<AlertOverlay> updateAlert_;
    std::unique_ptr<ContentViewDocuments> documents_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    std::optional<UUID> recoveryID_;
    std::optional<UUID> decisionID_;
    std::unique_ptr<SheetHost> sheet_;
    std::unique_ptr<LibraryCommands> library_; // holds the Quick Library
    std::unique_ptr<juce::TooltipWindow> tooltips_;

    bool started_ = false;
    bool startupLayoutPending_ = false;
    std::optional<AppSection> shownSection_;
    CoalescedRefresh refresh_;
    std::vector<Subscription> subscriptions_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
