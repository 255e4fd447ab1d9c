#pragma once

#include "editor/documents/DocumentJSON.h"
#include "editor/documents/PCM91SnapshotSet.h"

#include <vector>

namespace ostrel {

// A snapshot set file (.pcm91snapshots).
struct SnapshotSetFileDocument {
    PCM91SnapshotSet set;

    static std::vector<uint8_t> encodeSet(const PCM91SnapshotSet& set, const WallClock& now = systemNow)
    {
        return DocumentJSON::encode(set, now);
    }
    // The JSON reader's error, or the file-read-corrupt error for another schema version, a slot
    // outside 0-23, a slot used twice or a snapshot without a valid base.
    static PCM91SnapshotSet decodeSet(std::span<const uint8_t> bytes);

    friend bool operator==(const SnapshotSetFileDocument&, const SnapshotSetFileDocument&) = default;
};

} // namespace ostrel
