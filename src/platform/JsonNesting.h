#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

// None of the program's own files nests deeper than a dozen levels. Deeper text is refused before
// it is parsed: copying, printing and walking a parsed value recurse once per level, so a file
// nested tens of thousands deep would overflow the stack of whichever thread touched it.
constexpr size_t maximumJsonNesting = 100;

// Whether the arrays and objects of `text` nest deeper than `limit`. Brackets inside strings do
// not count; the text need not be valid JSON (the parser judges that afterwards).
bool jsonNestsDeeperThan(std::string_view text, size_t limit = maximumJsonNesting);

} // namespace ostrel
