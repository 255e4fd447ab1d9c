/*
 * Each call looks up the session's link afresh through partsOf and passes straight on to its SysEx
 * ingress or its product proof. The handles hold only the session reach, so several of them on one
 * session see the same state.
 */
#include "LinkOf.h"

#include "editor/session/EditorSession.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel::sessiontest {

// Hands out a reference, not a copy, so a test comparing the window before and after a change has
// to copy it first.
const Seconds& IngressOf::unsolicitedEffectsIgnoredUntil() const
{
    return partsOf(session_).link.ingress().unsolicitedEffectsIgnoredUntil();
}

void IngressOf::ignoreUnsolicitedEffectsUntil(Seconds until)
{
    partsOf(session_).link.ingress().ignoreUnsolicitedEffectsUntil(until);
}

const Seconds& IngressOf::hardwareFeedbackIgnoredUntil() const
{
    return partsOf(session_).link.ingress().hardwareFeedbackIgnoredUntil();
}

void ProductProofOf::record(PCMProductID product)
{
    partsOf(session_).link.productProof().record(product);
}

PCMProductID ProductProofOf::wireProduct() const
{
    return partsOf(session_).link.productProof().wireProduct();
}

} // namespace ostrel::sessiontest
