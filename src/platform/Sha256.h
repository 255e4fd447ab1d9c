/*
 * Declares SHA-256 over raw bytes or text, giving 32 bytes or their hex form; a failing crypto
 * library raises std::runtime_error.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::span<const uint8_t> bytes);
Sha256Digest sha256(std::string_view bytes);
// Lower-case hexadecimal, 64 characters.
std::string toHex(std::span<const uint8_t> bytes);
std::string sha256Hex(std::span<const uint8_t> bytes);
std::string sha256Hex(std::string_view bytes);

} // namespace ostrel
