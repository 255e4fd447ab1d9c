#pragma once

// One fixed byte form per JSON value, so that a device-map document can be proved unchanged by
// comparing bytes and digests: compact, every object's keys in ascending byte order (which is
// code-point order for UTF-8), "/" unescaped, numbers in the writer's shortest form that reads
// back to the same value. Encoding a parsed canonical document gives back its bytes exactly.

#include "devicemap/DeviceMapAdditivityVerificationError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ostrel {

// Documents nested deeper than this are refused: nothing in a device map comes near it, and the
// comparisons walk values recursively.
inline constexpr size_t canonicalJSONMaximumDepth = 512;

// The canonical bytes of an object or array; throws DeviceMapAdditivityVerificationError
// "Cannot canonically encode <label>: <reason>".
std::string canonicalJSONData(const nlohmann::json& value, std::string_view label);
// The object that the bytes hold, when they are exactly its canonical encoding; throws.
nlohmann::json canonicalJSONObject(std::string_view bytes, std::string_view label);
// The canonical bytes of any value, scalars included; nothing when it cannot be written.
std::optional<std::string> canonicalFragmentData(const nlohmann::json& value);

// "object", "array", "null", "boolean", "number" or "string".
std::string jsonTypeName(const nlohmann::json& value);
// The value's canonical text for messages (strings with their quotation marks).
std::string jsonValueDescription(const nlohmann::json& value);
// The message that names the first byte at which two buffers differ, or their change of length.
std::string byteDifferenceDescription(std::string_view expected, std::string_view found, std::string_view label);
// The path of an object member: "$.key", or "$[\"odd key\"]" for keys that are not identifiers.
std::string jsonPath(std::string_view path, std::string_view key);

} // namespace ostrel
