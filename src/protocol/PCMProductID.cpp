/*
 * Writes a product as its bare byte and reads it back through one template, so the nlohmann and
 * the quick reading apply the same ID check.
 */
#include "protocol/PCMProductID.h"

#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMProductID& product)
{
    j = rawValue(product);
}

namespace {

template <class Json> PCMProductID readProduct(const Json& j)
{
    const auto raw = jsonfields::byte(j);
    const auto known = pcmProductIDFromRaw(raw);
    // refuse must not return, as the dereference below needs a value; 9 is a valid byte but no
    // product.
    if (!known)
        jsonfields::refuse(j, fmt::format("no product has the ID {}", raw));
    return *known;
}

} // namespace

void from_json(const nlohmann::json& j, PCMProductID& product)
{
    product = readProduct(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCMProductID& product)
{
    product = readProduct(j);
}

} // namespace ostrel
