#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// UTF-8 <-> Unicode scalars. Malformed input never fails: each bad byte reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view scalars);
void appendUtf8(std::string& out, char32_t scalar);
bool isValidUtf8(std::string_view text);

} // namespace ostrel
