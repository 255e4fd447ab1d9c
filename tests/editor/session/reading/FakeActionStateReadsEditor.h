#pragma once

#include "editor/session/reading/ActionStateReads.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The published reading flag, the Library load and the Creative actions around the reads they ask
// for, as a test sets them; what the reads asked of them, in order.
class FakeActionStateReadsEditor : public ActionStateReads::Editor {
public:
    bool reading = false;
    bool libraryLoadWaits = false;
    std::optional<UUID> creativeStartWaitsOn; // the read a Creative start waits for
    bool creativeTakesFailure = false;
    bool randomParametersTakeFailure = false;

    std::vector<std::string> calls;

    bool isReading() const override { return reading; }
    void setReading(bool value) override { reading = value; }
    bool libraryLoadAwaitsBuffer() const override { return libraryLoadWaits; }
    bool creativeStartWaitsFor(const UUID& token) const override { return creativeStartWaitsOn == token; }
    bool creativeStartReadFailed(const UUID&, const std::string& reason) override
    {
        calls.push_back("creative start: " + reason);
        return creativeTakesFailure;
    }
    bool randomParametersReadFailed(const UUID&, std::optional<uint64_t> generation, const std::string& reason) override
    {
        calls.push_back("random parameters: " + reason + (generation ? " " + std::to_string(*generation) : ""));
        return randomParametersTakeFailure;
    }
};

} // namespace ostrel
