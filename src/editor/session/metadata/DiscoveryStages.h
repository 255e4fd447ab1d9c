#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/SessionContext.h"
#include "platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MetadataHost;
class DisplayRefresh;
class MetadataCatalog;
class MetadataContext;
class MetadataDiscovery;
class ParameterDisplayTexts;
class ParameterSpecificationReads;
class SoftRowDisplayReads;

// The steps of a metadata discovery between its passes: the end of the Soft Row stage, after
// which the ranges are read (or a refresh of the preset's Soft Rows alone is over), and the display
// pass that closes the discovery. That pass asks for the text of every current value the device
// map does not know, one request at a time after each confirmed send, and does not wait for the
// answers; its batch runs on the display refresh.
//
// Phases: Soft Row stage over -> ranges (ParameterSpecificationReads) -> display pass (key i asked
// -> its send confirmed -> the gap -> key i + 1 ...) -> closed; a changed route, a request that
// cannot be encoded or a failed send closes it early. A Soft-Rows-only refresh closes after the
// Soft Row stage.
//
// Called by the Soft Row stage's last pass (its end) and by the specification pass (the display
// texts come next); main thread only.
class DiscoveryStages {
public:
    struct Passes {
        MetadataDiscovery& discovery;
        MetadataContext& context;
        MetadataCatalog& catalog;
        ParameterSpecificationReads& specifications;
        SoftRowDisplayReads& softRowDisplays;
        ParameterDisplayTexts& displayTexts;
        DisplayRefresh& refresh;
    };

    DiscoveryStages(SessionContext& context, MetadataHost& host, Passes passes);
    DiscoveryStages(const DiscoveryStages&) = delete;
    DiscoveryStages& operator=(const DiscoveryStages&) = delete;

    // The Soft Row stage of the discovery `token` is over: the ranges of `keys` are read next, or
    // a refresh of the preset's Soft Rows ends with the ranges read earlier.
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys);
    // The texts of `keys` are asked for, on a later turn of the main queue.
    void startDisplayPass(const UUID& token, std::vector<PCMParameterKey> keys);

private:
    void closeDisplayPass(const UUID& token);

    SessionContext& context_;
    MetadataHost& host_;
    Passes passes_;
};

} // namespace ostrel
