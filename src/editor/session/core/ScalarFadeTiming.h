#pragma once

#include <string>
#include <vector>
#include <cstdint>

namespace ostrel {

// The plan of a scalar transition on the current MIDI link: how many frames it gets, how long it
// was asked to take and really takes, and how fast one scalar message may go, in seconds.
struct ScalarFadeTiming {
    int rounds = 1;
    double requestedDuration = 0;
    double effectiveDuration = 0;
    double messageInterval = 0.004;
    double maximumFrameWireDuration = 0;
    double minimumSmoothDuration = 0;
    std::string linkDescription = "selected MIDI link";
    bool wireLimited = false;
    friend bool operator==(const ScalarFadeTiming&, const ScalarFadeTiming&) = default;
};

// One prepared scalar message: a complete SysEx message and the words that name it in the log.
struct ComparisonSnapshotMorphMessage {
    std::vector<uint8_t> data;
    std::string label;
    friend bool operator==(const ComparisonSnapshotMorphMessage&, const ComparisonSnapshotMorphMessage&) = default;
};

// Whether a parameter may be written singly, and its flags (bit 0: it may follow the tempo).
struct ScalarWriteMetadata {
    bool active = false;
    uint8_t flags = 0;
    friend bool operator==(const ScalarWriteMetadata&, const ScalarWriteMetadata&) = default;
};

// What one transition has put on the wire so far.
struct ScalarSendTally {
    int messages = 0;
    int bytes = 0;
    int frames = 0;
    friend bool operator==(const ScalarSendTally&, const ScalarSendTally&) = default;
};

} // namespace ostrel
