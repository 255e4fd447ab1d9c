#include "protocol/PCMProductID.h"

#include "protocol/JSONFields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMProductID& product)
{
    j = rawValue(product);
}

void from_json(const nlohmann::json& j, PCMProductID& product)
{
    const auto raw = jsonfields::byte(j);
    const auto known = pcmProductIDFromRaw(raw);
    if (!known)
        throw nlohmann::json::other_error::create(501, fmt::format("no product has the ID {}", raw), &j);
    product = *known;
}

} // namespace ostrel
