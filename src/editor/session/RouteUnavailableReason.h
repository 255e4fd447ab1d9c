#pragma once

#include <string>

namespace ostrel {

class AnyPCM91Transport;

// Why a command that needs the device cannot use `transport`'s route now: missing or offline
// endpoints, a route still being verified or silent, or endpoints not selected under Device.
// Lower case, no final full stop.
std::string routeUnavailableReason(const AnyPCM91Transport& transport, bool needsInput, bool needsOutput);

} // namespace ostrel
