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
    // Switches the device's verbose display mode off on `route` for `owner`; `ready` gets the
    // route once the command went out, or none with the reason it could not.
    virtual void suppressVerboseMode(
        const UUID& owner, const VerboseSuppressionRoute& route,
        std::function<void(const std::optional<VerboseSuppressionRoute>& route, const std::string& error)> ready) = 0;
    // `retired` no longer needs the verbose mode off, unless it is still `current`.
    virtual void releaseVerboseMode(const std::optional<UUID>& retired, const std::optional<UUID>& current) = 0;
};

} // namespace ostrel
