#pragma once

#include "installer/engine/Component.h"
#include "installer/engine/InstallReport.h"
#include "installer/engine/OstrelInstaller.h"
#include "platform/AppPaths.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// The state of the installer window: which components go where, whether older copies go, and how
// far the install is. The choices are remembered in the installer's settings ("install-" and
// "folder-" followed by a component's raw value) at each install. Lives on the main thread; the
// install itself runs on the background queue and reports back through the main queue.
class InstallerModel final : public ObservableObject, public std::enable_shared_from_this<InstallerModel> {
public:
    struct Phase {
        enum class Kind { ready, installing, done, failed };
        Kind kind = Kind::ready;
        std::string text; // installing: the progress text; failed: the error's description
        InstallReport report;

        static Phase ready() { return {}; }
        static Phase installing(std::string text) { return {Kind::installing, std::move(text), {}}; }
        static Phase done(InstallReport report) { return {Kind::done, {}, std::move(report)}; }
        static Phase failed(std::string text) { return {Kind::failed, std::move(text), {}}; }

        friend bool operator==(const Phase&, const Phase&) = default;
    };

    // What the folder panel shows; the window runs it and answers with the chosen folder, or
    // none when the user cancels.
    struct FolderPanelRequest {
        std::string title;
        std::string message;
        std::string prompt;
        std::optional<std::filesystem::path> startFolder;
    };
    using FolderPanel =
        std::function<void(const FolderPanelRequest&, std::function<void(std::optional<std::filesystem::path>)>)>;

    static std::shared_ptr<InstallerModel> create(std::shared_ptr<const OstrelInstaller> installer,
                                                  std::shared_ptr<UserDefaults> defaults, MainQueue& mainQueue,
                                                  SerialQueue& background, FolderPanel folderPanel);

    // The model of the window for the user running the installer: the engine on the installer's
    // own payload, the user's folders from the environment, the installer's own settings.
    static std::shared_ptr<InstallerModel> createForCurrentUser(MainQueue& mainQueue, SerialQueue& background,
                                                                FolderPanel folderPanel);

    // The installer's own settings file, beside the application's.
    static std::filesystem::path defaultsFile(const AppPaths& paths);

    Published<std::set<Component>> selected{this};
    Published<std::map<Component, std::filesystem::path>> folders{this};
    Published<bool> removeOtherCopies{this, true};
    Published<Phase> phase{this};

    const OstrelInstaller& installer() const { return *installer_; }

    bool isInstalling() const { return phase->kind == Phase::Kind::installing; }
    std::filesystem::path folder(Component component) const;
    bool isStandardFolder(Component component) const;
    std::optional<std::string> installedVersion(Component component) const;
    // Older copies in the other standard folders, over the selected components (aax, app, vst3).
    std::vector<std::filesystem::path> olderCopies() const;
    // "Needs " + the selected bundles' size + ".".
    std::string neededSizeText() const;

    // The window's actions. A component this system cannot run is never selected.
    void setSelected(Component component, bool on);
    void useDefaultFolder(Component component);
    void chooseFolder(Component component);
    void install();

    // A byte count as a file size: decimal units, "Zero KB" for nothing.
    static std::string byteCountText(uint64_t bytes);

    InstallerModel(std::shared_ptr<const OstrelInstaller> installer, std::shared_ptr<UserDefaults> defaults,
                   MainQueue& mainQueue, SerialQueue& background, FolderPanel folderPanel);

private:
    std::shared_ptr<const OstrelInstaller> installer_;
    std::shared_ptr<UserDefaults> defaults_;
    MainQueue& mainQueue_;
    SerialQueue& background_;
    FolderPanel folderPanel_;
};

} // namespace ostrel
