#pragma once

#include "platform/AppPaths.h"

#include <filesystem>

namespace ostrel {

// The user's folders that an install uses besides the chosen destinations: the home folder (the
// standard folders of each component lie in it), where the application's launcher, desktop entry
// and document types go, and the application's single-instance lock.
struct InstallLocations {
    std::filesystem::path home;
    std::filesystem::path launcherFolder;     // ~/.local/bin
    std::filesystem::path applicationsFolder; // $XDG_DATA_HOME/applications
    std::filesystem::path mimeFolder;         // $XDG_DATA_HOME/mime, whose packages/ holds our types
    std::filesystem::path iconFolder;         // $XDG_DATA_HOME/icons/hicolor/scalable/apps
    std::filesystem::path applicationLock;

    static InstallLocations fromPaths(const AppPaths& paths);

    friend bool operator==(const InstallLocations&, const InstallLocations&) = default;
};

} // namespace ostrel
