/*
 * Owns the device-side objects in one heap block and hands out references to them. Each object is
 * wired at construction to the context, and as needed to the device link, the host and its
 * siblings. The references stay valid for as long as the `Link` lives, since the block is never
 * replaced.
 */
#include "editor/session/link/Link.h"

#include "editor/session/link/ArrivalCorrelation.h"
#include "editor/session/link/MessageDispatch.h"
#include "editor/session/link/MetadataReplyHolds.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/link/VerboseMode.h"

namespace ostrel {

// Built in the order written; program selection names the ingress built after it, but none calls
// another while they are built.
struct Link::Members {
    Members(SessionContext& context, DeviceLink& link, LinkHost& host)
        : verbose{context, link}, metadataReplyHolds{context, host},
          programSelection{context, link, host, ingress}, ingress{context, link, host},
          messageDispatch{context, link, host, ingress}, arrivalCorrelation{context, host, programSelection},
          productProof{context, link, host}
    {
    }

    VerboseMode verbose;
    MetadataReplyHolds metadataReplyHolds;
    ProgramSelection programSelection;
    // Members are built in declaration order, whatever the initializer list says, and destroyed in
    // reverse. Dispatch and arrival correlation are therefore gone before the ingress and program
    // selection they refer to.
    SysExIngress ingress;
    MessageDispatch messageDispatch;
    ArrivalCorrelation arrivalCorrelation;
    ProductProof productProof;
};

Link::Link(SessionContext& context, DeviceLink& link, LinkHost& host)
    : members_(std::make_unique<Members>(context, link, host))
{
}

// Defaulted here because `unique_ptr` needs the complete `Members` to delete it, and the header
// only declares that type.
Link::~Link() = default;

VerboseMode& Link::verbose()
{
    return members_->verbose;
}
MetadataReplyHolds& Link::metadataReplyHolds()
{
    return members_->metadataReplyHolds;
}
ProgramSelection& Link::programSelection()
{
    return members_->programSelection;
}
SysExIngress& Link::ingress()
{
    return members_->ingress;
}
MessageDispatch& Link::messageDispatch()
{
    return members_->messageDispatch;
}

ArrivalCorrelation& Link::arrivalCorrelation()
{
    return members_->arrivalCorrelation;
}

ProductProof& Link::productProof()
{
    return members_->productProof;
}

// A const `unique_ptr` still gives mutable access to its target, so the const return type is what
// keeps callers from changing the proof.
const ProductProof& Link::productProof() const
{
    return members_->productProof;
}

} // namespace ostrel
