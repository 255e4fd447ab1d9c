#pragma once

#include "installer/engine/Component.h"
#include "installer/engine/InstallLocations.h"
#include "installer/engine/InstallReport.h"
#include "installer/engine/InstallerSystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One component and the folder it goes into.
struct InstallTarget {
    Component component = Component::app;
    std::filesystem::path folder;

    friend bool operator==(const InstallTarget&, const InstallTarget&) = default;
};

// The install engine. It knows the payload folder, answers the window's questions before an
// install, and installs: each chosen bundle is copied whole into its folder and then takes the
// place of the old copy in one rename, so a failure leaves the old copy as it was. For the
// application it also puts the launcher, the desktop entry and the document types into the
// user's folders. Everything is checked before anything on disk changes; what this user may not
// change is refused up front, since nothing here asks for administrator rights.
//
// Synchronous: install() blocks until the work is done. Nothing changes after construction, so
// the questions may be asked on one thread while an install runs on another.
//
// The payload folder holds each bundle under its bundle name:
//   ostrel91/                    the application
//     Contents/Info.json         {"version": "…"}: the version the installer shows
//     Contents/Linux/Ostrel 91   the program
//     Contents/Resources/ostrel91.desktop, ostrel91.xml: its desktop entry and document types
//     Contents/Resources/ostrel91.svg: its icon (optional)
//   Ostrel 91.vst3/              the VST3 plug-in bundle as built, with Contents/Info.json
class OstrelInstaller {
public:
    static constexpr std::string_view bundleInfoFile = "Contents/Info.json";
    static constexpr std::string_view applicationProgram = "Contents/Linux/Ostrel 91";
    static constexpr std::string_view applicationDesktopEntry = "Contents/Resources/ostrel91.desktop";
    static constexpr std::string_view applicationDocumentTypes = "Contents/Resources/ostrel91.xml";
    static constexpr std::string_view applicationIcon = "Contents/Resources/ostrel91.svg";
    // What the application install puts into the user's folders.
    static constexpr std::string_view launcherName = "ostrel91";
    static constexpr std::string_view desktopEntryName = "ostrel91.desktop";
    static constexpr std::string_view documentTypesName = "ostrel91.xml";
    // The desktop entry's Icon=ostrel91, in the hicolor theme of the user's data folder.
    static constexpr std::string_view iconName = "ostrel91.svg";

    OstrelInstaller(std::filesystem::path payload, InstallLocations locations,
                    std::shared_ptr<const InstallerSystem> system);

    const std::filesystem::path& payload() const { return payload_; }
    const InstallLocations& locations() const { return locations_; }

    // The programs that count as audio workstations, in this order.
    static const std::vector<std::string>& dawNames();

    std::filesystem::path payloadPath(Component component) const;
    // The application's version in the payload; "?" when it has none.
    std::string payloadVersion() const;
    // The bytes of every file inside the payload bundle; 0 when it cannot be read.
    uint64_t payloadSize(Component component) const;
    // The "version" of the bundle's Contents/Info.json; none when there is no such text.
    static std::optional<std::string> installedVersion(const std::filesystem::path& bundle);
    // Copies of the component's bundle in its other standard folders.
    std::vector<std::filesystem::path> olderCopies(Component component,
                                                   const std::filesystem::path& chosenFolder) const;
    // Whether the user can create the bundle there (a folder yet to be made counts when its
    // nearest existing parent is writable).
    bool canWrite(const std::filesystem::path& folder) const;
    // Whether the user can remove the item and put another in its place.
    bool canReplace(const std::filesystem::path& item) const;

    std::vector<std::string> runningDAWNames() const;
    // The workstations among these program names: a name matches a workstation's name exactly,
    // or begins with it and a blank (Cubase 13), letter case and - or _ for a blank aside, so
    // that the programs "reaper" and "bitwig-studio" read as REAPER and Bitwig Studio.
    static std::vector<std::string> dawNamesAmong(const std::vector<std::string>& programNames);
    bool isApplicationRunning() const;

    // Starts the installed application; false when it could not be started.
    bool openApplication(const std::filesystem::path& installedApplication) const;

    using Progress = std::function<void(const std::string&)>;
    // Throws InstallError. `interactive`: the install of the window, which refuses while the
    // application runs.
    InstallReport install(const std::vector<InstallTarget>& targets, bool removeOtherCopies, bool interactive,
                          const Progress& progress) const;

    // A folder's path with "." and ".." resolved and no trailing separator.
    static std::filesystem::path standardised(const std::filesystem::path& folder);

private:
    std::filesystem::path payload_;
    InstallLocations locations_;
    std::shared_ptr<const InstallerSystem> system_;
};

} // namespace ostrel
