#pragma once

#include "FakeMetadataHost.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "platform/ManualMainQueue.h"

namespace ostrel {

// What the display reads keep their texts in and tell when a send settles, as in the session:
// the display texts, the catalogue and the Soft Row catalogue lane, each on a fake host of its own.
struct DisplayReadsAround {
    DisplayReadsAround(SessionContext& context, ManualMainQueue& queue)
        : texts(context, [] {}), catalog(context, catalogEditor),
          softRowDisplays(context, softRowEditor, softRowEditor, queue)
    {
        softRowEditor.catalogKeys = {{1, 0}, {1, 1}};
    }
    // The reads with `refresh`, which asks again once a drain ends.
    ParameterDisplayReads::Around around(DisplayRefresh& refresh) { return {texts, catalog, softRowDisplays, refresh}; }

    ParameterDisplayTexts texts;
    FakeMetadataHost catalogEditor;
    MetadataCatalog catalog;
    FakeMetadataHost softRowEditor;
    SoftRowDisplayReads softRowDisplays;
};

} // namespace ostrel
