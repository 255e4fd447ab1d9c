#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace ostrel {

class UserDefaults;

// How long a snapshot recall fades from the current sound to the snapshot: one of six fixed
// durations, stored in the settings as seconds.
class SnapshotFadeDuration {
public:
    enum Case : uint8_t { off, quarterSecond, halfSecond, oneSecond, twoSeconds, fiveSeconds };

    static constexpr const char* defaultsKey = "pcm91SnapshotFadeDuration";

    constexpr SnapshotFadeDuration(Case value) : case_(value) {}

    constexpr Case value() const { return case_; }
    // The stored form: the duration in seconds.
    double seconds() const;

    static const std::array<SnapshotFadeDuration, 6> allCases;
    // Only the six exact durations make a case.
    static std::optional<SnapshotFadeDuration> fromSeconds(double seconds);
    // The closest duration; on a tie the shorter one; half a second for a value that is not finite.
    static SnapshotFadeDuration nearest(double seconds);
    // The duration the settings hold; half a second when nothing is stored.
    static SnapshotFadeDuration current(const UserDefaults& defaults);

    friend bool operator==(SnapshotFadeDuration, SnapshotFadeDuration) = default;

private:
    Case case_;
};

} // namespace ostrel
