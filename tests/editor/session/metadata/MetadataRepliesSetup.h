#pragma once

#include "FakeCustomControlNameEditor.h"
#include "FakeMetadataCatalogEditor.h"
#include "FakeMetadataContextEditor.h"
#include "FakeMetadataRepliesEditor.h"
#include "FakeParameterDisplayEditor.h"
#include "FakeParameterSpecificationEditor.h"
#include "FakeReplyQuarantineEditor.h"
#include "FakeSoftRowAssignmentEditor.h"
#include "FakeSoftRowDisplayEditor.h"
#include "QueueContext.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

namespace ostrel {

// The display reads keep the values they ask for in the display texts' memory, as in the session.
class TextMemoryDisplayEditor : public FakeParameterDisplayEditor {
public:
    TextMemoryDisplayEditor(ManualMainQueue& queue, ParameterDisplayTexts& texts)
        : FakeParameterDisplayEditor(queue), texts_(texts)
    {
    }
    ParameterDisplayMemory& memory() const override { return texts_.memory(); }

private:
    ParameterDisplayTexts& texts_;
};

// A discovery of algorithm 1 on the VOR 91 at Device ID 0: every pass the device's replies go to,
// each with its own fake around it, and the routing of the replies among them.
struct MetadataRepliesSetup {
    MetadataRepliesSetup()
    {
        context.sound = PCMEffect{};
        context.sound->algorithmID = 1;
        discovery.setExpectedAlgorithm(1);
        specificationEditor.discovery = nameEditor.discovery = softRowEditor.discovery = assignmentEditor.discovery =
            token;
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    UUID token = context.makeToken();
    FakeMetadataContextEditor discoveryEditor;
    MetadataDiscovery discovery{context, discoveryEditor};
    MetadataContext metadataContext{context, discoveryEditor, discovery};
    FakeMetadataCatalogEditor catalogEditor;
    MetadataCatalog catalog{context, catalogEditor};
    MetadataWireSends wireSends{context, [](std::vector<uint8_t>, MIDISendCompletion) {}, [] {}};
    FakeReplyQuarantineEditor quarantineEditor;
    MetadataReplyQuarantine quarantine{context, quarantineEditor, wireSends};
    FakeParameterSpecificationEditor specificationEditor;
    ParameterSpecificationReads specifications{context, specificationEditor, queue};
    FakeSoftRowAssignmentEditor assignmentEditor;
    SoftRowAssignmentReads softRows{context, assignmentEditor, queue};
    FakeCustomControlNameEditor nameEditor;
    CustomControlNameReads customNames{context, nameEditor, queue};
    FakeSoftRowDisplayEditor softRowEditor;
    SoftRowDisplayReads softRowDisplays{context, softRowEditor, queue};
    ParameterDisplayTexts displayTexts{context, [] {}};
    TextMemoryDisplayEditor displayEditor{queue, displayTexts};
    ParameterDisplayReads displays{context, displayEditor, queue};
    FakeMetadataRepliesEditor editor;
    MetadataReplies replies{context,
                            editor,
                            {discovery, metadataContext, catalog, quarantine, specifications, customNames,
                             softRowDisplays, displays, displayTexts}};
};

} // namespace ostrel
