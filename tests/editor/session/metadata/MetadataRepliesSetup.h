#pragma once

#include "FakeMetadataHost.h"
#include "MetadataPasses.h"
#include "editor/session/metadata/MetadataReplies.h"

namespace ostrel {

// A discovery of algorithm 1 on the VOR 91 at Device ID 0, with every pass its requests ran in
// and the routing of the device's replies among them.
struct MetadataRepliesSetup : MetadataPasses {
    MetadataRepliesSetup()
    {
        discovery.setExpectedAlgorithm(1);
        runDiscovery(token);
    }

    UUID token = context.makeToken();
    FakeMetadataHost editor;
    MetadataReplies replies{context,
                            editor,
                            {discovery, metadataContext, catalog, quarantine, specifications, names, softRowDisplays,
                             displays, displayTexts, softRows, refresh}};
};

} // namespace ostrel
