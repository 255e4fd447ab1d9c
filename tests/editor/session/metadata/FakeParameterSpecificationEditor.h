#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session as the Parameter Specification pass sees it: the slots the device map lists as
// unused, the statuses and progress shown and whether the pass handed the discovery on to the
// display texts.
class FakeParameterSpecificationEditor : public ParameterSpecificationReads::Editor, public FakeMetadataPassEditor {
public:
    ParameterSpecificationReads::KeySet placeholders;
    std::vector<std::string> statuses;
    std::vector<double> progress;
    // The discovery around the pass once the ranges are read.
    std::optional<std::string> stale;
    std::vector<PCMParameterKey> catalogKeys;
    std::optional<std::string> softRowsUnavailable;
    std::vector<int> unconfirmed;
    std::optional<std::vector<PCMParameterKey>> displaysRead;

    bool isPlaceholder(uint8_t, PCMParameterType type, int offset) const override
    {
        return placeholders.count({rawValue(type), offset}) > 0;
    }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void setProgress(double value) override { progress.push_back(value); }
    std::optional<std::string> staleContext() const override { return stale; }
    std::vector<PCMParameterKey> allParameterKeys() const override { return catalogKeys; }
    void readDisplayTexts(const UUID&, std::vector<PCMParameterKey> keys) override { displaysRead = std::move(keys); }
    std::optional<std::string> softRowDisplaysUnavailable() const override { return softRowsUnavailable; }
    std::vector<int> unconfirmedSoftRowSlots() const override { return unconfirmed; }
};

} // namespace ostrel
