#pragma once

#include "protocol/PCMEffect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// A factory preset as the device map describes it: its algorithm and its first Soft Row slots as
// the device encodes them.
struct MappedSoftRows {
    uint8_t algorithmID = 0;
    std::vector<uint8_t> assignments;
};

// Everything the sound's identity and its factory origin ask of the rest of the session (the
// device's own state they read through DeviceLink). The session implements it once
// (EditorSessionIdentityHost); the tests hand the classes a fake.
class IdentityHost {
public:
    virtual ~IdentityHost() = default;

    // ---- The device map
    // A factory preset's algorithm and Soft Row; none without a map, the preset or an encoding.
    virtual std::optional<MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const = 0;

    // ---- The edited sound as the rest of the session holds it
    // The editor holds the sound of a comparison snapshot (which a modified sound leaves, through
    // the context).
    virtual bool holdsComparisonSnapshot() const = 0;
};

} // namespace ostrel
