#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Standard Base64 with padding (OpenSSL's EVP coding), as the saved plug-in state carries the
// session record.
std::string ostrel91Base64Encode(std::span<const uint8_t> bytes);
// None unless the text is complete, padded standard Base64 and nothing else (no white space).
std::optional<std::vector<uint8_t>> ostrel91Base64Decode(std::string_view text);

} // namespace ostrel
