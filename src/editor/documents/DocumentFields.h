#pragma once

#include "platform/ISO8601.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel::documentfields {

// Readers for the members the library documents add to the effect model's strict JSON. Like
// jsonfields, they throw the JSON library's own errors.

// An internet date-time in UTC with whole seconds (2026-03-07T18:04:55Z).
TimePoint timestamp(const nlohmann::json& value);
// An optional member: nullptr when it is missing or null.
const nlohmann::json* optionalMember(const nlohmann::json& object, const char* key);
// The library's signed 64-bit integers (schema versions, slots, Device ID, MIDI channel).
int64_t int64(const nlohmann::json& value);

// The UTF-8 bytes of a JSON value, members sorted by name; indented when `indent` is 0 or more,
// compact when it is -1. Throws DocumentError (the JSON writer's error) for text that is not UTF-8.
std::vector<uint8_t> serialized(const nlohmann::json& value, int indent);

} // namespace ostrel::documentfields
