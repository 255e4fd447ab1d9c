/*
 * Writes JSON values in one fixed byte form, checks that given bytes already have it, and words
 * the messages and paths that describe a difference. write() is the shared encoder:
 * canonicalJSONData turns its failures into labelled errors, canonicalFragmentData into an empty
 * optional. Both test the nesting first, because dump() recurses into nested values.
 * canonicalJSONObject parses, encodes again and compares, so a document passes only if encoding
 * gives its own bytes back.
 */
#include "devicemap/DeviceMapCanonicalJSON.h"

#include "platform/Utf8.h"

#include <utility>
#include <vector>

#include <fmt/format.h>
#include <unicode/uchar.h>

namespace ostrel {

using Json = nlohmann::json;

namespace {

// Walks the tree with its own stack, so that the check does not recurse on the deep input it is
// there to refuse. The root counts as level 1 and scalars add no level: with a limit of 2, [[1]]
// passes and [[[]]] does not.
bool nestsDeeperThan(const Json& root, size_t limit)
{
    std::vector<std::pair<const Json*, size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured())
            continue;
        if (depth > limit)
            return true;
        for (const auto& child : *value)
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
    }
    return false;
}

std::string withoutLibraryPrefix(std::string_view text)
{
    // Turns "[json.exception.parse_error.101] parse error" into "parse error"; text without that
    // prefix is kept whole.
    if (const auto close = text.find("] "); text.starts_with("[json.exception") && close != text.npos)
        text.remove_prefix(close + 2);
    return std::string(text);
}

std::string tooDeep()
{
    return fmt::format("values are nested more than {} levels deep.", canonicalJSONMaximumDepth);
}

// The strict handler makes dump() throw on a string that is not UTF-8; the other handlers would
// replace or drop bytes and so encode another value. Indent -1 keeps everything on one line, and
// false leaves non-ASCII characters unescaped.
std::string write(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
}

bool isLetterOrMark(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool isNumber(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_N_MASK) != 0;
}

bool isIdentifierKey(std::string_view key)
{
    // The empty key must be turned away before scalars.front(), and malformed UTF-8 before it is
    // decoded.
    if (key.empty() || !isValidUtf8(key))
        return false;
    const auto scalars = decodeUtf8(key);
    const auto first = scalars.front();
    if (!(isLetterOrMark(first) || first == U'_' || first == U'$'))
        return false;
    // Numbers and '-' may follow but not lead: "gain-2" passes, "2nd" does not.
    for (auto scalar : scalars)
        if (!(isLetterOrMark(scalar) || isNumber(scalar) || scalar == U'_' || scalar == U'-' || scalar == U'$'))
            return false;
    return true;
}

} // namespace

std::string canonicalJSONData(const Json& value, std::string_view label)
{
    if (!value.is_structured())
        throw DeviceMapAdditivityVerificationError(
            fmt::format("Cannot canonically encode {}: the top level is not an object or an array.", label));
    if (nestsDeeperThan(value, canonicalJSONMaximumDepth))
        throw DeviceMapAdditivityVerificationError(fmt::format("Cannot canonically encode {}: {}", label, tooDeep()));
    try {
        return write(value);
    } catch (const Json::exception& error) {
        throw DeviceMapAdditivityVerificationError(
            fmt::format("Cannot canonically encode {}: {}", label, withoutLibraryPrefix(error.what())));
    }
}

Json canonicalJSONObject(std::string_view bytes, std::string_view label)
{
    Json value;
    try {
        value = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) { // a syntax error or a number out of range
        throw DeviceMapAdditivityVerificationError(
            fmt::format("{} is not valid JSON: {}", label, withoutLibraryPrefix(error.what())));
    }
    // Arrays get past this check and are refused further down, with a message of their own.
    if (!value.is_structured())
        throw DeviceMapAdditivityVerificationError(
            fmt::format("{} is not valid JSON: the top level is not an object or an array.", label));
    if (nestsDeeperThan(value, canonicalJSONMaximumDepth))
        throw DeviceMapAdditivityVerificationError(fmt::format("{} is not valid JSON: {}", label, tooDeep()));
    if (!value.is_object())
        throw DeviceMapAdditivityVerificationError(fmt::format("{} root must be a JSON object.", label));
    const auto encoded = canonicalJSONData(value, label);
    // Reordered keys, spaces, a repeated key or a number such as 1.50 all parse, but are written
    // as other bytes. {"b":1,"a":2} comes out as {"a":2,"b":1}, so it first differs at offset 2
    // (expected 0x61, found 0x62).
    if (encoded != bytes)
        throw DeviceMapAdditivityVerificationError(
            fmt::format("{} is not canonical: {}", label, byteDifferenceDescription(encoded, bytes, label)));
    return value;
}

std::optional<std::string> canonicalFragmentData(const Json& value)
{
    if (nestsDeeperThan(value, canonicalJSONMaximumDepth))
        return std::nullopt;
    try {
        return write(value);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::string jsonTypeName(const Json& value)
{
    if (value.is_object())
        return "object";
    if (value.is_array())
        return "array";
    if (value.is_null())
        return "null";
    if (value.is_boolean())
        return "boolean";
    if (value.is_number())
        return "number";
    return "string";
}

std::string jsonValueDescription(const Json& value)
{
    // A string with malformed UTF-8 is described as "<unencodable string>" instead of making the
    // message itself fail.
    if (auto text = canonicalFragmentData(value); text && isValidUtf8(*text))
        return std::move(*text);
    return "<unencodable " + jsonTypeName(value) + ">";
}

// Meant for buffers that differ: when one is the beginning of the other, the loop finds nothing
// and the lengths tell them apart.
std::string byteDifferenceDescription(std::string_view expected, std::string_view found, std::string_view label)
{
    const auto common = std::min(expected.size(), found.size());
    for (size_t i = 0; i < common; ++i) {
        // The casts print bytes above 0x7F as unsigned values, whether or not char is signed.
        if (expected[i] != found[i])
            return fmt::format("{} first differs at byte offset {} (expected 0x{:02X}, found 0x{:02X}).", label, i,
                               static_cast<uint8_t>(expected[i]), static_cast<uint8_t>(found[i]));
    }
    return fmt::format("{} changed byte length from {} to {}.", label, expected.size(), found.size());
}

std::string jsonPath(std::string_view path, std::string_view key)
{
    if (isIdentifierKey(key))
        return fmt::format("{}.{}", path, key);
    std::string escaped;
    // Escaping the backslash as well as the quotation mark keeps different keys apart: a"b gives
    // ["a\"b"], while a\"b gives ["a\\\"b"].
    for (char c : key) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else
            escaped += c;
    }
    return fmt::format("{}[\"{}\"]", path, escaped);
}

} // namespace ostrel
