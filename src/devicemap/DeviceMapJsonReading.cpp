/*
 * Holds the non-template half of the strict reader: the scalar decoders, the kind checks and the
 * messages they throw. The narrower integer readers in the header share integerInRange, and the
 * callers there add the key or index to a thrown error as it passes.
 */
#include "devicemap/DeviceMapJsonReading.h"

#include <limits>

#include <fmt/format.h>

namespace ostrel::devicemapjson {

std::string describeKind(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    // Both integer kinds print their value, so a message can show the number found.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return fmt::format("the integer {}", value.dump());
    case Json::value_t::number_float: return fmt::format("the number {}", value.dump());
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
    }
    return "an unreadable value";
}

void throwWrongKind(std::string_view expected, const Json& value)
{
    throw DeviceMapDecodingError(fmt::format("expected {}, found {}.", expected, describeKind(value)));
}

void throwUnknownText(const std::string& text)
{
    throw DeviceMapDecodingError(fmt::format("\u201C{}\u201D is not one of the values this field takes.", text));
}

int64_t integerInRange(const Json& value, int64_t minimum, int64_t maximum)
{
    int64_t result = 0;
    // Must come first, because is_number_integer is also true for unsigned numbers.
    if (value.is_number_unsigned()) {
        const auto raw = value.get<uint64_t>();
        // Without this test the cast would wrap: 18446744073709551615 would become -1 and pass the
        // full int64_t range.
        if (raw > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw DeviceMapDecodingError(fmt::format("{} is outside {} to {}.", raw, minimum, maximum));
        result = static_cast<int64_t>(raw);
    } else if (value.is_number_integer()) {
        result = value.get<int64_t>();
    } else {
        // A float ends here even if whole, so 1.0 is refused where 1 is accepted.
        throwWrongKind("an integer", value);
    }
    if (result < minimum || result > maximum)
        throw DeviceMapDecodingError(fmt::format("{} is outside {} to {}.", result, minimum, maximum));
    return result;
}

void requireObject(const Json& value)
{
    if (!value.is_object())
        throwWrongKind("an object", value);
}

int64_t Reader<int64_t>::decode(const Json& value)
{
    return integerInRange(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

double Reader<double>::decode(const Json& value)
{
    if (value.is_number_float())
        return value.get<double>();
    // Integers are accepted for a double field, but beyond 2^53 the conversion may round.
    if (value.is_number_unsigned())
        return static_cast<double>(value.get<uint64_t>());
    if (value.is_number_integer())
        return static_cast<double>(value.get<int64_t>());
    // Does not return, so the function needs no value here.
    throwWrongKind("a number", value);
}

bool Reader<bool>::decode(const Json& value)
{
    if (!value.is_boolean())
        throwWrongKind("true or false", value);
    return value.get<bool>();
}

std::string Reader<std::string>::decode(const Json& value)
{
    if (!value.is_string())
        throwWrongKind("a string", value);
    return value.get<std::string>();
}

} // namespace ostrel::devicemapjson
