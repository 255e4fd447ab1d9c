/*
 * Reads times, optional members and 64-bit integers out of JSON, and turns a JSON value into
 * bytes. Times and integers can come from an nlohmann value or a quick-reader value, and both
 * forms share the same parsing or limits so that they accept the same input. Only serialized
 * translates the JSON library's exceptions into DocumentError.
 */
#include "editor/documents/DocumentFields.h"
#include "editor/documents/QuickDocumentFields.h"

#include "editor/documents/DocumentError.h"
#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel::documentfields {

namespace {

template <class Json> TimePoint readTimestamp(const Json& value)
{
    const std::string text = jsonfields::text(value);
    const auto parsed = parseISO8601(text);
    if (!parsed)
        jsonfields::refuse(value, fmt::format("not an ISO 8601 date-time: \"{}\"", text));
    return *parsed;
}

} // namespace

TimePoint timestamp(const nlohmann::json& value)
{
    return readTimestamp(value);
}

TimePoint timestamp(const jsonfields::QuickValue& value)
{
    return readTimestamp(value);
}

const nlohmann::json* optionalMember(const nlohmann::json& object, const char* key)
{
    // find() on a non-object returns end(), which would pass for a missing member, so a wrong type
    // is refused first.
    if (!object.is_object())
        throw nlohmann::json::type_error::create(302, fmt::format("expected an object holding \"{}\"", key), &object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

int64_t int64(const nlohmann::json& value)
{
    // The limits are those of the type: 9223372036854775807 is the largest value in range.
    return jsonfields::integer(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int64_t int64(const jsonfields::QuickValue& value)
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
        // dump() throws on strings that are not valid UTF-8.
        throw DocumentError::jsonWriter(e.what());
    }
}

} // namespace ostrel::documentfields
