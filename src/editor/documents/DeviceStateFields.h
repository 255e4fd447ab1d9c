/*
 * Codes the device-state members for any record type that has them, so both codings keep the same
 * member names and formats. deviceStateJSON builds a new object, while readDeviceState fills a
 * record the caller supplies, one member after another, so a throw midway leaves the earlier
 * members already assigned.
 */
#pragma once

// A backup and an offline project share their description of the device state; both codings use
// these. Included only by their .cpp files.

#include "editor/documents/DocumentFields.h"
#include "protocol/JSONFields.h"

#include <nlohmann/json.hpp>

namespace ostrel::documentfields {

template <class Record>
nlohmann::json deviceStateJSON(const Record& record)
{
    nlohmann::json j{{"schemaVersion", record.schemaVersion},
                     {"createdAt", formatISO8601(record.createdAt)},
                     {"modifiedAt", formatISO8601(record.modifiedAt)},
                     {"sourceProduct", record.sourceProduct},
                     {"deviceID", record.deviceID},
                     {"midiChannel", record.midiChannel},
                     {"registerBanks", record.registerBanks}};
    // An unset effect leaves the key out rather than writing null; the reader takes both forms as
    // no effect.
    if (record.currentEffect)
        j["currentEffect"] = *record.currentEffect;
    return j;
}

template <class Record>
void readDeviceState(const nlohmann::json& j, Record& record)
{
    using namespace jsonfields;
    record.schemaVersion = int64(member(j, "schemaVersion"));
    record.createdAt = timestamp(member(j, "createdAt"));
    record.modifiedAt = timestamp(member(j, "modifiedAt"));
    record.sourceProduct = member(j, "sourceProduct").get<PCMProductID>();
    record.deviceID = int64(member(j, "deviceID"));
    record.midiChannel = int64(member(j, "midiChannel"));
    // A missing or null member leaves currentEffect as it was, so the caller should pass a fresh
    // record.
    if (const auto* effect = optionalMember(j, "currentEffect"))
        record.currentEffect = effect->get<PCMEffect>();
    record.registerBanks = recordArray<PCM91SnapshotBank>(member(j, "registerBanks"));
}

} // namespace ostrel::documentfields
