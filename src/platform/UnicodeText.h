#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Unicode character classes, case mapping and character counts for texts that users and the
// device write: names are compared by their letters and numbers in any script, and a "character"
// is what the user sees as one (an extended grapheme cluster). Malformed UTF-8 reads as U+FFFD.

// General categories L* (letters) and N* (numbers).
bool isLetterOrNumber(char32_t scalar);
// The White_Space property: spaces, tabs and line breaks.
bool isWhitespaceOrNewline(char32_t scalar);
// Spaces and the tab, without line breaks (general category Zs and U+0009).
bool isSpace(char32_t scalar);

// Full Unicode lowercase mapping, independent of the user's locale.
std::string lowercased(std::string_view utf8);
// Full Unicode case folding, for case-insensitive comparison and search.
std::string caseFolded(std::string_view utf8);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

std::string trimmingWhitespaceAndNewlines(std::string_view utf8);
std::string trimmingSpaces(std::string_view utf8);

// The number of user-perceived characters (extended grapheme clusters).
size_t characterCount(std::string_view utf8);

// A character is a letter or number when its base scalar is one; its combining marks go with it.
// The maximal runs of such characters, in order; everything else separates them.
std::vector<std::string> letterAndNumberRuns(std::string_view utf8);
// The text with every character removed that is neither a letter nor a number.
std::string keepingLettersAndNumbers(std::string_view utf8);

} // namespace ostrel
