#pragma once

#include "editor/session/reading/LibraryLoadInFlight.h"
#include "editor/session/reading/SelectedEndpoints.h"
#include "platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// What every intake of the device's replies (the arrival correlation, the Single Effect Dump gate,
// the Failure and malformed-reply intakes) asks alike of the rest of the session: the Library load
// a reply may answer, the endpoints selected now, and the Creative action that takes over a read
// that failed.
class ReplyIntakeEditor {
public:
    virtual ~ReplyIntakeEditor() = default;

    virtual LibraryLoadInFlight libraryLoad() const = 0;
    virtual SelectedEndpoints selectedEndpoints() const = 0;
    // The Library preset load ends: its token retired too.
    virtual void closeLibraryLoad() = 0;
    // A failed read that a Creative action takes over: true when taken.
    virtual bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                       const std::string& reason) = 0;
};

} // namespace ostrel
