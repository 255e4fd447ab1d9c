#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/VerboseMode.h"

#include "../HeldRequestWire.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The output and the route around verbose mode as a test sets them up: the messages it put on the
// output, each with the answer the test gives when it chooses.
class FakeVerboseModeEditor : public HeldRequestWire, public FakeDeviceLink {
public:
    std::optional<std::string> source = std::string("in");

    FakeVerboseModeEditor()
    {
        destination = std::string("out");
        stillSelected = [this](const VerboseSuppressionRoute& route) {
            return route.sourceID == source && route.destinationID == destination;
        };
    }

    void send(std::vector<uint8_t> message, MIDISendCompletion done) override
    {
        wire.push_back({std::move(message), std::move(done)});
    }

    VerboseSuppressionRoute route(PCMProductID product, uint8_t deviceID) const
    {
        return {product, deviceID, source, destination};
    }
    // The mode (0 or 1) and product byte of each message, in the order they went out.
    std::vector<std::pair<int, int>> commands() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : wire)
            out.emplace_back(m.bytes.at(5), m.bytes.at(2));
        return out;
    }
};

} // namespace ostrel
