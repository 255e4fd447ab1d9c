#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ostrel {

// The width a text takes in the font the caller draws with.
using TextWidth = std::function<double(const std::string& text)>;

// The text shortened in the middle with "…" until it fits `width`, keeping its start and its end
// (a value's unit); unchanged when it fits, "…" alone when nothing else does.
std::string middleTruncated(std::string_view text, double width, const TextWidth& measure);

} // namespace ostrel
