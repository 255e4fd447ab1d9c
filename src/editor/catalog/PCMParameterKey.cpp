/*
 * Writes a parameter key as "type:offset" text and converts it to and from a JSON object with
 * those two members.
 */
#include "editor/catalog/PCMParameterKey.h"

#include "protocol/JSONFields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

std::string PCMParameterKey::label() const
{
    return fmt::format("{}:{}", type, offset);
}

void to_json(nlohmann::json& j, const PCMParameterKey& key)
{
    j = nlohmann::json{{"type", key.type}, {"offset", key.offset}};
}

void from_json(const nlohmann::json& j, PCMParameterKey& key)
{
    using namespace jsonfields;
    // Both members are read before the assignment, so a throw leaves key unchanged.
    key = PCMParameterKey{byte(member(j, "type")), machineInteger(member(j, "offset"))};
}

} // namespace ostrel
