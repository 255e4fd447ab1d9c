#pragma once

#include "editor/session/library/LibraryRouteEditor.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The route to the device as a Library test sets it up: a selected input and output the test may
// change or take away, Offline mode, and the reads that gave the verbose mode back.
class FakeLibraryRouteEditor : public virtual LibraryRouteEditor {
public:
    bool offline = false;
    std::optional<std::string> source = std::string("in");
    std::optional<std::string> destination = std::string("out");
    std::vector<std::optional<UUID>> released;

    bool offlineMode() const override { return offline; }
    std::optional<std::string> sourceID() const override { return source; }
    std::optional<std::string> destinationID() const override { return destination; }
    std::string routeUnavailableReason() const override { return "no MIDI route is selected"; }
    void releaseVerboseMode(const std::optional<UUID>& retired, const std::optional<UUID>& current) override
    {
        if (retired && retired != current)
            released.push_back(retired);
    }
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const override
    {
        return route.sourceID == source && route.destinationID == destination;
    }
};

} // namespace ostrel
