#pragma once

#include "FakeMetadataHost.h"
#include "QueueContext.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include <functional>
#include <utility>
#include <vector>

namespace ostrel {

// An edited sound of algorithm 1 on the selected route and every metadata pass around it, each
// on a fake host of its own and one virtual clock, with no device map; the cards show the catalogue
// the context holds. For the classes that work across the passes.
struct MetadataPasses {
    MetadataPasses()
    {
        context.sound = PCMEffect{};
        context.sound->algorithmID = 1;
        catalogEditor.catalogShown = [this](std::vector<EditorParameterMetadata> entries) {
            context.metadata = std::move(entries);
        };
        softRowDisplayEditor.catalogKeys = {{1, 0}, {1, 1}};
        for (FakeMetadataHost* editor : {&discoveryEditor, &catalogEditor, &quarantineEditor, &softRowEditor,
                                         &namesEditor, &specificationEditor, &softRowDisplayEditor, &displayEditor})
            editor->endDiscovery = [this](const UUID& token) { discovery.close(token); };
    }
    // A live discovery starts (and waits for the verbose display to be suspended); `ready` learns
    // whether it read the ranges.
    UUID discover(std::function<void(bool)> ready = [](bool) {})
    {
        discovery.refresh(std::move(ready));
        return *discovery.token();
    }
    // The passes work for the discovery `token` on the selected route, as if it had started.
    void runDiscovery(const UUID& token)
    {
        discovery.setToken(token);
        discovery.setRoute(discoveryEditor.route);
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeMetadataHost discoveryEditor;
    MetadataDiscovery discovery{
        context,
        discoveryEditor,
        discoveryEditor,
        {metadataContext, catalog, quarantine, softRows, names, softRowDisplays, specifications}};
    MetadataContext metadataContext{context, discoveryEditor, discoveryEditor, discovery};
    FakeMetadataHost catalogEditor;
    MetadataCatalog catalog{context, catalogEditor, discovery};
    FakeMetadataHost quarantineEditor;
    std::vector<std::pair<std::vector<uint8_t>, MIDISendCompletion>> wire; // what the quarantine's sends put out
    MetadataWireSends wireSends{context,
                                [this](std::vector<uint8_t> bytes, MIDISendCompletion done) {
                                    wire.emplace_back(std::move(bytes), std::move(done));
                                },
                                [] {}};
    MetadataReplyQuarantine quarantine{context, quarantineEditor, discovery, wireSends, {softRows, displays}};
    FakeMetadataHost softRowEditor;
    SoftRowAssignmentReads softRows{context, softRowEditor, softRowEditor, queue, names, discovery, metadataContext};
    FakeMetadataHost namesEditor;
    CustomControlNameReads names{context, namesEditor, namesEditor, queue, softRows, discovery, metadataContext};
    FakeMetadataHost specificationEditor;
    ParameterSpecificationReads specifications{
        context, specificationEditor, specificationEditor, queue, {catalog, discovery, metadataContext, displayTexts}};
    FakeMetadataHost softRowDisplayEditor;
    SoftRowDisplayReads softRowDisplays{context,   softRowDisplayEditor, softRowDisplayEditor, queue,
                                        discovery, metadataContext};
    int publications = 0; // of the display texts
    ParameterDisplayTexts displayTexts{context, [this] { ++publications; }};
    FakeMetadataHost displayEditor{queue};
    ParameterDisplayReads displays{
        context, displayEditor, displayEditor, queue, {displayTexts, catalog, softRowDisplays, refresh}};
    DisplayRefresh refresh{context, displayEditor, displayEditor, displays, displayTexts, discovery};
    FakeMetadataHost mapEditor;
    DeviceMapMetadata deviceMap{context, mapEditor};
};

} // namespace ostrel
