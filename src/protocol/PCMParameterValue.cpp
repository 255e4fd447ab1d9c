/*
 * Converts a parameter value between its stored bytes, the message form and JSON. The arithmetic
 * goes through stored() and store(), which join and split the two bytes, so numerator, denominator
 * and absolute value are all views of the same 16 bits. Both JSON readers share readValue, which
 * also repacks the older tempo layout.
 */
#include "protocol/PCMParameterValue.h"

#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

uint16_t stored(const PCMParameterValue& v)
{
    return uint16_t(v.highByte << 8 | v.lowByte);
}

void store(PCMParameterValue& v, uint16_t s)
{
    v.lowByte = uint8_t(s & 0xFF);
    v.highByte = uint8_t(s >> 8);
}

// The two parts of a packed fraction: 3/4 is 3 * 32 + 4 = 100, so lowByte is 100 and highByte 0.
constexpr uint16_t denominatorMask = 0x001F;
constexpr uint16_t numeratorMask = 0x1FE0;

} // namespace

PCMParameterValue PCMParameterValue::fromAbsoluteValue(uint16_t value)
{
    PCMParameterValue result;
    store(result, value);
    return result;
}

PCMParameterValue PCMParameterValue::fromTempo(uint8_t numerator, uint8_t denominator)
{
    PCMParameterValue result;
    result.tempoMode = true;
    // The mask keeps a denominator above 31 from spilling into the numerator. The largest result,
    // 255 * 32 + 31 = 8191, fits in 16 bits.
    store(result, uint16_t(numerator * 32 + (denominator & 0x1F)));
    return result;
}

PCMParameterValue PCMParameterValue::fromMessage(bool messageTempoMode, uint16_t messageValue)
{
    // The message keeps the parts in separate bytes: 0x0403 is numerator 3 and denominator 4,
    // stored as 100.
    if (messageTempoMode)
        return fromTempo(uint8_t(messageValue & 0xFF), uint8_t((messageValue >> 8) & 0x1F));
    return fromAbsoluteValue(messageValue);
}

uint16_t PCMParameterValue::absoluteValue() const
{
    return stored(*this);
}

void PCMParameterValue::setAbsoluteValue(uint16_t value)
{
    tempoMode = false;
    store(*this, value);
}

uint8_t PCMParameterValue::numerator() const
{
    return uint8_t((stored(*this) & numeratorMask) >> 5);
}

void PCMParameterValue::setNumerator(uint8_t numerator)
{
    store(*this, uint16_t((stored(*this) & denominatorMask) | uint16_t(numerator) << 5));
}

uint8_t PCMParameterValue::denominator() const
{
    return uint8_t(stored(*this) & denominatorMask);
}

void PCMParameterValue::setDenominator(uint8_t denominator)
{
    store(*this, uint16_t((stored(*this) & numeratorMask) | (denominator & denominatorMask)));
}

uint16_t PCMParameterValue::messageValue() const
{
    // The reverse of fromMessage: a stored 100 goes out as 4 * 256 + 3 = 1027. Bits 13-15 of a
    // tempo value are dropped.
    if (tempoMode)
        return uint16_t(denominator() << 8 | numerator());
    return stored(*this);
}

void to_json(nlohmann::json& j, const PCMParameterValue& value)
{
    j = nlohmann::json{{"tempoMode", value.tempoMode}, {"lowByte", value.lowByte}, {"highByte", value.highByte}};
    // Without the marker, 32/4, packed as 1028 with both bytes 4, would be read back as the older
    // form of 4/4. Plain values need no marker, as readValue repacks only tempo values.
    if (value.tempoMode)
        j[storedTempoFormKey] = true;
}

namespace {

template <class Json> PCMParameterValue readValue(const Json& j)
{
    using namespace jsonfields;
    const bool tempoMode = boolean(member(j, "tempoMode"));
    const uint8_t lowByte = byte(member(j, "lowByte"));
    const uint8_t highByte = byte(member(j, "highByte"));
    bool storedForm = false;
    // A missing marker counts as false, so older files still load.
    if (const auto marker = present(j, storedTempoFormKey))
        storedForm = boolean(*marker);
    // Written before tempo values were kept packed: lowByte the numerator, highByte the denominator.
    if (tempoMode && highByte >= 4 && !storedForm)
        return PCMParameterValue::fromTempo(lowByte, highByte);
    // Reached by plain values, marked tempo values and unmarked ones with a highByte below 4.
    return PCMParameterValue{tempoMode, lowByte, highByte};
}

} // namespace

void from_json(const nlohmann::json& j, PCMParameterValue& value)
{
    value = readValue(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCMParameterValue& value)
{
    value = readValue(j);
}

} // namespace ostrel
