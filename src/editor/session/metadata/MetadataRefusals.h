#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

class MetadataHost;
class MetadataDiscovery;
class CustomControlNameReads;
class MetadataCatalog;
class MetadataContext;
class MetadataReplies;
class MetadataReplyQuarantine;
class ParameterDisplayReads;
class ParameterDisplayTexts;
class ParameterSpecificationReads;
class SoftRowAssignmentReads;
class SoftRowDisplayReads;

// What the metadata passes make of a request the device declined with a Failure, or answered with
// a reply that does not decode. A Failure goes to the pass with a request in flight, in a fixed
// order: the Soft Row catalogue (0x24), the Soft Row assignments (0x12), the custom-control names
// (0x1C), then the Parameter Specifications (0x16); the reply quarantine and the quiet lane's wait
// take a late one first. A broken catalogue leaves the catalogue unavailable and the discovery
// going; a broken specification fails its key; a broken display text (0x17) of a value awaiting
// its label is retried once. Each proves the route's product and adopts it for the requests left.
//
// No phases of its own. Called by the Failure intake and by the handling of rejected SysEx; main
// thread only.
class MetadataRefusals {
public:
    struct Passes {
        const MetadataDiscovery& discovery;
        MetadataContext& context;
        MetadataCatalog& catalog;
        MetadataReplyQuarantine& quarantine;
        const MetadataReplies& replies;
        ParameterSpecificationReads& specifications;
        SoftRowAssignmentReads& softRows;
        CustomControlNameReads& customNames;
        SoftRowDisplayReads& softRowDisplays;
        ParameterDisplayReads& displays;
        ParameterDisplayTexts& displayTexts;
    };

    // All outlive the refusals (the session owns them).
    MetadataRefusals(SessionContext& context, DeviceLink& link, MetadataHost& host, Passes passes);
    MetadataRefusals(const MetadataRefusals&) = delete;
    MetadataRefusals& operator=(const MetadataRefusals&) = delete;

    // A Failure no other lane took. True when its handling ended without the Failure's closing
    // log line.
    bool failureArrived(const PCMSysExHeader& header);
    // A reply that did not decode. True when it was a metadata reply: taken by its pass, or ignored.
    bool replyRejected(const std::vector<uint8_t>& bytes, const std::string& description);

private:
    bool softRowDisplayRejected(const std::vector<uint8_t>& bytes, const std::string& description);
    bool displayRejected(const std::vector<uint8_t>& bytes, const std::string& description);
    // The reply's product is proven and adopted for the requests left; false when no context
    // takes it.
    bool adoptProduct(const PCMSysExHeader& header);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    Passes passes_;
};

} // namespace ostrel
