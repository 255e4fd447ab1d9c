#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A value typed the way the device displays it ("1.5 s", "250ms", "-12 dB", "Off"), matched to
// the raw value whose display text it names or, by number and unit, comes nearest to.
struct ParameterUnitValueMatch {
    uint16_t rawValue = 0;
    std::string displayText;
    bool snapped = false;

    struct ParsedNumber {
        double scaled = 0;    // in the unit kind's base unit ("1.5 s" -> 1500 ms)
        double number = 0;    // as written
        std::string unitKind; // empty when the text has no unit
        friend bool operator==(const ParsedNumber&, const ParsedNumber&) = default;
    };
    struct NormalizedUnit {
        std::string kind;
        double factor = 1;
        friend bool operator==(const NormalizedUnit&, const NormalizedUnit&) = default;
    };

    // displayTexts[i] is the device's text for raw value i.
    static std::optional<ParameterUnitValueMatch> match(std::string_view typed,
                                                        const std::vector<std::string>& displayTexts);
    static std::optional<ParsedNumber> parseNumber(std::string_view text);
    static std::optional<NormalizedUnit> normalizedUnit(std::string_view unit);

    friend bool operator==(const ParameterUnitValueMatch&, const ParameterUnitValueMatch&) = default;
};

} // namespace ostrel
