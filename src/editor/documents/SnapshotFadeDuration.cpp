/*
 * Converts between the six fade cases and seconds, and reads the user's choice from the settings.
 * A stored value is first reduced to a number and then snapped to the closest case, so current
 * yields a usable case for whatever the settings hold.
 */
#include "editor/documents/SnapshotFadeDuration.h"

#include "platform/UserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace ostrel {
namespace {

// Indexed by the Case value, so the entries must follow the enumerators' order: oneSecond is 3 and
// gives 1.0.
constexpr double caseSeconds[] = {0.0, 0.25, 0.5, 1.0, 2.0, 5.0};

// The settings' own number conversion: numbers as they are, true as 1, a text by its leading
// number, anything else 0.
double storedSeconds(const nlohmann::json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        return std::strtod(text.c_str(), nullptr);
    }
    return 0.0;
}

} // namespace

const std::array<SnapshotFadeDuration, 6> SnapshotFadeDuration::allCases{
    off, quarterSecond, halfSecond, oneSecond, twoSeconds, fiveSeconds};

double SnapshotFadeDuration::seconds() const
{
    return caseSeconds[case_];
}

std::optional<SnapshotFadeDuration> SnapshotFadeDuration::fromSeconds(double seconds)
{
    for (SnapshotFadeDuration duration : allCases)
        if (duration.seconds() == seconds)
            return duration;
    return std::nullopt;
}

SnapshotFadeDuration SnapshotFadeDuration::nearest(double seconds)
{
    if (!std::isfinite(seconds))
        return halfSecond;
    SnapshotFadeDuration best = off;
    // The strict comparison keeps the earlier, shorter case on a tie: 3.5 is 1.5 away from both
    // 2.0 and 5.0 and gives twoSeconds.
    for (SnapshotFadeDuration duration : allCases)
        if (std::abs(duration.seconds() - seconds) < std::abs(best.seconds() - seconds))
            best = duration;
    return best;
}

SnapshotFadeDuration SnapshotFadeDuration::current(const UserDefaults& defaults)
{
    const auto stored = defaults.value(defaultsKey);
    if (!stored || stored->is_null())
        return halfSecond;
    // The text "0.4" becomes half a second, but a text with no leading number reads as 0 and gives
    // off, not the default.
    return nearest(storedSeconds(*stored));
}

} // namespace ostrel
