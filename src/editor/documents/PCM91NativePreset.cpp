/*
 * Converts a native preset to nlohmann JSON and reads it back from either of two JSON value types.
 * Both readers go through one template, so the fast path and the ordinary one look up the same
 * keys and apply the same field conversions. Keys are spelled out separately in the writer and the
 * template, so a new or renamed member has to change in both.
 */
#include "editor/documents/PCM91NativePreset.h"

#include "editor/documents/DocumentFields.h"
#include "editor/documents/QuickDocumentFields.h"
#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCM91NativePreset& preset)
{
    j = nlohmann::json{{"schemaVersion", preset.schemaVersion},
                       {"createdAt", formatISO8601(preset.createdAt)},
                       {"modifiedAt", formatISO8601(preset.modifiedAt)},
                       {"name", preset.name},
                       {"baseFactoryBank", preset.baseFactoryBank},
                       {"baseFactoryProgram", preset.baseFactoryProgram},
                       {"baseFactoryName", preset.baseFactoryName},
                       {"sourceProduct", preset.sourceProduct},
                       {"effect", preset.effect}};
}

namespace {

// Builds a fresh record and returns it by value. A field that throws therefore leaves the caller's
// preset untouched, because both callers assign only after this has returned.
template <class Json> PCM91NativePreset readPreset(const Json& j)
{
    using namespace jsonfields;
    using namespace documentfields;
    PCM91NativePreset result;
    result.schemaVersion = int64(member(j, "schemaVersion"));
    result.createdAt = timestamp(member(j, "createdAt"));
    result.modifiedAt = timestamp(member(j, "modifiedAt"));
    result.name = text(member(j, "name"));
    result.baseFactoryBank = byte(member(j, "baseFactoryBank"));
    result.baseFactoryProgram = byte(member(j, "baseFactoryProgram"));
    result.baseFactoryName = text(member(j, "baseFactoryName"));
    result.sourceProduct = record<PCMProductID>(member(j, "sourceProduct"));
    result.effect = record<PCMEffect>(member(j, "effect"));
    return result;
}

} // namespace

void from_json(const nlohmann::json& j, PCM91NativePreset& preset)
{
    preset = readPreset(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCM91NativePreset& preset)
{
    preset = readPreset(j);
}

} // namespace ostrel
