/*
 * Gives access to one set of each kind, created at the first shared() call.
 */
#include "editor/presentation/LibraryCommandHooks.h"

namespace ostrel {

LibraryCommandHooks& LibraryCommandHooks::shared()
{
    static LibraryCommandHooks hooks;
    return hooks;
}

QuickLibraryCommandHooks& QuickLibraryCommandHooks::shared()
{
    static QuickLibraryCommandHooks hooks;
    return hooks;
}

} // namespace ostrel
