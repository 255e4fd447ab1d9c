#pragma once

#include "../FakeDeviceLink.h"

#include "editor/session/identity/IdentityHost.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace ostrel {

// The session around the identity concern as a test sets it up, over the shared fake device: a
// selection that is settled or not, the device map's Soft Row slots of a few factory presets, a
// sound saved modified, the route's selected source and ends (online with the MD-BT01 facts given,
// or offline) and the programs the editor selected a moment ago. What it is told of the sound's
// modified mark and the comparison snapshot it holds is kept, and it counts how often the route
// proved to be a VOR 91.
class FakeIdentityHost : public IdentityHost, public FakeDeviceLink {
public:
    FakeIdentityHost() { destination = "out"; }

    // ---- The sound's identity
    bool unsettled = false;
    std::map<std::pair<uint8_t, uint8_t>, MappedSoftRows> map;
    std::optional<PCMEffect> saved;
    std::optional<bool> modified;
    bool holdsSnapshot = false;

    bool presetSelectionIsUnsettled() const override { return unsettled; }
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

    // ---- The route's product proof (the destination is the device's)
    std::optional<std::string> source = "in";
    std::optional<std::pair<ProofEndpoint, ProofEndpoint>> endpoints;
    std::set<std::pair<uint8_t, uint8_t>> selectedByApp;
    int provedVOR91Count = 0;

    std::optional<std::string> selectedSourceID() const override { return source; }
    std::optional<std::pair<ProofEndpoint, ProofEndpoint>> onlineSelectedEndpoints() const override
    {
        return endpoints;
    }
    bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program) override
    {
        return selectedByApp.contains({bank, program});
    }
    void provedVOR91() override { ++provedVOR91Count; }
};

} // namespace ostrel
