#pragma once

#include <memory>

namespace ostrel {

class ArrivalCorrelation;
class DeviceLink;
class LinkHost;
class MessageDispatch;
class MetadataReplyHolds;
class ProductProof;
class ProgramSelection;
class SessionContext;
class SysExIngress;
class VerboseMode;

// The device side of the session: verbose mode around the reads, the holds for quiet metadata
// replies, program selection, the SysEx ingress, the dispatch of what it decodes, the request
// state each message is judged by as it arrives and which product answered on the route (the
// product proof). Built in that order, one instance per session and before the reading, whose
// classes take these by reference; they reach the rest of the session only through the host and
// the device link.
class Link {
public:
    // All outlive the link (the session owns them).
    Link(SessionContext& context, DeviceLink& link, LinkHost& host);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    VerboseMode& verbose();
    MetadataReplyHolds& metadataReplyHolds();
    ProgramSelection& programSelection();
    SysExIngress& ingress();
    MessageDispatch& messageDispatch();
    ArrivalCorrelation& arrivalCorrelation();
    ProductProof& productProof();
    const ProductProof& productProof() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
