#pragma once

namespace ostrel {

// The plan of a paced scalar transition: its rounds of messages and how long it was asked to take
// and really takes, in seconds.
struct ScalarFadeTiming {
    int rounds = 1;
    double requestedDuration = 0;
    double effectiveDuration = 0;
    friend bool operator==(const ScalarFadeTiming&, const ScalarFadeTiming&) = default;
};

} // namespace ostrel
