#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// UTF-8 <-> Unicode scalars. Malformed input never fails: each bad byte reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view scalars);
void appendUtf8(std::string& out, char32_t scalar);
bool isValidUtf8(std::string_view text);
// A text from outside as it may stand inside one log line: control characters (line breaks among
// them) and malformed bytes read as U+FFFD, and past `maximumCharacters` it is cut and ends in "…".
std::string shortenedForLog(std::string_view text, size_t maximumCharacters);
// The longest start of `text` of at most `maximumBytes` that does not end inside a character's
// bytes: what a byte limit (a file name's 255) leaves of a name.
std::string_view utf8Prefix(std::string_view text, size_t maximumBytes);

} // namespace ostrel
