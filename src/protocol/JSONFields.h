#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::jsonfields {

// Strict readers for the value types' JSON: a wrong JSON type, or a number that does not fit the
// field, throws the JSON library's own error. nlohmann's lenient conversions (booleans as numbers,
// 256 wrapping to 0 in a byte) would otherwise let a damaged document read as different values.

const nlohmann::json& member(const nlohmann::json& object, const char* key); // throws when missing
const nlohmann::json* present(const nlohmann::json& object, const char* key); // nullptr when missing
int64_t integer(const nlohmann::json& value, int64_t minimum, int64_t maximum);
uint8_t byte(const nlohmann::json& value);
uint16_t word(const nlohmann::json& value);
int machineInteger(const nlohmann::json& value);
bool boolean(const nlohmann::json& value);
std::string text(const nlohmann::json& value);
const nlohmann::json& array(const nlohmann::json& value);
std::vector<uint8_t> byteArray(const nlohmann::json& value);
std::vector<uint16_t> wordArray(const nlohmann::json& value);
// Refuses a value that has the right JSON type but means nothing (the JSON library's error 501).
[[noreturn]] void refuse(const nlohmann::json& value, const std::string& why);

// A record read by its own strict from_json.
template <typename T> T record(const nlohmann::json& value)
{
    return value.get<T>();
}

// An array of records, each read by its own strict from_json.
template <typename T> std::vector<T> recordArray(const nlohmann::json& value)
{
    const auto& elements = array(value);
    std::vector<T> result;
    result.reserve(elements.size());
    for (const auto& element : elements)
        result.push_back(record<T>(element));
    return result;
}

} // namespace ostrel::jsonfields
