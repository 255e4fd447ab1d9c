/*
 * Converts the display formula records to and from JSON and does the size arithmetic of a size
 * scale. Record conversions go through the shared writeRecord and readRecord, while a rule is
 * stored as a text found in one table for both directions. nForSize() feeds sizeClass(), and both
 * report an unusable size or an overflow as nothing instead of a number.
 */
#include "devicemap/DeviceMapDisplayFormulas.h"

#include "devicemap/DeviceMapArithmetic.h"
#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;
namespace arithmetic = devicemaparithmetic;

void to_json(nlohmann::json& j, const DeviceMapDisplayFormulaCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayFormulaCounts& value)
{
    readRecord(j, value);
}

// The list n wins over nOffset when both are present: a size past the end of the list gives
// nothing and does not fall back to the offset.
std::optional<int64_t> DeviceMapSizeScale::nForSize(int64_t size) const
{
    if (size < 0)
        return std::nullopt;
    if (n) {
        if (static_cast<uint64_t>(size) < n->size())
            return (*n)[static_cast<size_t>(size)];
        return std::nullopt;
    }
    if (!nOffset)
        return std::nullopt;
    return arithmetic::add(size, *nOffset);
}

// The division drops the remainder before multiplying: with nOffset 8 and classMultiplier 2, size
// 40 gives n 48, then 3, then 6, while size 39 gives n 47, then 2, then 4.
std::optional<int64_t> DeviceMapSizeScale::sizeClass(int64_t size) const
{
    const auto value = nForSize(size);
    if (!value)
        return std::nullopt;
    return arithmetic::multiply(*value / 16, classMultiplier);
}

void to_json(nlohmann::json& j, const DeviceMapSizeScale& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSizeScale& value)
{
    readRecord(j, value);
}

namespace {
// These texts are the stored form of the rules, so a changed text no longer matches existing maps;
// a new rule needs its own row and a larger array size.
constexpr EnumTexts<DeviceMapDisplayFormulaRule, 5> ruleTexts{{
    {DeviceMapDisplayFormulaRule::masterLevel, "master-level"},
    {DeviceMapDisplayFormulaRule::masterFeedback, "master-feedback"},
    {DeviceMapDisplayFormulaRule::linkSizeSpread, "link-size-spread"},
    {DeviceMapDisplayFormulaRule::linkSizeClass, "link-size-class"},
    {DeviceMapDisplayFormulaRule::sizeClass, "size-class"},
}};
} // namespace

std::string_view rawText(DeviceMapDisplayFormulaRule value)
{
    return ruleTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapDisplayFormulaRule& value)
{
    return ruleTexts.parse(text, value);
}
void to_json(nlohmann::json& j, DeviceMapDisplayFormulaRule value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayFormulaRule& value)
{
    value = decode<DeviceMapDisplayFormulaRule>(j);
}

std::vector<DeviceMapFactoryPresetParameterAddress> DeviceMapDisplayFormula::influencers() const
{
    std::vector<DeviceMapFactoryPresetParameterAddress> addresses;
    // The loop walks pointers to the optionals, so the first dereference tests for presence and
    // the second reaches the address.
    for (const auto* address : {&master, &link, &size})
        if (*address)
            addresses.push_back(**address);
    return addresses;
}

void to_json(nlohmann::json& j, const DeviceMapDisplayFormula& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayFormula& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayFormulas& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayFormulas& value)
{
    readRecord(j, value);
}

} // namespace ostrel
