/*
 * Converts a preset document to and from a JSON object. Writing emits five fixed keys, with both
 * times formatted as text. Reading looks up the same keys in the same order and hands the record
 * over only once all of them have converted.
 */
#include "protocol/PCM91PresetDocument.h"

#include "protocol/JSONFields.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

TimePoint timestamp(const nlohmann::json& value)
{
    const auto parsed = parseISO8601(jsonfields::text(value));
    if (!parsed)
        throw nlohmann::json::other_error::create(501, "not an ISO 8601 date-time: " + value.get<std::string>(),
                                                  &value);
    return *parsed;
}

} // namespace

void to_json(nlohmann::json& j, const PCM91PresetDocument& document)
{
    j = nlohmann::json{{"schemaVersion", document.schemaVersion},
                       {"createdAt", formatISO8601(document.createdAt)},
                       {"modifiedAt", formatISO8601(document.modifiedAt)},
                       {"sourceProduct", document.sourceProduct},
                       {"effect", document.effect}};
}

void from_json(const nlohmann::json& j, PCM91PresetDocument& document)
{
    using namespace jsonfields;
    // Filled aside and moved in last, so a field that throws halfway leaves the caller's document
    // as it was.
    PCM91PresetDocument result;
    result.schemaVersion = machineInteger(member(j, "schemaVersion"));
    result.createdAt = timestamp(member(j, "createdAt"));
    result.modifiedAt = timestamp(member(j, "modifiedAt"));
    result.sourceProduct = member(j, "sourceProduct").get<PCMProductID>();
    result.effect = member(j, "effect").get<PCMEffect>();
    document = std::move(result);
}

} // namespace ostrel
