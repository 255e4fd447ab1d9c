#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/MetadataDiscovery.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The session around the discovery as a test sets it up: Offline or not, what blocks a discovery,
// a built-in map or none, an output or none. It keeps every catalogue the discovery chose, every
// status, progress and catalogue state shown, and holds the verbose-display suspension until the
// test answers it.
class FakeMetadataDiscoveryEditor : public MetadataDiscovery::Editor, public FakeMetadataPassEditor {
public:
    std::optional<std::string> blockedBy;
    std::optional<std::string> builtInSummary;
    bool hasOutput = true;
    bool softRowsOnly = false;

    std::vector<std::string> catalogues; // "offline", "built-in: …"
    std::vector<std::string> statuses;
    std::vector<double> progress;
    std::vector<SoftRowCatalogState> catalogStates;
    struct Suspension {
        UUID owner;
        VerboseSuppressionRoute route;
        std::function<void(const std::optional<VerboseSuppressionRoute>&, const std::string&)> done;
    };
    std::vector<Suspension> suspensions;
    int noneLeft = 0;

    void useOfflineCatalogue() override { catalogues.push_back("offline"); }
    std::optional<std::string> discoveryBlockedBy() const override { return blockedBy; }
    std::optional<std::string> builtInCatalogueSummary() const override { return builtInSummary; }
    void useBuiltInCatalogue(const std::string& summary) override { catalogues.push_back("built-in: " + summary); }
    bool canReadLive() const override { return hasOutput; }
    bool onlyPresetSoftRowsMayHaveChanged() const override { return softRowsOnly; }
    void prepareLivePass() override {}
    // The test's route, whatever product and Device ID the request carries.
    VerboseSuppressionRoute selectedRoute(PCMProductID, uint8_t) const override { return route; }
    void setProgress(double value) override { progress.push_back(value); }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void setCatalogStateWhileEmpty(SoftRowCatalogState state) override { catalogStates.push_back(std::move(state)); }
    void suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& on,
                             VerboseSuppressionCompletion done) override
    {
        suspensions.push_back({owner, on,
                               [done = std::move(done)](const std::optional<VerboseSuppressionRoute>& route,
                                                        const std::string& error) {
                                   done(verboseModeAnswer(route, error));
                               }});
    }
    void noDiscoveryLeft() override { ++noneLeft; }
};

} // namespace ostrel
