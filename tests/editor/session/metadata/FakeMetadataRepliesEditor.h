#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/metadata/MetadataReplies.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

// The session as the reply routing sees it: the edited values the test sets, and every catalogue
// and status the routing hands on.
class FakeMetadataRepliesEditor : public MetadataReplies::Editor, public FakeMetadataPassEditor {
public:
    std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash> values;
    std::vector<std::vector<PCMSoftRowDescriptor>> catalogues;
    std::vector<std::string> statuses;

    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override
    {
        const auto it = values.find({rawValue(type), offset});
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors) override
    {
        catalogues.push_back(descriptors);
    }
};

} // namespace ostrel
