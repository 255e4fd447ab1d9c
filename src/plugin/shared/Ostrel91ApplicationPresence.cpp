/*
 * Builds presence checks as closures that own their lock file's path, so the AppPaths passed in
 * need not outlive the check.
 */
#include "plugin/shared/Ostrel91ApplicationPresence.h"

#include "platform/SingleInstanceLock.h"

namespace ostrel {

Ostrel91ApplicationPresence ostrel91ApplicationLockPresence(std::filesystem::path lockFile)
{
    return [file = std::move(lockFile)] { return SingleInstanceLock::isHeld(file); };
}

Ostrel91ApplicationPresence ostrel91ApplicationLockPresence(const AppPaths& paths)
{
    return ostrel91ApplicationLockPresence(SingleInstanceLock::defaultPath(paths));
}

} // namespace ostrel
