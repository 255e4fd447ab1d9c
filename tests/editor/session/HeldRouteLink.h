#pragma once

#include "FakeDeviceLink.h"
#include "HeldRequestWire.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The device as the reads and verbose mode see it in a test: a route from "in" to "out" that stays
// selected while those ends do, and an output whose messages, like every request a read's lane
// sends (HeldRequestWire::send()), wait on the held wire until the test answers them.
class HeldRouteLink : public HeldRequestWire, public FakeDeviceLink {
public:
    HeldRouteLink()
    {
        destination = std::string("out");
        stillSelected = [this](const VerboseSuppressionRoute& route) {
            return route.sourceID == source && route.destinationID == destination;
        };
    }

    // The route on `product` and `deviceID` between the ends selected now.
    VerboseSuppressionRoute route(PCMProductID product, uint8_t deviceID) const
    {
        return {product, deviceID, source, destination};
    }
    // The mode (0 or 1) and product byte of each message on the held wire, in the order they went.
    std::vector<std::pair<int, int>> commands() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : wire)
            out.emplace_back(m.bytes.at(5), m.bytes.at(2));
        return out;
    }

    using HeldRequestWire::send;
    void send(std::vector<uint8_t> message, MIDISendCompletion done) override
    {
        wire.push_back({std::move(message), std::move(done)});
    }
    VerboseSuppressionRoute selectedRoute(PCMProductID product, uint8_t id) const override
    {
        return route(product, id);
    }
};

} // namespace ostrel
