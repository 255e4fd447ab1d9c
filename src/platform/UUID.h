#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// A version 4 UUID; its text is upper-case with hyphens (8-4-4-4-12).
struct UUID {
    std::array<uint8_t, 16> bytes{};

    static UUID random();
    static UUID random(std::mt19937_64& generator);
    // Accepts either case; nullopt for anything but the 36-character hyphenated form.
    static std::optional<UUID> parse(std::string_view text);

    std::string uuidString() const;

    friend bool operator==(const UUID&, const UUID&) = default;
    friend auto operator<=>(const UUID&, const UUID&) = default;
};

void to_json(nlohmann::json& j, const UUID& uuid);
void from_json(const nlohmann::json& j, UUID& uuid); // throws on a wrong type or text

} // namespace ostrel
