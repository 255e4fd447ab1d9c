#include "editor/documents/DocumentFields.h"

#include "editor/documents/DocumentError.h"
#include "protocol/JSONFields.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel::documentfields {

TimePoint timestamp(const nlohmann::json& value)
{
    const std::string text = jsonfields::text(value);
    const auto parsed = parseISO8601(text);
    if (!parsed)
        throw nlohmann::json::other_error::create(501, fmt::format("not an ISO 8601 date-time: \"{}\"", text), &value);
    return *parsed;
}

const nlohmann::json* optionalMember(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        throw nlohmann::json::type_error::create(302, fmt::format("expected an object holding \"{}\"", key), &object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

int64_t int64(const nlohmann::json& value)
{
    return jsonfields::integer(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

std::vector<uint8_t> serialized(const nlohmann::json& value, int indent)
{
    try {
        // nlohmann's objects keep their members sorted by name.
        const std::string text = value.dump(indent);
        return std::vector<uint8_t>(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw DocumentError::jsonWriter(e.what());
    }
}

} // namespace ostrel::documentfields
