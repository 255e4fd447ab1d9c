/*
 * Stores a parameter type in JSON as its raw number and maps it back on reading, so 2 becomes
 * nonPatchable and 3 throws, leaving the target unchanged.
 */
#include "protocol/PCMParameterType.h"

#include "protocol/JSONFields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMParameterType& type)
{
    j = rawValue(type);
}

void from_json(const nlohmann::json& j, PCMParameterType& type)
{
    const auto raw = jsonfields::byte(j);
    const auto known = pcmParameterTypeFromRaw(raw);
    if (!known)
        throw nlohmann::json::other_error::create(501, fmt::format("no parameter type has the value {}", raw), &j);
    type = *known;
}

} // namespace ostrel
