#pragma once

#include "editor/session/core/DeviceRequestLane.h"

#include <memory>

namespace ostrel {

class CreativeActions;
class CreativeHost;
class CreativeProductProbe;
class CreativeStartup;
class DeviceLink;
class MainQueue;
class ObservableObject;
class RandomParameters;
class SessionContext;

// The Creative row: Random FX, Wild FX and Random Parameters, the start-up waits before them and
// the VOR 91 probe a start may wait for. Builds the folder's classes in order and hands them out.
class Creative {
public:
    // `owner` announces the published changes; `send` puts the probe's request on the wire. All
    // outlive the row (the session owns them).
    Creative(SessionContext& context, DeviceLink& link, CreativeHost& host, ObservableObject& owner, MainQueue& queue,
             DeviceRequestLane::Send send);
    ~Creative();
    Creative(const Creative&) = delete;
    Creative& operator=(const Creative&) = delete;

    CreativeActions& actions();
    CreativeStartup& startup();
    RandomParameters& randomParameters();
    CreativeProductProbe& productProbe();

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
