#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The discovery and the catalogue as the Parameter Specification pass sees them: the slots the
// device map lists as unused, the statuses and progress shown, the specifications taken and
// whether the pass handed the discovery on.
class FakeParameterSpecificationEditor : public ParameterSpecificationReads::Editor, public FakeMetadataPassEditor {
public:
    ParameterSpecificationReads::KeySet placeholders;
    std::vector<std::string> statuses;
    std::vector<double> progress;
    std::vector<PCMParameterKey> applied;
    int rebuilds = 0;
    std::optional<UUID> read; // the discovery handed on after the pass

    std::optional<uint8_t> expectedAlgorithm() const override { return 1; }
    bool expectsCurrentAlgorithm() const override { return true; }
    std::optional<UnsupportedOptionalMetadataContext> optionalSlotContext() const override
    {
        return UnsupportedOptionalMetadataContext{1, route.deviceID, route.sourceID, route.destinationID};
    }
    bool isPlaceholder(uint8_t, PCMParameterType type, int offset) const override
    {
        return placeholders.count({rawValue(type), offset}) > 0;
    }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void setProgress(double value) override { progress.push_back(value); }
    void applySpecification(const PCMParameterSpecification& specification) override
    {
        applied.push_back({rawValue(specification.type), specification.offset});
    }
    void rebuildCatalog() override { ++rebuilds; }
    void routeChanged(const UUID&) override { discovery.reset(); }
    void specificationsRead(const UUID& token) override { read = token; }
};

} // namespace ostrel
