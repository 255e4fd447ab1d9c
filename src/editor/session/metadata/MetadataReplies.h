#pragma once

#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MetadataHost;
class CustomControlNameReads;
class DisplayRefresh;
class MetadataCatalog;
class MetadataContext;
class MetadataDiscovery;
class MetadataReplyQuarantine;
class ParameterDisplayReads;
class ParameterDisplayTexts;
class ParameterSpecificationReads;
class SoftRowAssignmentReads;
class SoftRowDisplayReads;

// The metadata replies of the device, each handed to the pass that asked for it once the reply
// quarantine let it through: Parameter Specification (0x16) to its own pass, Parameter
// Display (0x17) to the display texts, Custom Control Name (0x1C) to the name pass, Soft Row
// Assignment (0x12) to its pass (a pass's answer or a change made on the front panel) and Soft
// Row Display (0x24) to the Soft Row catalogue.
//
// No phases of its own: a reply is taken, discarded or ignored when it arrives.
//
// Called by the session's message dispatch and by the handling of malformed replies; main thread
// only.
class MetadataReplies {
public:
    struct Passes {
        MetadataDiscovery& discovery;
        MetadataContext& context;
        MetadataCatalog& catalog;
        MetadataReplyQuarantine& quarantine;
        ParameterSpecificationReads& specifications;
        CustomControlNameReads& customNames;
        SoftRowDisplayReads& softRowDisplays;
        ParameterDisplayReads& displays;
        ParameterDisplayTexts& displayTexts;
        SoftRowAssignmentReads& softRows;
        // Asks first for the display texts the Soft Rows show, once their catalogue arrived.
        DisplayRefresh& displayRefresh;
    };

    MetadataReplies(SessionContext& context, MetadataHost& host, Passes passes);
    MetadataReplies(const MetadataReplies&) = delete;
    MetadataReplies& operator=(const MetadataReplies&) = delete;

    void route(const PCMParameterSpecification& reply);
    void route(const PCMParameterDisplay& reply);
    void route(const PCMCustomControlName& reply);
    void route(const PCMSoftRowAssignment& reply);
    void route(const PCMSoftRowDisplay& reply);

    // The discovery was started for the edited effect's algorithm (both absent counts).
    bool expectsCurrentAlgorithm() const;

private:
    // A display text the live context awaits on a confirmed request, not one of a draining key.
    bool awaitsDisplay(const PCMSysExHeader& header, const PCMParameterKey& key) const;

    SessionContext& context_;
    MetadataHost& host_;
    Passes passes_;
};

} // namespace ostrel
