#pragma once

#include "editor/session/identity/SoundIdentity.h"

#include <map>
#include <optional>
#include <utility>

namespace ostrel {

// The session around the sound's identity as a test sets it up: a selection that is settled or
// not, a route proven to be a VOR 91 or not, the device map's Soft Row slots of a few factory
// presets, a sound saved modified, and a factory origin found or not; what it is told of the
// sound's modified mark and the comparison snapshot it holds is kept.
class FakeIdentityEditor : public SoundIdentity::Editor {
public:
    bool unsettled = false;
    bool provenVOR91 = false;
    std::map<std::pair<uint8_t, uint8_t>, SoundIdentity::MappedSoftRows> map;
    std::optional<PCMEffect> saved;
    bool foundFactoryOrigin = false;
    std::optional<bool> modified;
    bool holdsSnapshot = false;

    bool presetSelectionIsUnsettled() const override { return unsettled; }
    bool isLivePCM91Proven() const override { return provenVOR91; }
    std::optional<SoundIdentity::MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const override
    {
        if (auto found = map.find({bank, program}); found != map.end())
            return found->second;
        return std::nullopt;
    }
    const std::optional<PCMEffect>& savedModifiedEffect() const override { return saved; }
    bool hasFoundFactoryOrigin() const override { return foundFactoryOrigin; }
    void setModified(bool value) override { modified = value; }
    bool holdsComparisonSnapshot() const override { return holdsSnapshot; }
    void leaveComparisonSnapshot() override { holdsSnapshot = false; }
};

} // namespace ostrel
