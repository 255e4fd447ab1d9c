#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ostrel {

// Which part of the library a list shows. Stored by its text ("All" … "Favorites"); a stored text
// that is none of them shows everything.
enum class LibraryScope { all, factory, r0, r1, favorites };

inline constexpr std::array<LibraryScope, 5> allLibraryScopes{
    LibraryScope::all, LibraryScope::factory, LibraryScope::r0, LibraryScope::r1, LibraryScope::favorites};

LibraryScope libraryScope(std::string_view raw);
const char* rawValue(LibraryScope scope);
// All, Factory, R0, R1, Favorites and round again.
LibraryScope nextLibraryScope(LibraryScope scope);
// Whether a slot of this logical bank belongs to the scope; favourites are the caller's test.
bool libraryScopeHoldsBank(LibraryScope scope, unsigned bank);

} // namespace ostrel
