#include "devicemap/DeviceMapDecodingError.h"
#include "devicemap/DeviceMapDirectReading.h"
#include "devicemap/DeviceMapDocument.h"
#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace ostrel {
namespace {

using testsupport::SyntheticDeviceMap;

std::span<const uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A document, or the text of the failure.
using Outcome = std::variant<DeviceMapDocument, std::string>;

Outcome generalOutcome(const std::string& text)
{
    try {
        return devicemapjson::decode<DeviceMapDocument>(parseDeviceMapJson(bytesOf(text)));
    } catch (const DeviceMapDecodingError& error) {
        return std::string(error.what());
    }
}

Outcome loaderOutcome(const std::string& text)
{
    try {
        return DeviceMapDocument::decode(bytesOf(text));
    } catch (const DeviceMapDecodingError& error) {
        return std::string(error.what());
    }
}

const std::string& canonicalMap()
{
    static const std::string text = [] {
        SyntheticDeviceMap map;
        map.addAllLayers();
        map.recount();
        return map.encode().bytes;
    }();
    return text;
}

std::string replacedOnce(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string replacedLast(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.rfind(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(DeviceMapDirectReading, ReadsTheCanonicalMapAsTheGeneralReaderDoes)
{
    const auto direct = readDeviceMapDocumentDirectly(bytesOf(canonicalMap()));
    ASSERT_TRUE(direct);
    const auto general = generalOutcome(canonicalMap());
    ASSERT_TRUE(std::holds_alternative<DeviceMapDocument>(general));
    EXPECT_EQ(*direct, std::get<DeviceMapDocument>(general));
    EXPECT_TRUE(direct->tempoValueText && direct->factoryEditBuffers && direct->displayDependencies &&
                direct->displayFormulas && direct->independentDisplays);
}

// Inputs that two JSON readers could read apart, and failures whose wording only the general
// reader has: the direct reader steps aside, and loading gives exactly what the general reader
// gives, document or message.
TEST(DeviceMapDirectReading, LeavesEveryDoubtfulOrBadMapToTheGeneralReader)
{
    const std::string& base = canonicalMap();
    const std::string schema = "\"schemaVersion\":1";
    const std::string firstName = "\"name\":\"";
    const std::string cases[] = {
        replacedOnce(base, firstName, "\"name\":\"Earlier\"," + firstName),    // a repeated key: the last counts
        replacedOnce(base, "{\"algorithms\":", "{\"zzz\":1,\"algorithms\":"),  // keys out of order
        replacedLast(base, "\"texts\":[", "\"texts\":[],\"texts\":["),         // in the last value-text table
        replacedOnce(base, schema, "\"schemaVersion\":100000000000000000000"), // beyond 64 bits
        replacedOnce(base, schema, "\"schemaVersion\":1.0"),
        replacedOnce(base, schema, "\"schemaVersion\":1e999"),
        replacedOnce(base, schema, "\"schemaVersion\":null"),
        replacedOnce(base, schema, "\"schemaVersion\":\"1\""),
        replacedOnce(base, firstName, firstName + "\\ud800"), // half a surrogate pair
        replacedOnce(base, firstName, firstName + "\xC3("),   // not UTF-8
        replacedOnce(base, firstName, firstName + "\t"),      // a raw control character
        "\xEF\xBB\xBF" + base,                                // a byte-order mark
        base + " {}",
        base.substr(0, base.size() / 2),
        "[]",
        "",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(readDeviceMapDocumentDirectly(bytesOf(text)));
        EXPECT_EQ(loaderOutcome(text), generalOutcome(text));
    }
    // The repeated keys and the unlisted key change nothing the general reader keeps.
    EXPECT_EQ(loaderOutcome(cases[0]), generalOutcome(base));
    EXPECT_EQ(loaderOutcome(cases[1]), generalOutcome(base));
    EXPECT_EQ(loaderOutcome(cases[2]), generalOutcome(base));
}

} // namespace
} // namespace ostrel
