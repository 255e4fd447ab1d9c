#pragma once

// Strict reading of device-map JSON into records. A listed key must hold exactly the JSON type
// and range of its field: nothing is converted, defaulted or clipped, and keys that a record does
// not list are ignored. Every failure is a DeviceMapDecodingError naming the value's path.

#include "devicemap/DeviceMapDecodingError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::devicemapjson {

using Json = nlohmann::json;

// "a string", "an array", "null", ... for messages.
std::string describeKind(const Json& value);
[[noreturn]] void throwWrongKind(std::string_view expected, const Json& value);
// An integral JSON number inside [minimum, maximum]; a fraction or exponent form is refused.
int64_t integerInRange(const Json& value, int64_t minimum, int64_t maximum);
void requireObject(const Json& value);
[[noreturn]] void throwUnknownText(const std::string& text);

// Reader<T>::decode(value) reads one value of type T. Records provide from_json (which calls
// requireObject and the readers below); enumerations provide fromRawText and rawText.
template <class T, class Enable = void> struct Reader {
    static T decode(const Json& value)
    {
        T out{};
        from_json(value, out);
        return out;
    }
};

template <> struct Reader<uint8_t> {
    static uint8_t decode(const Json& value) { return static_cast<uint8_t>(integerInRange(value, 0, 255)); }
};

template <> struct Reader<uint16_t> {
    static uint16_t decode(const Json& value) { return static_cast<uint16_t>(integerInRange(value, 0, 65535)); }
};

template <> struct Reader<int64_t> {
    static int64_t decode(const Json& value);
};

template <> struct Reader<double> {
    static double decode(const Json& value);
};

template <> struct Reader<bool> {
    static bool decode(const Json& value);
};

template <> struct Reader<std::string> {
    static std::string decode(const Json& value);
};

template <class T> struct Reader<T, std::enable_if_t<std::is_enum_v<T>>> {
    static T decode(const Json& value)
    {
        if (!value.is_string())
            throwWrongKind("a string", value);
        const auto& text = value.get_ref<const std::string&>();
        T out{};
        if (!fromRawText(text, out))
            throwUnknownText(text);
        return out;
    }
};

template <class T> struct Reader<std::vector<T>> {
    static std::vector<T> decode(const Json& value)
    {
        if (!value.is_array())
            throwWrongKind("an array", value);
        std::vector<T> out;
        out.reserve(value.size());
        size_t index = 0;
        for (const auto& element : value) {
            try {
                out.push_back(Reader<T>::decode(element));
            } catch (DeviceMapDecodingError& error) {
                error.prependIndex(index);
                throw;
            }
            ++index;
        }
        return out;
    }
};

template <class T> T decode(const Json& value)
{
    return Reader<T>::decode(value);
}

// The value of a required key: present and not null.
template <class T> T required(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw DeviceMapDecodingError(std::string("the required key \u201C") + key + "\u201D is missing or null.");
    try {
        return Reader<T>::decode(*it);
    } catch (DeviceMapDecodingError& error) {
        error.prependKey(key);
        throw;
    }
}

// The value of an optional key: absent and null both mean no value; anything else must be valid.
template <class T> std::optional<T> optional(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    try {
        return Reader<T>::decode(*it);
    } catch (DeviceMapDecodingError& error) {
        error.prependKey(key);
        throw;
    }
}

// Writing: enumerations as their raw text, optional values only when present.
template <class T> Json encode(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return Json(std::string(rawText(value)));
    else
        return Json(value);
}

template <class T> void putOptional(Json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = encode(*value);
}

// Records describe their keys once, in declaration order, with an overload
//     template <class Visitor> void fields(Visitor& visit, Record& r) { visit("key", r.key); ... }
// found by argument-dependent lookup; std::optional fields are optional keys, all others required.
// readRecord and writeRecord use it for from_json and to_json.
class FieldReader {
public:
    explicit FieldReader(const Json& object) : object_(object) {}
    template <class T> void operator()(const char* key, T& field) { field = required<T>(object_, key); }
    template <class T> void operator()(const char* key, std::optional<T>& field) { field = optional<T>(object_, key); }

private:
    const Json& object_;
};

class FieldWriter {
public:
    explicit FieldWriter(Json& object) : object_(object) {}
    template <class T> void operator()(const char* key, const T& field) { object_[key] = encode(field); }
    template <class T> void operator()(const char* key, const std::optional<T>& field)
    {
        putOptional(object_, key, field);
    }

private:
    Json& object_;
};

template <class Record> void readRecord(const Json& object, Record& record)
{
    requireObject(object);
    FieldReader reader(object);
    fields(reader, record);
}

template <class Record> void writeRecord(Json& object, const Record& record)
{
    object = Json::object();
    FieldWriter writer(object);
    // The writer only reads the fields; the one description serves both directions.
    fields(writer, const_cast<Record&>(record));
}

// The raw texts of an enumeration, in declaration order.
template <class E, size_t N> struct EnumTexts {
    std::pair<E, std::string_view> entries[N];

    std::string_view text(E value) const
    {
        for (const auto& [candidate, raw] : entries)
            if (candidate == value)
                return raw;
        return {};
    }
    bool parse(std::string_view raw, E& value) const
    {
        for (const auto& [candidate, candidateText] : entries) {
            if (candidateText == raw) {
                value = candidate;
                return true;
            }
        }
        return false;
    }
};

} // namespace ostrel::devicemapjson
