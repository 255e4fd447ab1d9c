#pragma once

#include "SessionReach.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "midi/MIDISendResult.h"
#include "platform/UUID.h"
#include "protocol/PCMParameterValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The metadata as the session tests of the other concerns set it up and look at it. The calls reach
// the metadata in MetadataOf.cpp, so a change to the metadata's classes rebuilds that file and the
// metadata's own tests, not the tests of every concern.
namespace ostrel::sessiontest {

// The metadata discovery: its token while a pass runs and the route it asks on.
class DiscoveryOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    const std::optional<UUID>& token() const;
    // The route the discovery asks on.
    const std::optional<VerboseSuppressionRoute>& route() const;
    // A discovery in the middle of its pass, on `route`, started for `algorithm`.
    void setToken(std::optional<UUID> token);
    void setRoute(std::optional<VerboseSuppressionRoute> route);
    void setExpectedAlgorithm(std::optional<uint8_t> algorithm);
};

// The parameters' display texts: the ones shown, the device's remembered displays, and whether the
// values they describe are the device's own.
class DisplayTextsOf : public SessionReach {
public:
    using Texts = std::unordered_map<PCMParameterKey, std::string, PCMParameterKeyHash>;
    using SessionReach::SessionReach;

    ParameterDisplayMemory& memory();
    const Texts& shown() const;
    void show(const PCMParameterKey& key, std::string text);
    bool valuesAreTheDevicesOwn() const;
    void setValuesAreTheDevicesOwn(bool own);
};

// The refresh of the displays after value changes: the values still waiting for theirs.
class DisplayRefreshOf : public SessionReach {
public:
    using PendingValues = std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash>;
    using SessionReach::SessionReach;

    const PendingValues& pendingValues() const;
    void stop();
};

// What the built-in device map says without asking the device.
class DeviceMapOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    // The factory presets in bank and program order, from the map when it lists every one.
    std::vector<PCMLibraryPreset> factoryLibraryPresets() const;
};

// The metadata's own sends: a request tracked until the output confirms it.
class MetadataWireSendsOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    void send(std::vector<uint8_t> bytes, MIDISendCompletion completion);
};

} // namespace ostrel::sessiontest
