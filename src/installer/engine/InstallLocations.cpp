/*
 * Joins fixed subfolders onto the home and data folders of the given AppPaths, while the lock path
 * comes from SingleInstanceLock::defaultPath instead of being spelled out here.
 */
#include "installer/engine/InstallLocations.h"

#include "platform/SingleInstanceLock.h"

namespace ostrel {

InstallLocations InstallLocations::fromPaths(const AppPaths& paths)
{
    return {
        .home = paths.home,
        .launcherFolder = paths.home / ".local/bin",
        .applicationsFolder = paths.dataHome / "applications",
        .mimeFolder = paths.dataHome / "mime",
        .iconFolder = paths.dataHome / "icons" / "hicolor" / "scalable" / "apps",
        .applicationLock = SingleInstanceLock::defaultPath(paths),
    };
}

} // namespace ostrel
