#pragma once

#include "editor/session/identity/ProductProof.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace ostrel {

// The route around the product proof as a test sets it up: the selected endpoints (online with
// the MD-BT01 facts given, or offline), the configured Device ID and the programs the editor
// selected a moment ago. It counts how often the route proved to be a VOR 91.
class FakeProofEditor : public ProductProof::Editor {
public:
    std::optional<std::string> source = "in";
    std::optional<std::string> destination = "out";
    std::optional<std::pair<ProductProof::Endpoint, ProductProof::Endpoint>> endpoints;
    std::set<std::pair<uint8_t, uint8_t>> selectedByApp;
    int provedVOR91Count = 0;

    std::optional<std::string> selectedSourceID() const override { return source; }
    std::optional<std::string> selectedDestinationID() const override { return destination; }
    std::optional<std::pair<ProductProof::Endpoint, ProductProof::Endpoint>> onlineSelectedEndpoints() const override
    {
        return endpoints;
    }
    bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program) override
    {
        return selectedByApp.contains({bank, program});
    }
    void provedVOR91() override { ++provedVOR91Count; }
};

} // namespace ostrel
