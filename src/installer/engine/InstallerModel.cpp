/*
 * Holds the choices behind the installer window and runs the install they describe. The
 * constructor fills the selected components and their folders from the stored defaults; setters
 * and the folder panel change them, and install() writes them back. The install runs on the
 * background queue with copies of the choices, and its progress and outcome return through the
 * main queue as new values of phase. Queued work and panel answers hold the model weakly, so it
 * may go away before they arrive.
 */
#include "installer/engine/InstallerModel.h"

#include "installer/engine/LocalInstallerSystem.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// These keys name entries in the user's stored defaults, so changing a prefix would lose the
// choices saved under the old one.
std::string installKey(Component component)
{
    return "install-" + std::string(rawValue(component));
}

std::string folderKey(Component component)
{
    return "folder-" + std::string(rawValue(component));
}

} // namespace

std::shared_ptr<InstallerModel> InstallerModel::create(std::shared_ptr<const OstrelInstaller> installer,
                                                       std::shared_ptr<UserDefaults> defaults, MainQueue& mainQueue,
                                                       SerialQueue& background, FolderPanel folderPanel)
{
    return std::make_shared<InstallerModel>(std::move(installer), std::move(defaults), mainQueue, background,
                                            std::move(folderPanel));
}

InstallerModel::InstallerModel(std::shared_ptr<const OstrelInstaller> installer, std::shared_ptr<UserDefaults> defaults,
                               MainQueue& mainQueue, SerialQueue& background, FolderPanel folderPanel)
    : installer_(std::move(installer)), defaults_(std::move(defaults)), mainQueue_(mainQueue), background_(background),
      folderPanel_(std::move(folderPanel))
{
    std::set<Component> chosen;
    std::map<Component, fs::path> chosenFolders;
    for (const auto component : allComponents) {
        // Only a stored "no" switches a row off; a missing or foreign value leaves it on.
        if (isAvailable(component) && defaults_->boolValue(installKey(component)) != std::optional<bool>(false))
            chosen.insert(component);
        // A stored folder is taken without checking that it exists; without one, the component's
        // default folder under the home folder is used.
        const auto stored = defaults_->stringValue(folderKey(component));
        chosenFolders[component] = stored ? fs::path(*stored) : defaultFolder(component, installer_->locations().home);
    }
    selected.set(std::move(chosen));
    folders.set(std::move(chosenFolders));
}

std::shared_ptr<InstallerModel> InstallerModel::createForCurrentUser(MainQueue& mainQueue, SerialQueue& background,
                                                                     FolderPanel folderPanel)
{
    const auto paths = AppPaths::fromEnvironment();
    const auto locations = InstallLocations::fromPaths(paths);
    // The lock path given to the system comes from the same locations as the installer's folders,
    // so both work from one set of paths.
    auto installer =
        std::make_shared<OstrelInstaller>(LocalInstallerSystem::installerPayloadFolder(), locations,
                                          std::make_shared<LocalInstallerSystem>(locations.applicationLock));
    return create(std::move(installer), std::make_shared<UserDefaults>(defaultsFile(paths)), mainQueue, background,
                  std::move(folderPanel));
}

fs::path InstallerModel::defaultsFile(const AppPaths& paths)
{
    return paths.configHome / "Ostrel 91 Installer" / "defaults.json";
}

fs::path InstallerModel::folder(Component component) const
{
    const auto found = folders->find(component);
    // The constructor enters a folder for every component, but folders can be set as a whole, so a
    // missing entry falls back to the default.
    return found != folders->end() ? found->second : defaultFolder(component, installer_->locations().home);
}

bool InstallerModel::isStandardFolder(Component component) const
{
    // The chosen folder and the candidates pass through the same standardised(), so two spellings
    // it brings to one form count as equal.
    const auto chosen = OstrelInstaller::standardised(folder(component));
    const auto candidates = candidateFolders(component, installer_->locations().home);
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const auto& candidate) { return OstrelInstaller::standardised(candidate) == chosen; });
}

std::optional<std::string> InstallerModel::installedVersion(Component component) const
{
    // Looks at the copy in the currently chosen folder, so the answer can change with the choice.
    return OstrelInstaller::installedVersion(folder(component) / bundleName(component));
}

std::vector<fs::path> InstallerModel::olderCopies() const
{
    std::vector<Component> components(selected->begin(), selected->end());
    // Sorted by raw value, so the order of the list does not depend on how the set orders the
    // enumerators.
    std::sort(components.begin(), components.end(), [](Component a, Component b) { return rawValue(a) < rawValue(b); });
    std::vector<fs::path> copies;
    for (const auto component : components) {
        auto found = installer_->olderCopies(component, folder(component));
        copies.insert(copies.end(), found.begin(), found.end());
    }
    return copies;
}

std::string InstallerModel::neededSizeText() const
{
    uint64_t total = 0;
    for (const auto component : *selected)
        total += installer_->payloadSize(component);
    return "Needs " + byteCountText(total) + ".";
}

std::string InstallerModel::byteCountText(uint64_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return fmt::format("{} bytes", bytes);
    // Rounded the way file sizes are usually shown: whole kilobytes, then one and two decimals,
    // moving to the next unit once the figure would round up to 1000.
    const double value = double(bytes);
    // The test uses the rounded figure, so "1000 KB" cannot appear: 999499 bytes give "999 KB",
    // while 999500 round to 1000 and become "1.0 MB".
    if (std::llround(value / 1e3) < 1000)
        return fmt::format("{} KB", std::llround(value / 1e3));
    // Compares tenths of a megabyte, the precision shown: 999950000 bytes round to 10000 tenths
    // and so become "1.00 GB". The next test does the same with hundredths of a gigabyte.
    if (std::round(value / 1e5) < 10000)
        return fmt::format("{:.1f} MB", value / 1e6);
    if (std::round(value / 1e7) < 100000)
        return fmt::format("{:.2f} GB", value / 1e9);
    return fmt::format("{:.2f} TB", value / 1e12);
}

void InstallerModel::setSelected(Component component, bool on)
{
    // Only switching on is refused; an unavailable component can still be switched off.
    if (on && !isAvailable(component))
        return;
    selected.modify([&](auto& set) {
        if (on)
            set.insert(component);
        else
            set.erase(component);
    });
}

// Changes the choice in memory; the stored folder stays as it was until the next install().
void InstallerModel::useDefaultFolder(Component component)
{
    folders.modify([&](auto& map) { map[component] = defaultFolder(component, installer_->locations().home); });
}

void InstallerModel::chooseFolder(Component component)
{
    if (!folderPanel_)
        return;
    FolderPanelRequest request{
        .title = fmt::format("Folder for {}", bundleName(component)),
        .message = std::string(folderHint(component)),
        .prompt = "Choose",
        .startFolder = std::nullopt,
    };
    std::error_code ec;
    // The overload with an error code does not throw on an unreadable path. A folder that does not
    // exist yet is left out, and the panel gets no start folder.
    if (const auto current = folder(component); fs::is_directory(current, ec))
        request.startFolder = current;
    // The answer may come after the model is gone, hence the weak pointer. No answer or an empty
    // path leaves the folder as it was.
    folderPanel_(request, [weak = weak_from_this(), component](std::optional<fs::path> chosen) {
        if (auto self = weak.lock(); self && chosen && !chosen->empty())
            self->folders.modify([&](auto& map) { map[component] = *chosen; });
    });
}

void InstallerModel::install()
{
    // Collected in the order of allComponents, so the order in which rows were switched on has no
    // effect on the install.
    std::vector<InstallTarget> targets;
    for (const auto component : allComponents)
        if (selected->contains(component))
            targets.push_back({component, folder(component)});
    if (targets.empty() || isInstalling())
        return;

    // Components that are switched off are stored too, which is what keeps their rows off next
    // time. Saving comes before the work, so the choices are remembered even when the install
    // fails.
    for (const auto component : allComponents) {
        defaults_->set(installKey(component), selected->contains(component));
        defaults_->set(folderKey(component), folder(component).string());
    }
    phase = Phase::installing("Starting…");

    // The main queue outlives the background queue, which finishes its work before it goes.
    auto* mainQueue = &mainQueue_;
    // The task owns its list of targets and shares the installer, and removeOtherCopies is read
    // now, so later changes in the window do not reach a running install.
    background_.async([weak = weak_from_this(), installer = installer_, targets = std::move(targets),
                       removeOtherCopies = removeOtherCopies.get(), mainQueue] {
        // Phases are posted to the main queue instead of being assigned here, because the model's
        // state belongs to that thread. If the model is gone by then, the update is dropped.
        const auto toMain = [weak, mainQueue](Phase next) {
            mainQueue->async([weak, next = std::move(next)] {
                if (auto self = weak.lock())
                    self->phase = next;
            });
        };
        // An exception must not leave the background task; its text becomes the failed phase,
        // which ends the install for the window.
        try {
            auto report = installer->install(targets, removeOtherCopies, true,
                                             [&](const std::string& text) { toMain(Phase::installing(text)); });
            toMain(Phase::done(std::move(report)));
        } catch (const std::exception& error) {
            toMain(Phase::failed(error.what()));
        }
    });
}

} // namespace ostrel
