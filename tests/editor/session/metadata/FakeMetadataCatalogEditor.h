#pragma once

#include "editor/session/metadata/MetadataCatalog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The device map as a test describes it (its entries for the edited algorithm and its summary),
// whether a discovery runs, and every catalogue and status the catalogue shows.
class FakeMetadataCatalogEditor : public MetadataCatalog::Editor {
public:
    std::vector<EditorParameterMetadata> map;
    std::optional<std::string> summary;
    bool discovering = false;
    std::function<void(std::vector<EditorParameterMetadata>)> shown; // the cards take the catalogue
    int publications = 0;
    std::vector<std::string> statuses;

    std::vector<EditorParameterMetadata> deviceMapEntries() const override { return map; }
    std::optional<std::string> deviceMapSummary() const override { return summary; }
    void publishCatalog(std::vector<EditorParameterMetadata> entries) override
    {
        ++publications;
        shown(std::move(entries));
    }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    bool discoveryIsRunning() const override { return discovering; }
};

} // namespace ostrel
