#pragma once

#include "editor/session/reading/ReplyIntakeEditor.h"

#include <string>
#include <vector>

namespace ostrel {

// What every reply intake asks alike, as a test sets it: the Library load in flight, the selected
// endpoints, and whether a Creative action takes a failed read over; what was asked of them is
// recorded in order. `Editor` is the intake's own Editor.
template <class Editor> class FakeReplyIntake : public Editor {
public:
    LibraryLoadInFlight load;
    SelectedEndpoints endpoints{"in", "out"};
    bool creativeTakesOver = false;
    std::vector<std::string> calls;

    LibraryLoadInFlight libraryLoad() const override { return load; }
    SelectedEndpoints selectedEndpoints() const override { return endpoints; }
    void closeLibraryLoad() override { calls.push_back("close library load"); }
    bool recoverCreativeAction(const UUID&, std::optional<uint64_t>, const std::string& reason) override
    {
        calls.push_back("creative: " + reason);
        return creativeTakesOver;
    }
};

} // namespace ostrel
