/*
 * Finds the VST3 bundle in the application's resource folders and installs it into the user's
 * plug-in folder. Audio Unit and AAX have texts for their rows but no bundle here, so they are
 * reported as unavailable. install() does its work before it returns and leaves the outcome in the
 * published status, whose wording also tells the view whether it failed.
 */
#include "ui/shell/PCM91PluginInstaller.h"

#include "installer/engine/Component.h"
#include "installer/engine/InstallLocations.h"
#include "installer/engine/LocalInstallerSystem.h"
#include "installer/engine/OstrelInstaller.h"
#include "platform/DesktopOpener.h"

#include <stdexcept>

namespace ostrel {

// The last format leaves the switch and is answered after it, so every path returns a value
// without a default case that would hide a newly added format from compiler warnings. hostsLine
// works the same way.
std::string displayName(PCM91PluginFormat format)
{
    switch (format) {
    case PCM91PluginFormat::audioUnit:
        return "Audio Unit (AUv2)";
    case PCM91PluginFormat::vst3:
        return "VST3";
    case PCM91PluginFormat::aax:
        break;
    }
    return "AAX Native";
}

std::string hostsLine(PCM91PluginFormat format)
{
    switch (format) {
    case PCM91PluginFormat::audioUnit:
        return "Logic Pro and other Audio Unit hosts";
    case PCM91PluginFormat::vst3:
        return "Cubase and other VST3 hosts";
    case PCM91PluginFormat::aax:
        break;
    }
    // The two escaped bytes are a middle dot in UTF-8, so the text must be decoded as UTF-8 for
    // display.
    return "Pro Tools \xc2\xb7 administrator password required";
}

std::string scopeLabel(PCM91PluginFormat format)
{
    return format == PCM91PluginFormat::aax ? "System" : "Current user";
}

PCM91PluginInstaller::PCM91PluginInstaller(std::vector<std::filesystem::path> roots, AppPaths paths)
    : roots_(std::move(roots)), paths_(std::move(paths))
{
}

// The first root that holds the bundle wins, so the order of the roots decides between several
// copies. The disk is asked on each call; nothing is cached.
std::optional<std::filesystem::path> PCM91PluginInstaller::embeddedBundle(PCM91PluginFormat format) const
{
    if (format != PCM91PluginFormat::vst3)
        return std::nullopt;
    for (const auto& root : roots_) {
        const auto bundle = root / "PlugIns" / "VST3" / std::string(bundleName(Component::vst3));
        // With the error code, exists does not throw: a root that cannot be read counts as one
        // without the bundle, and the search goes on.
        std::error_code error;
        if (std::filesystem::exists(bundle, error))
            return bundle;
    }
    return std::nullopt;
}

bool PCM91PluginInstaller::isAvailable(PCM91PluginFormat format) const
{
    return embeddedBundle(format).has_value();
}

bool PCM91PluginInstaller::isAnyAvailable() const
{
    for (const auto format : {PCM91PluginFormat::audioUnit, PCM91PluginFormat::vst3, PCM91PluginFormat::aax})
        if (isAvailable(format))
            return true;
    return false;
}

// The format makes no difference: the answer is the VST3 folder under the user's home.
std::filesystem::path PCM91PluginInstaller::destinationFolder(PCM91PluginFormat) const
{
    return defaultFolder(Component::vst3, paths_.home);
}

void PCM91PluginInstaller::install()
{
    if (!installVST3.get()) {
        status = "Select at least one plug-in format.";
        return;
    }
    // Set only once something is selected. Both branches below end at the line that clears it, and
    // the catch keeps a std::exception from skipping that line.
    isInstalling = true;
    const auto name = displayName(PCM91PluginFormat::vst3);
    std::string report;
    if (const auto bundle = embeddedBundle(PCM91PluginFormat::vst3)) {
        try {
            const auto locations = InstallLocations::fromPaths(paths_);
            // The installer is given the folder that holds the bundle, not the bundle itself.
            OstrelInstaller installer(bundle->parent_path(), locations,
                                      std::make_shared<LocalInstallerSystem>(locations.applicationLock));
            const auto folder = destinationFolder(PCM91PluginFormat::vst3);
            // An earlier copy goes to the Trash, where the user can still get it back.
            const auto destination = folder / std::string(bundleName(Component::vst3));
            std::error_code missing;
            // symlink_status looks at the link itself, so a symbolic link whose target is gone
            // also counts as an earlier copy.
            if (std::filesystem::exists(std::filesystem::symlink_status(destination, missing))) {
                const auto trashed = DesktopOpener::moveToTrash(destination);
                // Thrown so that it ends in the same catch as the installer's own errors; nothing
                // is installed after it.
                if (!trashed.opened)
                    throw std::runtime_error(trashed.error);
            }
            installer.install({{Component::vst3, folder}}, false, false, [](const std::string&) {});
            // Read back from the installed copy. With version 1.2 the report starts "Installed
            // VST3 1.2."; with none it starts "Installed VST3."
            const auto version = OstrelInstaller::installedVersion(folder / std::string(bundleName(Component::vst3)));
            report = "Installed " + name + (version ? " " + *version : std::string()) +
                     ". Restart or rescan your DAW.";
        } catch (const std::exception& error) {
            // The colon matters: statusIsFailure() searches the text for one. Keep it in failure
            // reports, and keep colons out of the success text.
            report = name + ": " + error.what();
        }
    } else {
        report = name + ": build is not embedded in this application";
    }
    isInstalling = false;
    status = report;
}

} // namespace ostrel
