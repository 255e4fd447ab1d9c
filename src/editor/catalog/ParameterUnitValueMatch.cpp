/*
 * Finds the raw value whose display text fits what a user typed; the raw value is the position in
 * the list of display texts. match first looks for the same text and only then compares numbers.
 * parseNumber splits a text into number and unit, and normalizedUnit brings related units to one
 * scale, so that "1.2 kHz" can be compared with "1200 Hz". Text that cannot be read yields an
 * empty result.
 */
#include "editor/catalog/ParameterUnitValueMatch.h"

#include "platform/UnicodeText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// Raw values are 16 bits: display texts beyond that can never be chosen.
constexpr size_t rawValueLimit = 65536;

bool isLineTerminator(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Accepts ASCII digits only, the ones std::from_chars can read later.
bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), text) != words.end();
}

} // namespace

// Returns the kind of unit and the factor that brings a number to that kind's base: "khz" gives
// "hz" and 1000. An empty unit is valid and gets an empty kind, while an unknown one gives
// nothing.
std::optional<ParameterUnitValueMatch::NormalizedUnit> ParameterUnitValueMatch::normalizedUnit(std::string_view unit)
{
    const std::string text = lowercased(trimmingWhitespaceAndNewlines(unit));
    const auto contains = [&](std::string_view word) { return text.find(word) != std::string::npos; };
    if (text.empty())
        return NormalizedUnit{"", 1};
    if (contains("%"))
        return NormalizedUnit{"%", 1};
    if (contains("bpm"))
        return NormalizedUnit{"bpm", 1};
    // Must come before the "hz" test, which "khz" would pass as well; 2 kHz would then count as 2
    // Hz.
    if (contains("khz"))
        return NormalizedUnit{"hz", 1000};
    if (contains("hz"))
        return NormalizedUnit{"hz", 1};
    if (contains("db"))
        return NormalizedUnit{"db", 1};
    // From here on the whole text has to match, since a search for "s" or "m" would hit many other
    // words.
    if (text == "ms")
        return NormalizedUnit{"ms", 1};
    if (isOneOf(text, {"us", "\u00B5s"})) // the micro sign, not the Greek letter mu
        return NormalizedUnit{"ms", 0.001};
    if (isOneOf(text, {"s", "sec", "second", "seconds"}))
        return NormalizedUnit{"ms", 1000};
    if (isOneOf(text, {"m", "meter", "meters", "metre", "metres"}))
        return NormalizedUnit{"meters", 1};
    if (text == "x")
        return NormalizedUnit{"x", 1};
    // Lets a ratio be written with or without a space: "4:1" and "4 : 1" both leave a unit that
    // reduces to ":1".
    std::string withoutSpaces = text;
    std::erase(withoutSpaces, ' ');
    if (withoutSpaces == ":1")
        return NormalizedUnit{":1", 1};
    return std::nullopt;
}

std::optional<ParameterUnitValueMatch::ParsedNumber> ParameterUnitValueMatch::parseNumber(std::string_view input)
{
    std::string prepared = trimmingWhitespaceAndNewlines(input);
    // "1,5 s" is read as 1.5 and scaled to 1500 ms, while "1,000" is read as 1.
    std::replace(prepared.begin(), prepared.end(), ',', '.'); // a decimal comma; no thousands separators
    const std::u32string text = decodeUtf8(prepared);

    // The number: an optional sign, then digits with an optional point and further digits, or a
    // point followed by digits. Then the unit, everything after the number and its spaces.
    size_t i = 0;
    while (i < text.size() && isWhitespaceOrNewline(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) {
        negative = text[i] == U'-';
        ++i;
    }
    const size_t digitsStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const bool hasIntegerDigits = i > digitsStart;
    if (i < text.size() && text[i] == U'.') {
        // "5." and ".5" pass, but a point without a digit on either side is no number.
        const size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (!hasIntegerDigits && i == fractionStart)
            return std::nullopt;
    } else if (!hasIntegerDigits) {
        return std::nullopt;
    }
    // The sign stays out, because std::from_chars does not accept a plus; it is applied again
    // below.
    const std::string digits = encodeUtf8(std::u32string_view(text).substr(digitsStart, i - digitsStart));

    size_t unitStart = i;
    while (unitStart < text.size() && isWhitespaceOrNewline(text[unitStart]))
        ++unitStart;
    size_t unitEnd = text.size();
    while (unitEnd > unitStart && isWhitespaceOrNewline(text[unitEnd - 1]))
        --unitEnd;
    const std::u32string_view unit = std::u32string_view(text).substr(unitStart, unitEnd - unitStart);
    // The unit is one line: a line break inside it means the text is no typed value.
    if (std::any_of(unit.begin(), unit.end(), isLineTerminator))
        return std::nullopt;

    double magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const double number = negative ? -magnitude : magnitude;
    if (!std::isfinite(number))
        return std::nullopt;

    const auto normalized = normalizedUnit(encodeUtf8(unit));
    if (!normalized)
        return std::nullopt;
    const double scaled = number * normalized->factor;
    if (!std::isfinite(scaled))
        return std::nullopt;
    // Both forms are kept: match compares the scaled one if a unit was typed and the plain one if
    // not.
    return ParsedNumber{scaled, number, normalized->kind};
}

std::optional<ParameterUnitValueMatch> ParameterUnitValueMatch::match(std::string_view typedText,
                                                                      const std::vector<std::string>& displayTexts)
{
    const std::string typed = trimmingWhitespaceAndNewlines(typedText);
    if (typed.empty())
        return std::nullopt;

    // Keeps every index within 16 bits, so the casts to uint16_t lose nothing.
    const size_t count = std::min(displayTexts.size(), rawValueLimit);
    // Comes first so that texts without a number, such as a word, can be chosen too. Among equal
    // texts the lowest raw value wins.
    for (size_t i = 0; i < count; ++i) {
        std::string display = trimmingWhitespaceAndNewlines(displayTexts[i]);
        if (display == typed)
            return ParameterUnitValueMatch{uint16_t(i), std::move(display), false};
    }

    const auto wanted = parseNumber(typed);
    if (!wanted || displayTexts.empty())
        return std::nullopt;

    std::optional<size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < count; ++i) {
        const auto candidate = parseNumber(displayTexts[i]);
        if (!candidate)
            continue;
        double distance = 0;
        // With a unit, only texts of the same kind compete: "1.1 kHz" is 300 away from "800 Hz"
        // and 100 from "1.0 kHz", so the latter wins. Without one, the bare numbers are compared
        // whatever unit is displayed.
        if (!wanted->unitKind.empty()) {
            if (candidate->unitKind != wanted->unitKind)
                continue;
            distance = std::fabs(candidate->scaled - wanted->scaled);
        } else {
            distance = std::fabs(candidate->number - wanted->number);
        }
        // The strict comparison lets the lowest raw value win a tie.
        if (std::isfinite(distance) && (!best || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    // Reached when no display text has a readable number, or none has the typed kind of unit.
    if (!best)
        return std::nullopt;
    // The last value is true only if the number differs: "0.5 s" typed for "500 ms" has distance 0
    // and gives false.
    return ParameterUnitValueMatch{uint16_t(*best), trimmingWhitespaceAndNewlines(displayTexts[*best]),
                                   bestDistance > 0};
}

} // namespace ostrel
