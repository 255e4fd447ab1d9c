#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// One entry of the version feed: the release on offer and where to download it.
struct PCM91UpdateRelease {
    std::string version; // decimal integers separated by ".", such as "2026.08.31.1"
    std::string url;     // the download address

    friend bool operator==(const PCM91UpdateRelease&, const PCM91UpdateRelease&) = default;
};

// Writes exactly the keys `version` and `url`.
void to_json(nlohmann::json& j, const PCM91UpdateRelease& release);
// Strict: an object with `version` and `url` as strings, `url` an address that parses; other keys
// are ignored. Throws nlohmann::json::exception otherwise.
void from_json(const nlohmann::json& j, PCM91UpdateRelease& release);

// Whether the text is a complete absolute address (scheme, host and the rest well formed).
bool parsesAsAddress(std::string_view text);

} // namespace ostrel
