#pragma once

#include "../FakeDeviceLink.h"

#include "editor/session/identity/IdentityHost.h"

#include <map>
#include <optional>
#include <utility>

namespace ostrel {

// The session around the identity concern as a test sets it up, over the shared fake device: a
// selection that is settled or not, the device map's Soft Row slots of a few factory presets and a
// sound saved modified. What it is told of the sound's modified mark and the comparison snapshot it
// holds is kept.
class FakeIdentityHost : public IdentityHost, public FakeDeviceLink {
public:
    // ---- The sound's identity
    std::map<std::pair<uint8_t, uint8_t>, MappedSoftRows> map;
    std::optional<PCMEffect> saved;
    std::optional<bool> modified;
    bool holdsSnapshot = false;

    std::optional<MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const override
    {
        if (auto found = map.find({bank, program}); found != map.end())
            return found->second;
        return std::nullopt;
    }
    const std::optional<PCMEffect>& savedModifiedEffect() const override { return saved; }
    void setModified(bool value) override { modified = value; }
    bool holdsComparisonSnapshot() const override { return holdsSnapshot; }
    void leaveComparisonSnapshot() override { holdsSnapshot = false; }
};

} // namespace ostrel
