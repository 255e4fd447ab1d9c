#pragma once

#include "SessionReach.h"
#include "platform/UUID.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>

namespace ostrel::sessiontest {

// The Current Edit Buffer read as the session tests of the other concerns start it, set it up and
// look at it. Its calls reach the reading in ReadsOf.cpp, so a change to the reads' class rebuilds
// that file and the reading's own tests, not the tests of every concern.
class ReadsOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    // Ends the read in flight and starts one; its token names it until it ends.
    UUID arm(std::optional<PCMProductID> product, std::optional<uint8_t> deviceIDOverride,
             bool retriesQualifiedFollowOnce);
    // A read in flight under `token`, or none.
    void setToken(std::optional<UUID> token);
    const std::optional<UUID>& token() const;
};

} // namespace ostrel::sessiontest
