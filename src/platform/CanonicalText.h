#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Texts that a user or a file system may spell with precomposed or decomposed accents ("é" as one
// scalar or as "e" plus a combining mark) compare as the same text here. Malformed UTF-8 reads as
// U+FFFD.

// The canonical composition (NFC) of a text.
std::string canonicallyComposed(std::string_view utf8);
bool canonicallyEqual(std::string_view a, std::string_view b);
// True when `text` begins with `prefix` under canonical equivalence and the prefix ends on a
// character boundary of `text`; `prefixLength` receives the length in bytes of that beginning
// of `text`, so the rest of the text can be kept byte for byte.
bool hasCanonicalPrefix(std::string_view text, std::string_view prefix, size_t* prefixLength = nullptr);

// Collation (root order) that ignores case but not accents, without numeric ordering ("Room 10" before
// "Room 9"), as a list sorted by name in a dialog would be. Returns <0, 0 or >0.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

} // namespace ostrel
