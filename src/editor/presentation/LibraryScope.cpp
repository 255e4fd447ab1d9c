/*
 * Converts a library scope to and from its stored text, steps through the scopes and matches them
 * against bank numbers.
 */
#include "editor/presentation/LibraryScope.h"

namespace ostrel {

LibraryScope libraryScope(std::string_view raw)
{
    for (const auto scope : allLibraryScopes)
        if (raw == rawValue(scope))
            return scope;
    return LibraryScope::all;
}

const char* rawValue(LibraryScope scope)
{
    switch (scope) {
    case LibraryScope::all: return "All";
    case LibraryScope::factory: return "Factory";
    case LibraryScope::r0: return "R0";
    case LibraryScope::r1: return "R1";
    case LibraryScope::favorites: return "Favorites";
    }
    return "All";
}

LibraryScope nextLibraryScope(LibraryScope scope)
{
    const auto index = static_cast<size_t>(scope);
    // The cast works because the array lists the scopes in enum order. Favorites has index 4, and
    // (4 + 1) % 5 leads back to All.
    return allLibraryScopes[(index + 1) % allLibraryScopes.size()];
}

bool libraryScopeHoldsBank(LibraryScope scope, unsigned bank)
{
    switch (scope) {
    // Factory is whatever is not register bank 9 or 10, so an unknown bank number counts as
    // factory too.
    case LibraryScope::factory: return bank != 9 && bank != 10;
    case LibraryScope::r0: return bank == 9;
    case LibraryScope::r1: return bank == 10;
    case LibraryScope::all:
    case LibraryScope::favorites: return true;
    }
    return true;
}

} // namespace ostrel
