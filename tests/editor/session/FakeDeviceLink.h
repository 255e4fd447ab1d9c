#pragma once

#include "editor/session/DeviceLink.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The device as a concern's test sets it up: online, with both ends of a route chosen and every
// captured route still selected, nothing proven yet, requests carrying the PCM 91's product byte
// and no program known. A concern's fake port derives from it, so a test sets the device's state
// on the same object it hands the concern as both its port and its link.
class FakeDeviceLink : public DeviceLink {
public:
    bool offline = false;
    std::optional<std::string> destination = std::string("destination");
    bool routed = true;
    std::function<std::string(bool needsInput, bool needsOutput)> unavailableReason = [](bool, bool) {
        return std::string("no MIDI route is selected");
    };
    std::function<bool(const VerboseSuppressionRoute&)> stillSelected = [](const VerboseSuppressionRoute&) {
        return true;
    };
    std::optional<PCMProductID> proven;
    PCMProductID requestProduct = PCMProductID::pcm91;
    std::optional<PCMLibraryPreset> playing;

    bool isOffline() const override { return offline; }
    bool hasDestination() const override { return destination.has_value(); }
    std::optional<std::string> selectedDestination() const override { return destination; }
    bool routeIsSelected() const override { return routed; }
    std::string routeUnavailableReason(bool needsInput, bool needsOutput) const override
    {
        return unavailableReason(needsInput, needsOutput);
    }
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const override { return stillSelected(route); }
    std::optional<PCMProductID> provenProduct() const override { return proven; }
    PCMProductID wireProduct() const override { return requestProduct; }
    const std::optional<PCMLibraryPreset>& devicePreset() const override { return playing; }
};

} // namespace ostrel
