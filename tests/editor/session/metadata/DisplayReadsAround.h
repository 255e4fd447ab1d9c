#pragma once

#include "FakeMetadataHost.h"
#include "MetadataPasses.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "platform/ManualMainQueue.h"

namespace ostrel {

// What the display reads keep their texts in and tell when a send settles, as in the session:
// the display texts, the catalogue and the Soft Row catalogue lane, each on a fake host of its own,
// and a discovery (among passes of its own) that does not run unless the test starts it.
struct DisplayReadsAround {
    DisplayReadsAround(SessionContext& context, ManualMainQueue& queue)
        : texts(context, [] {}), catalog(context, catalogEditor, discovery()),
          softRowDisplays(context, softRowEditor, softRowEditor, queue, discovery(), passes.metadataContext)
    {
        softRowEditor.catalogKeys = {{1, 0}, {1, 1}};
    }
    // The reads with `refresh`, which asks again once a drain ends.
    ParameterDisplayReads::Around around(DisplayRefresh& refresh) { return {texts, catalog, softRowDisplays, refresh}; }

    MetadataDiscovery& discovery() { return passes.discovery; }

    MetadataPasses passes;
    ParameterDisplayTexts texts;
    FakeMetadataHost catalogEditor;
    MetadataCatalog catalog;
    FakeMetadataHost softRowEditor;
    SoftRowDisplayReads softRowDisplays;
};

} // namespace ostrel
