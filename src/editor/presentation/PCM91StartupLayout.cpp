/*
 * Maps the startup layout to and from its stored text, sets the view defaults for it and refits
 * remembered window frames. A rewrite splits the text into numbers, checks them in parseFrameText,
 * places the window with frame and joins the numbers again with wholeNumbersText. When the check
 * or the joining fails, the result is none and the stored text stays untouched.
 */
#include "editor/presentation/PCM91StartupLayout.h"

#include "editor/presentation/CantorelDetailMode.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace ostrel {

namespace {

// Dropping a piece moves the later numbers forward: "10 x 20 " gives {10, 20}.
std::vector<double> numbersOf(std::string_view text)
{
    std::vector<double> numbers;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ')
            ++end;
        // The trailing blank of a frame text leads to an empty piece here. Without this test
        // strtod would stop at its start, which is also its end, and a stray 0 would be added.
        if (end > i) {
            const std::string piece(text.substr(i, end - i));
            char* stop = nullptr;
            // The number must fill the whole piece, so "12px" is dropped. "inf" and "nan" do
            // parse, which is why callers check for finite values.
            const double value = std::strtod(piece.c_str(), &stop);
            // Pieces that are not numbers are dropped; the others keep their order.
            if (stop == piece.c_str() + piece.size())
                numbers.push_back(value);
        }
        i = end;
    }
    return numbers;
}

// Writes one blank after each number, the last included: {2.5, -2.5} becomes "3 -3 ". One unusable
// number rejects the whole list. The bound lies just under the largest 64-bit signed integer,
// about 9.22e18, beyond which llround has no defined result.
std::optional<std::string> wholeNumbersText(const std::vector<double>& numbers)
{
    std::string text;
    for (const double n : numbers) {
        // Halves away from zero; a number that is not finite or does not fit leaves the text alone.
        if (!std::isfinite(n) || std::abs(n) >= 9.2e18)
            return std::nullopt;
        text += std::to_string(std::llround(n)) + " ";
    }
    return text;
}

} // namespace

std::string_view PCM91StartupLayout::rawValue() const
{
    return case_ == Case::compact ? "compact" : "goExpert";
}

// Stricter than stored(): "pro" gives none here, and rawValue never produces it.
std::optional<PCM91StartupLayout> PCM91StartupLayout::fromRawValue(std::string_view raw)
{
    if (raw == "compact")
        return PCM91StartupLayout(Case::compact);
    if (raw == "goExpert")
        return PCM91StartupLayout(Case::goExpert);
    return std::nullopt;
}

PCM91StartupLayout PCM91StartupLayout::stored(const UserDefaults& defaults)
{
    const auto raw = defaults.stringValue(defaultsKey);
    if (raw && (*raw == "goExpert" || *raw == "pro"))
        return Case::goExpert;
    return Case::compact;
}

// The compact layout leaves a stored view mode as it is.
void PCM91StartupLayout::applyViewDefaults(PCM91StartupLayout layout, UserDefaults& defaults)
{
    defaults.set(cantorelDetailModeKey, "simple");
    if (layout.value() == Case::goExpert)
        defaults.set(CantorelPresentationModel::viewModeKey, "expert");
}

CantorelRect PCM91StartupLayout::frame(PCM91StartupLayout layout, const CantorelRect& window,
                                       const CantorelRect& screen)
{
    const auto compact = CantorelPresentationModel::compactSize;
    const auto full = CantorelPresentationModel::fullSize;
    double width = compact.width;
    double height = compact.height;
    if (layout.value() == Case::goExpert) {
        // The compact size is applied last, so it wins over a screen that is smaller than it.
        width = std::max(compact.width, std::min(screen.width, full.width));
        height = std::max(compact.height, std::min(screen.height, full.height));
    }
    // The inner max keeps the upper limit from falling left of the screen. On a screen from 0 to
    // 1000, a window at 700 that becomes 600 wide moves to 400; one that becomes 1200 wide would
    // get the limit -200, which is raised to 0.
    const double x = std::min(std::max(window.x, screen.x), std::max(screen.x, screen.right() - width));
    const double y = std::min(std::max(window.y, screen.y), std::max(screen.y, screen.bottom() - height));
    return {x, y, width, height};
}

std::string PCM91StartupLayout::frameText(const CantorelRect& window, const CantorelRect& screen)
{
    return wholeNumbersText({window.x, window.y, window.width, window.height, screen.x, screen.y, screen.width,
                             screen.height})
        .value_or("");
}

std::optional<PCM91StartupLayout::SavedFrame> PCM91StartupLayout::parseFrameText(std::string_view text)
{
    const auto n = numbersOf(text);
    // Written as !(n > 0) so that NaN is refused as well, which n <= 0 would let through. The loop
    // below then catches infinities.
    if (n.size() < 8 || !(n[6] > 0) || !(n[7] > 0))
        return std::nullopt;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isfinite(n[i]))
            return std::nullopt;
    return SavedFrame{{n[0], n[1], n[2], n[3]}, {n[4], n[5], n[6], n[7]}};
}

std::optional<std::string> PCM91StartupLayout::rewrittenFrameText(std::string_view text, PCM91StartupLayout layout)
{
    // Keeps all the numbers, not just the eight that are parsed, so the screen's frame and
    // anything after it go back into the text. Only the first four are replaced.
    auto n = numbersOf(text);
    const auto saved = parseFrameText(text);
    if (!saved)
        return std::nullopt;
    const auto placed = frame(layout, saved->window, saved->screen);
    n[0] = placed.x;
    n[1] = placed.y;
    n[2] = placed.width;
    n[3] = placed.height;
    return wholeNumbersText(n);
}

// The first key that holds a text decides. If that text cannot be rewritten, the second key is not
// tried and neither is changed; otherwise both end up with the same text.
void PCM91StartupLayout::rewriteStoredWindowFrames(PCM91StartupLayout layout, UserDefaults& defaults)
{
    for (const char* key : windowFrameKeys) {
        const auto text = defaults.stringValue(key);
        if (!text)
            continue;
        const auto rewritten = rewrittenFrameText(*text, layout);
        if (!rewritten)
            return;
        for (const char* each : windowFrameKeys)
            defaults.set(each, *rewritten);
        return;
    }
}

// Follows the same rule as the rewrite: an unreadable text under the first key gives none, even if
// the second holds a good one.
std::optional<PCM91StartupLayout::SavedFrame> PCM91StartupLayout::storedWindowFrame(const UserDefaults& defaults)
{
    for (const char* key : windowFrameKeys)
        if (const auto text = defaults.stringValue(key))
            return parseFrameText(*text);
    return std::nullopt;
}

} // namespace ostrel
