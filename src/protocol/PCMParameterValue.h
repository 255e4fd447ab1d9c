#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {
namespace jsonfields {
class QuickValue;
}

// One Type 1 parameter value as the effect stores it. The stored quantity S is
// highByte * 256 + lowByte: a plain value is S itself, a tempo value packs
// numerator * 32 + denominator (denominator in bits 0-4, numerator in bits 5-12).
// The parameter-value message carries tempo values as denominator * 256 + numerator instead;
// messageValue() and fromMessage() convert between the two.
struct PCMParameterValue {
    bool tempoMode = false;
    uint8_t lowByte = 0;
    uint8_t highByte = 0;

    static PCMParameterValue fromAbsoluteValue(uint16_t value);
    static PCMParameterValue fromTempo(uint8_t numerator, uint8_t denominator);
    static PCMParameterValue fromMessage(bool messageTempoMode, uint16_t messageValue);

    // S, whatever tempoMode says. Setting it makes the value plain.
    uint16_t absoluteValue() const;
    void setAbsoluteValue(uint16_t value);

    // The fraction's parts, read from S whatever tempoMode says. Setting one keeps the other and
    // tempoMode, and clears bits 13-15.
    uint8_t numerator() const;
    void setNumerator(uint8_t numerator);
    uint8_t denominator() const;
    void setDenominator(uint8_t denominator);

    // The 16-bit value of the parameter-value message.
    uint16_t messageValue() const;

    friend bool operator==(const PCMParameterValue&, const PCMParameterValue&) = default;
};

// Tempo values are written with the key "storedTempoForm": true beside the three fields. Files
// without it may hold the older tempo form (lowByte the numerator, highByte the denominator),
// recognised by a highByte of 4 or more; with it, the fields are always taken as written, so a
// numerator of 32 or more survives a save and a load.
inline constexpr const char* storedTempoFormKey = "storedTempoForm";

void to_json(nlohmann::json& j, const PCMParameterValue& value);
void from_json(const nlohmann::json& j, PCMParameterValue& value);
void readQuickly(const jsonfields::QuickValue& j, PCMParameterValue& value); // the same, read quickly

} // namespace ostrel
