/*
 * Reads typed text as a bounded whole number and runs the edit state behind a value box. Both
 * commits follow one pattern: a locked field or unusable text shows the current value again,
 * untouched text just takes over the current value, and typed text that can be read is shown in
 * its final form and returned.
 */
#include "editor/presentation/ValueEntryFields.h"

#include "platform/UnicodeText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace ostrel {
namespace {

// strtod in the C locale whatever the process's locale is, so "12.5" never depends on the desktop.
double strtodC(const char* text, char** end)
{
    // Created once on the first call and kept for the life of the process, so it is not freed.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(text, end, c);
}

} // namespace

std::optional<int64_t> clampedInteger(std::string_view text, IntegerRange range)
{
    std::string s = trimmingWhitespaceAndNewlines(text);
    for (auto& c : s)
        if (c == ',')
            c = '.';
    if (s.empty())
        return std::nullopt;
    // strtod also reads hexadecimal, "inf" and "nan": only a decimal number in the plain form counts.
    for (const char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double number = strtodC(s.c_str(), &end);
    // The number must use up the whole text: "1,234.5" has become "1.234.5", where strtod stops at
    // the second point. "1e999" overflows to infinity and is refused too.
    if (end != s.c_str() + s.size() || end == s.c_str() || !std::isfinite(number))
        return std::nullopt;
    const double rounded = std::round(number); // halves away from zero
    // Comparing as doubles first matters, since converting a double outside the int64_t range is
    // undefined.
    if (rounded <= double(range.lower))
        return range.lower;
    if (rounded >= double(range.upper))
        return range.upper;
    return int64_t(rounded);
}

std::string decimalText(int64_t value)
{
    return std::to_string(value);
}

void PersistentValueEditingState::synchronise(const std::string& value, bool focused)
{
    // Must be asked before sourceText changes, or the arriving value would itself look like
    // typing.
    const bool editing = focused && hasTyped();
    sourceText = value;
    if (!editing)
        text = value;
}

std::optional<int64_t> PersistentValueEditingState::commitInteger(int64_t value, IntegerRange range, bool editable)
{
    if (!editable) {
        *this = showing(decimalText(value));
        return std::nullopt;
    }
    if (!hasTyped()) {
        synchronise(decimalText(value), false);
        return std::nullopt;
    }
    // Typing 300 into a 0 to 127 field both shows and returns 127.
    const auto read = clampedInteger(text, range);
    *this = showing(decimalText(read ? *read : value));
    return read;
}

PersistentValueEditingState::UnitCommit
PersistentValueEditingState::commitUnit(const std::string& value,
                                        const std::optional<std::vector<std::string>>& measuredTexts, bool editable)
{
    if (!editable || !measuredTexts) {
        *this = showing(value);
        return {};
    }
    if (!hasTyped()) {
        synchronise(value, false);
        return {};
    }
    auto match = ParameterUnitValueMatch::match(text, *measuredTexts);
    if (!match) {
        *this = showing(value);
        return {std::nullopt, true};
    }
    *this = showing(match->displayText);
    // The display text was copied just above, so the match can be moved out now.
    return {std::move(match), false};
}

} // namespace ostrel
