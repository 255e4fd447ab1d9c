/*
 * Strict readers over simdjson values that give up by throwing QuickReadMiss, which quickly()
 * turns into an empty result. The fixed-width number readers go through integer() for their type
 * and range checks, and the number array readers run one of them over each element, so a single
 * bad element abandons the whole array.
 */
#include "protocol/QuickJSON.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ostrel::jsonfields {

namespace {

using simdjson::dom::element_type;

[[noreturn]] void miss()
{
    throw QuickReadMiss{};
}

} // namespace

std::optional<QuickValue> present(const QuickValue& object, const char* key)
{
    simdjson::dom::object members;
    if (object.element().get(members) != simdjson::SUCCESS)
        miss();
    // nlohmann keeps the last of members named alike.
    std::optional<QuickValue> found;
    const size_t length = std::strlen(key);
    // The scan goes on after a match, because a document with a as 1 and then a as 2 must give 2.
    // Comparing lengths first keeps the key a from matching ab.
    for (const auto field : members)
        if (field.key.size() == length && std::memcmp(field.key.data(), key, length) == 0)
            found = QuickValue(field.value);
    return found;
}

QuickValue member(const QuickValue& object, const char* key)
{
    if (auto found = present(object, key))
        return *found;
    miss();
}

int64_t integer(const QuickValue& value, int64_t minimum, int64_t maximum)
{
    int64_t result = 0;
    const auto element = value.element();
    switch (element.type()) {
    case element_type::INT64:
        result = int64_t(element.get_int64().value_unsafe());
        break;
    case element_type::DOUBLE: {
        const double raw = element.get_double().value_unsafe();
        // A whole number written as 5.0 is accepted as 5, while 5.5 misses. The bounds lie inside
        // the int64_t range, about 9.22e18 either way, so the cast below cannot overflow.
        if (!std::isfinite(raw) || std::trunc(raw) != raw || raw < -9.0e18 || raw > 9.0e18)
            miss();
        result = int64_t(raw);
        break;
    }
    default: // beyond the signed 64 bits, or not a number
        miss();
    }
    if (result < minimum || result > maximum)
        miss();
    return result;
}

uint8_t byte(const QuickValue& value)
{
    // The range is checked before the narrowing, so 256 misses instead of wrapping to 0.
    return uint8_t(integer(value, 0, 0xFF));
}

uint16_t word(const QuickValue& value)
{
    return uint16_t(integer(value, 0, 0xFFFF));
}

int machineInteger(const QuickValue& value)
{
    return int(integer(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool boolean(const QuickValue& value)
{
    bool result = false;
    if (value.element().get(result) != simdjson::SUCCESS)
        miss();
    return result;
}

std::string text(const QuickValue& value)
{
    std::string_view result;
    if (value.element().get(result) != simdjson::SUCCESS)
        miss();
    // The view points into the parser's buffers, which the next parse on this thread reuses, so
    // the text is copied out.
    return std::string(result);
}

simdjson::dom::array array(const QuickValue& value)
{
    simdjson::dom::array result;
    if (value.element().get(result) != simdjson::SUCCESS)
        miss();
    return result;
}

namespace {

template <typename Number, Number (*read)(const QuickValue&)>
std::vector<Number> numbers(const QuickValue& value)
{
    const auto elements = array(value);
    std::vector<Number> result;
    result.reserve(elements.size());
    for (const auto element : elements)
        result.push_back(read(QuickValue(element)));
    return result;
}

} // namespace

std::vector<uint8_t> byteArray(const QuickValue& value)
{
    return numbers<uint8_t, byte>(value);
}

std::vector<uint16_t> wordArray(const QuickValue& value)
{
    return numbers<uint16_t, word>(value);
}

void refuse(const QuickValue&, const std::string&)
{
    miss();
}

} // namespace ostrel::jsonfields
