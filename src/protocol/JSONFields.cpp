/*
 * Reads single JSON values into C++ types and throws nlohmann's exceptions when the type or range
 * is wrong. The narrower integer readers cast only after integer() has checked their bounds, and
 * the list readers pass each element through the matching single-value reader. What member(),
 * present() and array() return points into the caller's document, so it is valid only while that
 * document lives and is not changed.
 */
#include "protocol/JSONFields.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel::jsonfields {

using nlohmann::json;

const json& member(const json& object, const char* key)
{
    if (!object.is_object())
        throw json::type_error::create(302, fmt::format("expected an object holding \"{}\"", key), &object);
    auto it = object.find(key);
    if (it == object.end())
        throw json::out_of_range::create(403, fmt::format("key '{}' not found", key), &object);
    return *it;
}

const json* present(const json& object, const char* key)
{
    // On a value that is not an object find() gives end(), so it reads as a missing key here,
    // where member() throws.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int64_t integer(const json& value, int64_t minimum, int64_t maximum)
{
    int64_t result = 0;
    // Unsigned has to come first: is_number_integer() is true for it too, and a number above the
    // int64_t maximum would turn negative in the signed branch.
    if (value.is_number_unsigned()) {
        const uint64_t raw = value.get<uint64_t>();
        if (raw > uint64_t(std::numeric_limits<int64_t>::max()))
            throw json::out_of_range::create(406, fmt::format("number {} is out of range", raw), &value);
        result = int64_t(raw);
    } else if (value.is_number_integer()) {
        result = value.get<int64_t>();
    } else if (value.is_number_float()) {
        // Other writers may put 3.0 for 3; a fraction is not a whole number of anything.
        const double raw = value.get<double>();
        // The limits lie inside int64_t's range, which ends near 9.22e18, so the cast below is
        // defined. 3.0 passes and gives 3; 3.5 is refused.
        if (!std::isfinite(raw) || std::trunc(raw) != raw || raw < -9.0e18 || raw > 9.0e18)
            throw json::type_error::create(302, fmt::format("number {} is not an integer", raw), &value);
        result = int64_t(raw);
    } else {
        throw json::type_error::create(302, std::string("type must be number, but is ") + value.type_name(), &value);
    }
    if (result < minimum || result > maximum)
        throw json::out_of_range::create(
            406, fmt::format("number {} does not fit the field ({}...{})", result, minimum, maximum), &value);
    return result;
}

uint8_t byte(const json& value)
{
    // Both -1 and 256 throw inside integer(), so the cast has no bits left to lose.
    return uint8_t(integer(value, 0, 0xFF));
}

uint16_t word(const json& value)
{
    return uint16_t(integer(value, 0, 0xFFFF));
}

int machineInteger(const json& value)
{
    return int(integer(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool boolean(const json& value)
{
    if (!value.is_boolean())
        throw json::type_error::create(302, std::string("type must be boolean, but is ") + value.type_name(), &value);
    return value.get<bool>();
}

std::string text(const json& value)
{
    if (!value.is_string())
        throw json::type_error::create(302, std::string("type must be string, but is ") + value.type_name(), &value);
    return value.get<std::string>();
}

const json& array(const json& value)
{
    if (!value.is_array())
        throw json::type_error::create(302, std::string("type must be array, but is ") + value.type_name(), &value);
    return value;
}

std::vector<uint8_t> byteArray(const json& value)
{
    std::vector<uint8_t> result;
    // array() has to check the type before the loop: nlohmann iterates a plain number as a single
    // element, so 5 would otherwise read as a list of one.
    result.reserve(array(value).size());
    for (const auto& element : value)
        result.push_back(byte(element));
    return result;
}

std::vector<uint16_t> wordArray(const json& value)
{
    std::vector<uint16_t> result;
    result.reserve(array(value).size());
    for (const auto& element : value)
        result.push_back(word(element));
    return result;
}

void refuse(const json& value, const std::string& why)
{
    throw json::other_error::create(501, why, &value);
}

} // namespace ostrel::jsonfields
