/*
 * Checks that device map text passes only when its bytes equal the canonical form of the value
 * they describe, and that a refusal says exactly why. The cases go through a helper that turns the
 * reader's exception into text, so an empty string stands for acceptance. Syntax errors, wrong
 * roots and excessive nesting follow, then the helpers that word byte differences, type names,
 * values and member paths.
 */
#include "devicemap/DeviceMapCanonicalJSON.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Json = nlohmann::json;

// Only DeviceMapAdditivityVerificationError is turned into text; another kind of exception leaves
// the helper and fails the calling test.
std::string checkFailure(std::string_view bytes, std::string_view label = "Device map")
{
    try {
        canonicalJSONObject(bytes, label);
        return {};
    } catch (const DeviceMapAdditivityVerificationError& error) {
        return error.message;
    }
}

TEST(DeviceMapCanonicalJSON, CanonicalBytesReadBackUnchanged)
{
    const std::string documents[] = {
        R"({})",
        R"({"a":[]})",
        R"({"a":1,"b":-2,"c":0.25,"d":1.0,"e":1e+100,"f":18446744073709551615})",
        R"({"back":"a\\b","path":"captures/phase-f/phase-f-manifest.json","quote":"say \"hi\""})",
        "{\"control\":\"\\u0001\\n\\t\",\"text\":\"Caf\xC3\xA9 \xE2\x80\x93 \xE5\xAE\xA4\"}",
        R"({"A":1,"B":2,"a":3,"b":{"x":[true,false,null]}})",
    };
    for (const auto& bytes : documents) {
        EXPECT_EQ(checkFailure(bytes), "") << bytes;
        // Reading and writing back must restore the same bytes, including sorted keys, plain
        // slashes, raw UTF-8 and the fraction of 1.0.
        EXPECT_EQ(canonicalJSONData(canonicalJSONObject(bytes, "Device map"), "Device map"), bytes);
    }
    EXPECT_EQ(canonicalJSONData(Json{{"url", "a/b"}}, "x"), R"({"url":"a/b"})");
}

TEST(DeviceMapCanonicalJSON, WhereNonCanonicalBytesFirstDiffer)
{
    const std::string canonical = R"({"a":1,"b":"x/y"})";
    // The first 17 bytes agree, so there is no differing byte to point at and the report falls
    // back to the lengths, 17 and 18.
    EXPECT_EQ(checkFailure(canonical + "\n"), "Device map is not canonical: Device map changed byte length from " +
                                                  std::to_string(canonical.size()) + " to " +
                                                  std::to_string(canonical.size() + 1) + ".");
    EXPECT_EQ(checkFailure("{\n\"a\":1}"),
              "Device map is not canonical: Device map first differs at byte offset 1 (expected 0x22, found 0x0A).");
    // Keys out of order: the report lands inside the first misplaced key.
    EXPECT_EQ(checkFailure(R"({"b":1,"a":2})"),
              "Device map is not canonical: Device map first differs at byte offset 2 (expected 0x61, found 0x62).");
    // Sorting puts "a" before "ab", so the texts part at offset 3, where the canonical form closes
    // the key and the input goes on with b.
    EXPECT_EQ(checkFailure(R"({"ab":1,"a":2})"),
              "Device map is not canonical: Device map first differs at byte offset 3 (expected 0x22, found 0x62).");
    // An escaped slash reads correctly but is not the canonical form.
    EXPECT_EQ(checkFailure(R"({"a":"x\/y"})"),
              "Device map is not canonical: Device map first differs at byte offset 7 (expected 0x2F, found 0x5C).");
    EXPECT_NE(checkFailure(R"({"a":1E5})"), "");
    EXPECT_NE(checkFailure(R"({"a":-0})"), "");
    EXPECT_NE(checkFailure(R"({"a":1,"a":1})"), ""); // a repeated key
}

TEST(DeviceMapCanonicalJSON, WhatIsNotAnObject)
{
    EXPECT_EQ(checkFailure("[1]", "Candidate device map"), "Candidate device map root must be a JSON object.");
    // A bare number or string is reported as invalid JSON, while an array gets the root message
    // above. 1e999 is refused because it overflows a double.
    for (const char* bytes : {"1", "\"text\"", "", "{", "{\"a\":}", "nul", "{\"a\":\"\xFF\"}", "{\"a\":1e999}"})
        EXPECT_TRUE(checkFailure(bytes, "Ancestor device map").starts_with("Ancestor device map is not valid JSON: "))
            << bytes << ": " << checkFailure(bytes, "Ancestor device map");
}

TEST(DeviceMapCanonicalJSON, NestingIsCapped)
{
    // The outer object is one level, so depth - 1 arrays complete the count. A depth of 0 would
    // wrap the unsigned subtraction.
    const auto nested = [](size_t depth) {
        return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    EXPECT_EQ(checkFailure(nested(512)), "");
    EXPECT_EQ(checkFailure(nested(513)), "Device map is not valid JSON: values are nested more than 512 levels deep.");
    EXPECT_EQ(checkFailure(nested(100000)),
              "Device map is not valid JSON: values are nested more than 512 levels deep.");
    // Wrapping an empty array 600 times gives 601 levels without using the parser, so this shows
    // that writing has a cap too. The fragment writer reports it by an empty result, the document
    // writer by throwing.
    Json deep = Json::array();
    for (int i = 0; i < 600; ++i)
        deep = Json::array({deep});
    EXPECT_FALSE(canonicalFragmentData(deep));
    EXPECT_THROW(canonicalJSONData(deep, "Deep"), DeviceMapAdditivityVerificationError);
}

TEST(DeviceMapCanonicalJSON, ByteDifferences)
{
    EXPECT_EQ(byteDifferenceDescription("abc", "abcd", "X"), "X changed byte length from 3 to 4.");
    EXPECT_EQ(byteDifferenceDescription("abcd", "abc", "X"), "X changed byte length from 4 to 3.");
    // The lengths differ here too, but a differing byte within the common part takes precedence
    // over them.
    EXPECT_EQ(byteDifferenceDescription("abc", "aXcd", "X"),
              "X first differs at byte offset 1 (expected 0x62, found 0x58).");
    // Bytes must be read as unsigned and padded to two digits: 0xFF is negative in a signed char,
    // and 0x0F has a leading zero.
    EXPECT_EQ(byteDifferenceDescription("\xFF", "\x0F", "X"),
              "X first differs at byte offset 0 (expected 0xFF, found 0x0F).");
}

TEST(DeviceMapCanonicalJSON, TypeNamesAndValueTexts)
{
    EXPECT_EQ(jsonTypeName(Json(true)), "boolean");
    EXPECT_EQ(jsonTypeName(Json(false)), "boolean");
    EXPECT_EQ(jsonTypeName(Json(0)), "number");
    EXPECT_EQ(jsonTypeName(Json(1.5)), "number");
    EXPECT_EQ(jsonTypeName(Json(nullptr)), "null");
    EXPECT_EQ(jsonTypeName(Json("1")), "string");
    EXPECT_EQ(jsonTypeName(Json::object()), "object");
    EXPECT_EQ(jsonTypeName(Json::array()), "array");
    EXPECT_EQ(jsonValueDescription(Json("a/\"b\"")), R"("a/\"b\"")");
    EXPECT_EQ(jsonValueDescription(Json(nullptr)), "null");
    EXPECT_EQ(jsonValueDescription(Json(100)), "100");
    EXPECT_EQ(jsonValueDescription(Json{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})");
}

TEST(DeviceMapCanonicalJSON, PathsOfMembers)
{
    struct Case {
        const char* key;
        const char* path;
    };
    // A key follows a dot when it starts with a letter, _ or $ and goes on with letters, digits or
    // hyphens. The other keys go into brackets as an escaped JSON string, so a dot or bracket
    // inside a key can't be mistaken for path syntax.
    const Case cases[] = {
        {"ancestorDeviceMapSHA256", "$.ancestorDeviceMapSHA256"},
        {"tempo-value", "$.tempo-value"},
        {"_x", "$._x"},
        {"$x", "$.$x"},
        {"x9", "$.x9"},
        {"Caf\xC3\xA9", "$.Caf\xC3\xA9"},
        {"a\xE2\x88\x9A", "$[\"a\xE2\x88\x9A\"]"}, // a mathematical sign is no letter
        {"1abc", R"($["1abc"])"},
        {"-a", R"($["-a"])"},
        {"a b", R"($["a b"])"},
        {"a.b", R"($["a.b"])"},
        {"a[0]", R"($["a[0]"])"},
        {"", R"($[""])"},
        {"say \"x\"", R"($["say \"x\""])"},
        {"a\\b", R"($["a\\b"])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonPath("$", c.key), c.path) << c.key;
    EXPECT_EQ(jsonPath("$.algorithms[3]", "maximum"), "$.algorithms[3].maximum");
}

} // namespace
} // namespace ostrel
