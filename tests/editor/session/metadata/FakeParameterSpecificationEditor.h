#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The discovery as the Parameter Specification pass sees it: the slots the device map lists as
// unused, the statuses and progress shown and whether the pass handed the discovery on.
class FakeParameterSpecificationEditor : public ParameterSpecificationReads::Editor, public FakeMetadataPassEditor {
public:
    ParameterSpecificationReads::KeySet placeholders;
    std::vector<std::string> statuses;
    std::vector<double> progress;
    // The discovery around the pass once the ranges are read.
    std::optional<std::string> stale;
    std::vector<PCMParameterKey> catalogKeys;
    bool ownValues = false;
    std::optional<std::string> softRowsUnavailable;
    std::vector<int> unconfirmed;
    std::optional<std::pair<UUID, bool>> waiter; // the discovery's waiter told whether the ranges are complete
    std::optional<std::vector<PCMParameterKey>> displaysRead;
    bool completed = false;
    bool displayTextsPublished = false;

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
    void setProgress(double value) override { progress.push_back(value); }
    void routeChanged(const UUID&) override { discovery.reset(); }
    std::optional<std::string> staleContext() const override { return stale; }
    std::vector<PCMParameterKey> allParameterKeys() const override { return catalogKeys; }
    void resolveWaiter(const UUID& token, bool complete) override { waiter = std::pair{token, complete}; }
    void closeDiscovery(const UUID& token) override
    {
        if (discovery == token)
            discovery.reset();
    }
    bool valuesAreTheDevicesOwn() const override { return ownValues; }
    void readDisplayTexts(const UUID&, std::vector<PCMParameterKey> keys) override { displaysRead = std::move(keys); }
    std::optional<std::string> softRowDisplaysUnavailable() const override { return softRowsUnavailable; }
    void markContextCompleted() override { completed = true; }
    void publishDisplayTexts() override { displayTextsPublished = true; }
    std::vector<int> unconfirmedSoftRowSlots() const override { return unconfirmed; }
};

} // namespace ostrel
