#pragma once

#include "../FakeDeviceLink.h"

#include "editor/session/identity/IdentityHost.h"

#include <map>
#include <optional>
#include <utility>

namespace ostrel {

// The session around the identity concern as a test sets it up, over the shared fake device: a
// selection that is settled or not, the device map's Soft Row slots of a few factory presets, and
// whether the editor holds a comparison snapshot.
class FakeIdentityHost : public IdentityHost, public FakeDeviceLink {
public:
    // ---- The sound's identity
    std::map<std::pair<uint8_t, uint8_t>, MappedSoftRows> map;
    bool holdsSnapshot = false;

    std::optional<MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const override
    {
        if (auto found = map.find({bank, program}); found != map.end())
            return found->second;
        return std::nullopt;
    }
    bool holdsComparisonSnapshot() const override { return holdsSnapshot; }
};

} // namespace ostrel
