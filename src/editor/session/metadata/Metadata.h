#pragma once

#include "editor/session/core/DeviceRequestLane.h"

#include <memory>

namespace ostrel {

class CustomControlNameReads;
class DeviceLink;
class DeviceMapMetadata;
class DiscoveryStages;
class DisplayRefresh;
class MainQueue;
class MetadataCatalog;
class MetadataContext;
class MetadataDiscovery;
class MetadataHost;
class MetadataRefusals;
class MetadataReplies;
class MetadataReplyLane;
class MetadataReplyQuarantine;
class MetadataResets;
class MetadataWireSends;
class OfflineValueTexts;
class ParameterCardTexts;
class ParameterDisplayReads;
class ParameterDisplayTexts;
class ParameterSpecificationReads;
class SessionContext;
class SoftRowAssignmentReads;
class SoftRowDisplayReads;
class SoftRowMetadataCache;

// The edited sound's metadata: what the device map says of it, the discovery that reads the
// device's catalogue, Soft Rows, names and ranges, the reply quarantine and routing around it, the
// display texts of the values and the resets that keep all of it true. Builds the classes in order
// and hands them out; they reach the rest of the session only through the host and the link.
class Metadata {
public:
    // `requestSend` puts a metadata request on the output.
    Metadata(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
             DeviceRequestLane::Send requestSend);
    ~Metadata();
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    DeviceMapMetadata& deviceMap();
    const DeviceMapMetadata& deviceMap() const;
    OfflineValueTexts& offlineTexts();
    const OfflineValueTexts& offlineTexts() const;
    MetadataDiscovery& discovery();
    const MetadataDiscovery& discovery() const;
    MetadataContext& context();
    const MetadataContext& context() const;
    MetadataCatalog& catalog();
    const MetadataCatalog& catalog() const;
    SoftRowAssignmentReads& softRowAssignments();
    const SoftRowAssignmentReads& softRowAssignments() const;
    CustomControlNameReads& customNames();
    const CustomControlNameReads& customNames() const;
    ParameterSpecificationReads& specifications();
    const ParameterSpecificationReads& specifications() const;
    MetadataWireSends& wireSends();
    const MetadataWireSends& wireSends() const;
    SoftRowDisplayReads& softRowDisplays();
    const SoftRowDisplayReads& softRowDisplays() const;
    MetadataReplyQuarantine& quarantine();
    const MetadataReplyQuarantine& quarantine() const;
    SoftRowMetadataCache& softRowCache();
    const SoftRowMetadataCache& softRowCache() const;
    ParameterDisplayTexts& displayTexts();
    const ParameterDisplayTexts& displayTexts() const;
    ParameterDisplayReads& displays();
    const ParameterDisplayReads& displays() const;
    DisplayRefresh& displayRefresh();
    const DisplayRefresh& displayRefresh() const;
    ParameterCardTexts& cardTexts();
    const ParameterCardTexts& cardTexts() const;
    DiscoveryStages& stages();
    const DiscoveryStages& stages() const;
    MetadataReplies& replies();
    const MetadataReplies& replies() const;
    MetadataRefusals& refusals();
    const MetadataRefusals& refusals() const;
    MetadataReplyLane& replyLane();
    const MetadataReplyLane& replyLane() const;
    MetadataResets& resets();
    const MetadataResets& resets() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
