#pragma once

#include "platform/AppPaths.h"

#include <filesystem>
#include <functional>

namespace ostrel {

// Whether the Ostrel 91 application runs for this user: it holds its single-instance lock for its
// whole life, so the plug-in asks the lock. The answer is a fresh look each time; the control
// hand-over polls it every half second. Tests hand in a function of their own.
using Ostrel91ApplicationPresence = std::function<bool()>;

Ostrel91ApplicationPresence ostrel91ApplicationLockPresence(std::filesystem::path lockFile);
Ostrel91ApplicationPresence ostrel91ApplicationLockPresence(const AppPaths& paths);

} // namespace ostrel
