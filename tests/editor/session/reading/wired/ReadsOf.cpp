/*
 * Forwards each call to the reads object of the wrapped session and keeps no read state of its
 * own, so a test using it sees and changes the session's real read.
 */
#include "ReadsOf.h"

#include "editor/session/EditorSession.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel::sessiontest {

UUID ReadsOf::arm(std::optional<PCMProductID> product, std::optional<uint8_t> deviceIDOverride,
                  bool retriesQualifiedFollowOnce)
{
    return partsOf(session_).reading.reads().arm(product, deviceIDOverride, retriesQualifiedFollowOnce);
}

void ReadsOf::setToken(std::optional<UUID> token)
{
    partsOf(session_).reading.reads().setToken(std::move(token));
}

const std::optional<UUID>& ReadsOf::token() const
{
    // This hands out a reference, not a copy. To compare tokens across two reads, copy the first.
    return partsOf(session_).reading.reads().token();
}

} // namespace ostrel::sessiontest
