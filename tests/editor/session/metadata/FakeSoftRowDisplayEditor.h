#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The discovery around the Soft Row catalogue lane as a test sets it up: display traffic the test
// settles, and every catalogue state, status and hand-over the lane makes.
class FakeSoftRowDisplayEditor : public SoftRowDisplayReads::Editor, public FakeMetadataPassEditor {
public:
    bool softRowsOnly = false;
    std::vector<PCMParameterKey> keys{{1, 0}, {1, 1}};
    bool displaySends = false;
    bool displaysSettled = true;
    int expectationsForgotten = 0;
    std::vector<SoftRowCatalogState> catalogStates;
    std::vector<std::string> statuses;
    std::optional<std::pair<UUID, std::vector<PCMParameterKey>>> assignmentsRead;

    bool refreshesPresetSoftRowsOnly() const override { return softRowsOnly; }
    std::vector<PCMParameterKey> allParameterKeys() const override { return keys; }
    void readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> read) override
    {
        assignmentsRead = std::pair{token, std::move(read)};
    }
    void setCatalogStateWhileEmpty(SoftRowCatalogState state) override { catalogStates.push_back(std::move(state)); }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    bool displaysAreSettled() const override { return displaysSettled && !displaySends; }
    bool displaySendsOnTheWire() const override { return displaySends; }
    void forgetDisplayExpectations() override { ++expectationsForgotten; }
};

} // namespace ostrel
