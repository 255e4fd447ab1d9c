/*
 * Turns a raw value or a parameter address into log text.
 */
#include "editor/session/core/RawParameterValueText.h"

#include <fmt/format.h>

namespace ostrel {

std::string rawParameterValueText(const PCMParameterValue& value)
{
    const uint16_t raw = value.absoluteValue();
    if (!value.tempoMode)
        return std::to_string(raw);
    // A tempo value packs two numbers: 36 gives 36 >> 5 = 1 and 36 & 0x1F = 4, hence "1/4 tempo".
    return fmt::format("{}/{} tempo", uint8_t(raw >> 5), raw & 0x1F);
}

std::string parameterAddressText(uint8_t type, int offset)
{
    return fmt::format("Type {}, offset {}", type, offset);
}

} // namespace ostrel
