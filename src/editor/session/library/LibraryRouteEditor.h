#pragma once

#include "editor/session/core/SessionRouteRecords.h"
#include "platform/UUID.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// What every read of the Library asks of the session about the MIDI route to the device. The
// Library's editors extend it; the root implements it once for all of them.
class LibraryRouteEditor {
public:
    virtual ~LibraryRouteEditor() = default;

    // The selected MIDI input and output; none when not selected.
    virtual std::optional<std::string> sourceID() const = 0;
    virtual std::optional<std::string> destinationID() const = 0;
};

} // namespace ostrel
