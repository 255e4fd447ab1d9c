/*
 * Builds the metadata classes of a session as one connected graph and hands out references to
 * them. They live by value in a single heap-allocated Members, whose default initializers pass
 * each class the collaborators it needs, some of them declared further down. Constructing a
 * Metadata builds the whole graph at once. After that the accessors only look up a member, and the
 * classes call each other directly over the references they were given. A new class therefore
 * needs a suitable place among the members as well as its accessors.
 */
#include "editor/session/metadata/Metadata.h"

#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DiscoveryStages.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataRefusals.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/metadata/ParameterCardTexts.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"

#include <utility>

namespace ostrel {

// Built in this order and gone in the reverse; a class may keep a reference to one further down,
// but none calls another while they are built.
struct Metadata::Members {
    // Sets only the four references and the send function. The classes below are then built by
    // their default member initializers, in the order they are declared.
    Members(SessionContext& c, DeviceLink& l, MetadataHost& h, MainQueue& q, DeviceRequestLane::Send send)
        : context(c), link(l), host(h), queue(q), requestSend(std::move(send))
    {
    }

    // These come before the classes because the initializers below read them. A class moved above
    // them would be built from references that are not bound yet.
    SessionContext& context;
    DeviceLink& link;
    MetadataHost& host;
    MainQueue& queue;
    DeviceRequestLane::Send requestSend;

    DeviceMapMetadata deviceMap{context, host};
    OfflineValueTexts offlineTexts{context, deviceMap};
    // Everything in the inner list is declared further down and does not exist yet. Its storage
    // inside Members is already fixed, so binding a reference is allowed, but calling through one
    // from this constructor would be undefined behaviour.
    MetadataDiscovery discovery{
        context,
        link,
        host,
        {metadataContext, catalog, quarantine, softRowAssignments, customNames, softRowDisplays, specifications}};
    MetadataContext metadataContext{context, link, host, discovery};
    MetadataCatalog catalog{context, host, discovery};
    // This class and customNames refer to each other, so no order of declaration could build both
    // after what they use.
    SoftRowAssignmentReads softRowAssignments{context, link, host, queue, customNames, discovery, metadataContext};
    CustomControlNameReads customNames{context, link, host, queue, softRowAssignments, discovery, metadataContext};
    ParameterSpecificationReads specifications{
        context, link, host, queue, {catalog, discovery, metadataContext, displayTexts}};
    // A retired send the output confirms at last may still be answered: the quarantine waits for it.
    MetadataWireSends wireSends{context, requestSend, [this] { quarantine.retiredSendConfirmed(); },
                                [this] { return host.metadataAnswersAmbiguousUntil(); }};
    SoftRowDisplayReads softRowDisplays{context, link, host, queue, discovery, metadataContext};
    // Takes wireSends directly, while wireSends reaches back through a lambda that looks up the
    // quarantine only when it runs. The quarantine is destroyed before wireSends, so that callback
    // must not run while Members is torn down.
    MetadataReplyQuarantine quarantine{context, host, discovery, wireSends, {softRowAssignments, displays}};
    SoftRowMetadataCache softRowCache;
    // Here context is the SessionContext, not the MetadataContext that Metadata::context()
    // returns. The captured this stays valid because Members stays where make_unique built it.
    ParameterDisplayTexts displayTexts{context, [this] { context.displayTextsChanged(); }};
    // Another pair that refers to each other: displayRefresh is built just after this and gets
    // displays in turn.
    ParameterDisplayReads displays{
        context, link, host, queue, {displayTexts, catalog, softRowDisplays, displayRefresh}};
    DisplayRefresh displayRefresh{context, link, host, displays, displayTexts, discovery};
    ParameterCardTexts cardTexts{context, link, host, offlineTexts, displayTexts, displayRefresh};
    // This class and those below it are given only members declared above them, so all they refer
    // to is built earlier and destroyed later.
    DiscoveryStages stages{
        context,
        host,
        {discovery, metadataContext, catalog, specifications, softRowDisplays, displayTexts, displayRefresh}};
    MetadataReplies replies{context,
                            host,
                            {discovery, metadataContext, catalog, quarantine, specifications, customNames,
                             softRowDisplays, displays, displayTexts, softRowAssignments, displayRefresh}};
    // Must stay below replies, which it takes as a finished object.
    MetadataRefusals refusals{context,
                              link,
                              host,
                              {discovery, metadataContext, catalog, quarantine, replies, specifications,
                               softRowAssignments, customNames, softRowDisplays, displays, displayTexts}};
    MetadataReplyLane replyLane{context, host, discovery, quarantine, wireSends, displays};
    MetadataResets resets{context,
                          host,
                          {discovery, metadataContext, catalog, quarantine, softRowAssignments, customNames,
                           specifications, softRowDisplays, displayTexts, displays, displayRefresh, deviceMap}};
};

// members_ is filled here and never reset or replaced, which is why the accessors use it without a
// null check.
Metadata::Metadata(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                   DeviceRequestLane::Send requestSend)
    : members_(std::make_unique<Members>(context, link, host, queue, std::move(requestSend)))
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete Members type to
// delete it and the header only declares that type.
Metadata::~Metadata() = default;

// The reference is good for as long as this Metadata lives, and so are those from the other
// accessors.
DeviceMapMetadata& Metadata::deviceMap()
{
    return members_->deviceMap;
}
// A unique_ptr does not pass constness on to its object, so the member is still mutable here. The
// const return type is what keeps callers of a const Metadata from changing it.
const DeviceMapMetadata& Metadata::deviceMap() const
{
    return members_->deviceMap;
}
OfflineValueTexts& Metadata::offlineTexts()
{
    return members_->offlineTexts;
}
const OfflineValueTexts& Metadata::offlineTexts() const
{
    return members_->offlineTexts;
}
MetadataDiscovery& Metadata::discovery()
{
    return members_->discovery;
}
const MetadataDiscovery& Metadata::discovery() const
{
    return members_->discovery;
}
MetadataContext& Metadata::context()
{
    return members_->metadataContext;
}
const MetadataContext& Metadata::context() const
{
    return members_->metadataContext;
}
MetadataCatalog& Metadata::catalog()
{
    return members_->catalog;
}
const MetadataCatalog& Metadata::catalog() const
{
    return members_->catalog;
}
SoftRowAssignmentReads& Metadata::softRowAssignments()
{
    return members_->softRowAssignments;
}
const SoftRowAssignmentReads& Metadata::softRowAssignments() const
{
    return members_->softRowAssignments;
}
CustomControlNameReads& Metadata::customNames()
{
    return members_->customNames;
}
const CustomControlNameReads& Metadata::customNames() const
{
    return members_->customNames;
}
ParameterSpecificationReads& Metadata::specifications()
{
    return members_->specifications;
}
const ParameterSpecificationReads& Metadata::specifications() const
{
    return members_->specifications;
}
MetadataWireSends& Metadata::wireSends()
{
    return members_->wireSends;
}
const MetadataWireSends& Metadata::wireSends() const
{
    return members_->wireSends;
}
SoftRowDisplayReads& Metadata::softRowDisplays()
{
    return members_->softRowDisplays;
}
const SoftRowDisplayReads& Metadata::softRowDisplays() const
{
    return members_->softRowDisplays;
}
MetadataReplyQuarantine& Metadata::quarantine()
{
    return members_->quarantine;
}
const MetadataReplyQuarantine& Metadata::quarantine() const
{
    return members_->quarantine;
}
// No other class in Members is given this cache, so it is reached through this accessor.
SoftRowMetadataCache& Metadata::softRowCache()
{
    return members_->softRowCache;
}
const SoftRowMetadataCache& Metadata::softRowCache() const
{
    return members_->softRowCache;
}
ParameterDisplayTexts& Metadata::displayTexts()
{
    return members_->displayTexts;
}
const ParameterDisplayTexts& Metadata::displayTexts() const
{
    return members_->displayTexts;
}
ParameterDisplayReads& Metadata::displays()
{
    return members_->displays;
}
const ParameterDisplayReads& Metadata::displays() const
{
    return members_->displays;
}
// The same object that displays, the card texts, the stages, the replies and the resets hold, so a
// batch stopped through this reference is stopped for them too.
DisplayRefresh& Metadata::displayRefresh()
{
    return members_->displayRefresh;
}
const DisplayRefresh& Metadata::displayRefresh() const
{
    return members_->displayRefresh;
}
ParameterCardTexts& Metadata::cardTexts()
{
    return members_->cardTexts;
}
const ParameterCardTexts& Metadata::cardTexts() const
{
    return members_->cardTexts;
}
DiscoveryStages& Metadata::stages()
{
    return members_->stages;
}
const DiscoveryStages& Metadata::stages() const
{
    return members_->stages;
}
MetadataReplies& Metadata::replies()
{
    return members_->replies;
}
const MetadataReplies& Metadata::replies() const
{
    return members_->replies;
}
MetadataRefusals& Metadata::refusals()
{
    return members_->refusals;
}
const MetadataRefusals& Metadata::refusals() const
{
    return members_->refusals;
}
MetadataReplyLane& Metadata::replyLane()
{
    return members_->replyLane;
}
const MetadataReplyLane& Metadata::replyLane() const
{
    return members_->replyLane;
}
// Declared last in Members, so it is destroyed first, while everything it refers to still exists.
MetadataResets& Metadata::resets()
{
    return members_->resets;
}
const MetadataResets& Metadata::resets() const
{
    return members_->resets;
}

} // namespace ostrel
