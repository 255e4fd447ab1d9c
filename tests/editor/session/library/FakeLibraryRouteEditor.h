#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/library/LibraryRouteEditor.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The route to the device as a Library test sets it up: a selected input and output the test may
// change or take away, Offline mode, and the reads that gave the verbose mode back.
class FakeLibraryRouteEditor : public virtual LibraryRouteEditor, public virtual FakeDeviceLink {
public:
    std::optional<std::string> source = std::string("in");
    std::vector<std::optional<UUID>> released;

    FakeLibraryRouteEditor()
    {
        destination = std::string("out");
        stillSelected = [this](const VerboseSuppressionRoute& route) {
            return route.sourceID == source && route.destinationID == destination;
        };
    }

    std::optional<std::string> sourceID() const override { return source; }
    std::optional<std::string> destinationID() const override { return destination; }
    void releaseVerboseMode(const std::optional<UUID>& retired, const std::optional<UUID>& current) override
    {
        if (retired && retired != current)
            released.push_back(retired);
    }
};

} // namespace ostrel
