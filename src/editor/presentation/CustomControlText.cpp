/*
 * Reads a control's range out of the effect's parameters and turns its stored name and labels into
 * display text. The display name is the user's name if there is a real one, otherwise the first
 * label that is not a placeholder. The LCD text goes the other way: the value's place in the range
 * picks one label, whose markers are then filled with numbers. The functions keep no state.
 */
#include "editor/presentation/CustomControlText.h"

#include "platform/UnicodeText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ostrel {
namespace {

// Every run of `marker` replaced by `number` as one unit.
std::string replaceRuns(const std::string& text, char marker, const std::string& number)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // The whole run is consumed before the number is written, so "@@@" with 25 gives "25" and
        // not "252525".
        if (text[i] == marker) {
            while (i < text.size() && text[i] == marker)
                ++i;
            out += number;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string withoutMarkers(std::string text)
{
    std::erase(text, '@');
    std::erase(text, '$');
    return trimmingWhitespaceAndNewlines(text);
}

bool isASCIILetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The device's unset range labels name the word "Range" on its own or joined in camel case
// ("LowRange"); a word that merely holds the letters ("ORANGE", "Strange") is a real label.
bool namesRangeWord(const std::string& text)
{
    const auto lower = lowercased(text);
    if (lower.size() != text.size()) // outside ASCII the positions would not line up: compare as words only
        return lower == "range";
    // A hit inside another word does not end the search: in "Strange Range" the first hit fails
    // because a letter precedes its lowercase r, and the second one matches.
    for (size_t at = lower.find("range"); at != std::string::npos; at = lower.find("range", at + 1)) {
        const size_t end = at + 5;
        const bool startsWord = at == 0 || !isASCIILetter(text[at - 1]) ||
                                (text[at] == 'R' && text[at - 1] >= 'a' && text[at - 1] <= 'z');
        const bool endsWord = end == text.size() || !isASCIILetter(text[end]) || (text[end] >= 'A' && text[end] <= 'Z');
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

CustomControlRange customControlRange(const std::optional<PCMEffect>& effect, int control)
{
    // Each control takes three consecutive entries in the order Low, High, Mid: ADJUST 13 to 15,
    // index 0 16 to 18, index 3 25 to 27. If the last of the three is missing, the default range
    // is returned whole.
    const int p = control == PCMCustomControl::adjustID ? 13 : 16 + 3 * control;
    if (!effect || p < 0 || size_t(p + 2) >= effect->type2Parameters.size())
        return {};
    // Capping comes before the narrowing: 300 reads as 255, where a bare conversion to uint8_t
    // would wrap to 44.
    const auto capped = [&](int at) { return uint8_t(std::min<int>(effect->type2Parameters[size_t(at)], 255)); };
    return {capped(p), capped(p + 1), capped(p + 2)};
}

std::optional<std::string> customControlUserName(const PCMCustomControl& control, int index)
{
    const auto name = trimmingWhitespaceAndNewlines(control.name);
    // The index counts from 0 and the default name from 1, so index 0 rejects "custom control 1"
    // but accepts "Custom Control 2" as a user's name.
    if (name.empty() || containsIgnoringCase(name, "is patched to") || containsIgnoringCase(name, "unassigned") ||
        lowercased(name) == lowercased("Custom Control " + std::to_string(index + 1)))
        return std::nullopt;
    return name;
}

std::optional<std::string> customControlDisplayName(const PCMCustomControl& control, int index)
{
    if (auto name = customControlUserName(control, index))
        return name;
    // The order matters, since the first usable label from the Low end becomes the name. A label
    // made up only of markers is empty once cleaned and is passed over.
    for (const auto* label :
         {&control.lowLabel, &control.lowRangeLabel, &control.midLabel, &control.highRangeLabel, &control.highLabel}) {
        auto cleaned = withoutMarkers(*label);
        if (cleaned.empty())
            continue;
        static constexpr std::array<std::string_view, 3> placeholders{"LowLabel", "HighLabel", "MidLabel"};
        const bool placeholder = std::any_of(placeholders.begin(), placeholders.end(),
                                             [&](std::string_view word) { return containsIgnoringCase(cleaned, word); }) ||
                                 namesRangeWord(cleaned);
        if (!placeholder)
            return cleaned;
    }
    return std::nullopt;
}

std::string customControlLCDText(const PCMCustomControl& labels, uint8_t value, CustomControlRange range)
{
    const int lo = std::min(range.low, range.high), hi = std::max(range.low, range.high);
    const int v = std::clamp<int>(value, lo, hi);
    const std::string* chosen = nullptr;
    // Low is tested first, so it wins when it equals High or Mid. The comparisons use the stored
    // ends, not lo and hi, so an inverted control still shows its Low label at its Low value.
    if (v == range.low)
        chosen = &labels.lowLabel;
    else if (v == range.high)
        chosen = &labels.highLabel;
    else if (v == range.mid)
        chosen = &labels.midLabel;
    else {
        // Between the ends: the range label of the side of Mid the value lies on, seen from Low.
        const bool inverted = range.low > range.high;
        // With Low 100, Mid 60 and High 20, a value of 80 is on Low's side and 40 on High's.
        const bool lowSide = inverted ? v > range.mid : v < range.mid;
        chosen = lowSide ? &labels.lowRangeLabel : &labels.highRangeLabel;
    }
    if (chosen->empty())
        return std::to_string(v);
    // In a 0 / 127 / 64 range a value of 50 turns "@" into "50" and "$" into "-14". Both use the
    // clamped value.
    auto text = replaceRuns(*chosen, '@', std::to_string(std::abs(v - int(range.low))));
    text = replaceRuns(text, '$', std::to_string(v - int(range.mid)));
    return trimmingWhitespaceAndNewlines(text);
}

} // namespace ostrel
