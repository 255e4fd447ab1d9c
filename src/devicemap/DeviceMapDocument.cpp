#include "devicemap/DeviceMapDocument.h"

#include "devicemap/DeviceMapDirectReading.h"
#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

#include <string_view>

namespace ostrel {

using namespace devicemapjson;

void to_json(nlohmann::json& j, const DeviceMapSource& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSource& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapProvenance& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapProvenance& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapCounts& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapDocument& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDocument& value)
{
    readRecord(j, value);
}

nlohmann::json parseDeviceMapJson(std::span<const uint8_t> bytes)
{
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for any JSON reading ("1e999").
        // The library prefixes its own error identifier; the reader only needs the position.
        std::string_view text = error.what();
        if (const auto close = text.find("] "); text.starts_with("[json.exception") && close != text.npos)
            text.remove_prefix(close + 2);
        throw DeviceMapDecodingError("the file is not valid JSON (" + std::string(text) + ").");
    }
}

namespace {

DeviceMapDocument decodeDocument(std::span<const uint8_t> bytes, bool followedByPadding)
{
    // A well-formed map, read at every start, is read without a general JSON tree; the general
    // reader decides everything else and words every failure.
    if (auto document = readDeviceMapDocumentDirectly(bytes, followedByPadding))
        return std::move(*document);
    return devicemapjson::decode<DeviceMapDocument>(parseDeviceMapJson(bytes));
}

} // namespace

DeviceMapDocument DeviceMapDocument::decode(std::span<const uint8_t> bytes)
{
    return decodeDocument(bytes, false);
}

DeviceMapDocument DeviceMapDocument::decodeFollowedByPadding(std::span<const uint8_t> bytes)
{
    return decodeDocument(bytes, true);
}

} // namespace ostrel
