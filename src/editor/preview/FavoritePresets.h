#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The favourite presets live as one text in the user defaults, one preset identifier a line.
inline constexpr const char* favoritePresetsDefaultsKey = "pcm91FavoritePresets";

// The favourites text with `identifier` added when it is not a line of it, else with its first
// such line removed. Blank lines go; the result has no final line feed.
std::string togglingFavoritePreset(std::string_view identifier, std::string_view favorites);

} // namespace ostrel
