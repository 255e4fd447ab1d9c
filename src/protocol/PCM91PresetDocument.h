#pragma once

#include "platform/ISO8601.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// A preset saved as one file. The record checks nothing: which schema versions are accepted, and
// when modifiedAt is stamped, is the business of the document layer that reads and writes files.
struct PCM91PresetDocument {
    int schemaVersion = 1;
    TimePoint createdAt{};
    TimePoint modifiedAt{};
    PCMProductID sourceProduct = PCMProductID::pcm91;
    PCMEffect effect;

    friend bool operator==(const PCM91PresetDocument&, const PCM91PresetDocument&) = default;
};

// Timestamps are ISO 8601 internet date-times in UTC, whole seconds.
void to_json(nlohmann::json& j, const PCM91PresetDocument& document);
void from_json(const nlohmann::json& j, PCM91PresetDocument& document);

} // namespace ostrel
