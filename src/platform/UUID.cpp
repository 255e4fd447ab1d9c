/*
 * Creates, parses and prints UUIDs and converts them to and from JSON strings. Printing gives
 * upper-case digits while parsing takes either case, so lower-case input comes back in upper case.
 */
#include "platform/UUID.h"

#include <nlohmann/json.hpp>

namespace ostrel {

UUID UUID::random(std::mt19937_64& generator)
{
    UUID uuid;
    for (size_t i = 0; i < 16; i += 8) {
        const uint64_t word = generator();
        for (size_t k = 0; k < 8; ++k)
            uuid.bytes[i + k] = uint8_t(word >> (8 * k));
    }
    // Sets the version 4 and variant bits and keeps the other bits random: 0xAB in byte 6 becomes
    // 0x4B, and 0xFF in byte 8 becomes 0xBF.
    uuid.bytes[6] = uint8_t((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = uint8_t((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

UUID UUID::random()
{
    // Each thread seeds its own generator once, from two 32-bit draws, so no lock is needed.
    static thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    }()};
    return random(generator);
}

std::optional<UUID> UUID::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    UUID uuid;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        // Four dashes leave 32 digits of the 36 characters, so a full pass fills exactly 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(text[i]);
        const int lo = i + 1 < text.size() ? nibble(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || i + 1 == 8 || i + 1 == 13 || i + 1 == 18 || i + 1 == 23)
            return std::nullopt;
        uuid.bytes[byte++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    return uuid;
}

std::string UUID::uuidString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text offsets 8, 13, 18 and 23, where parse()
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

void to_json(nlohmann::json& j, const UUID& uuid)
{
    j = uuid.uuidString();
}

// Throws a JSON exception for a non-string or malformed value, leaving uuid unchanged.
void from_json(const nlohmann::json& j, UUID& uuid)
{
    if (!j.is_string())
        throw nlohmann::json::type_error::create(302, "a UUID must be a string", &j);
    auto parsed = UUID::parse(j.get_ref<const std::string&>());
    if (!parsed)
        throw nlohmann::json::other_error::create(501, "not a UUID: " + j.get<std::string>(), &j);
    uuid = *parsed;
}

} // namespace ostrel
