/*
 * Gives read-only answers about the device connection, drawn from the transport, the session and
 * its parts at the moment of the call. It holds no state, so two calls in a row may differ if the
 * route changes between them.
 */
#include "editor/session/EditorSessionDeviceLink.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionParts.h"
#include "editor/session/RouteUnavailableReason.h"

namespace ostrel {

bool EditorSessionDeviceLink::isOffline() const
{
    return parts_.offline.isOn();
}

bool EditorSessionDeviceLink::hasDestination() const
{
    return session_.transport().selectedDestinationID().has_value();
}

std::optional<std::string> EditorSessionDeviceLink::selectedDestination() const
{
    return session_.transport().selectedDestinationID();
}

bool EditorSessionDeviceLink::routeIsSelected() const
{
    const auto& transport = session_.transport();
    // Both ends must be chosen here, while hasDestination is content with the output alone.
    return transport.selectedSourceID() && transport.selectedDestinationID();
}

std::string EditorSessionDeviceLink::routeUnavailableReason(bool needsInput, bool needsOutput) const
{
    return session_.routeUnavailableReason(needsInput, needsOutput);
}

bool EditorSessionDeviceLink::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return session_.routeIsStillSelected(route);
}

// Empty until a product is proven; wireProduct, in contrast, gives a product in every case.
std::optional<PCMProductID> EditorSessionDeviceLink::provenProduct() const
{
    return parts_.productProof.provenProduct();
}

PCMProductID EditorSessionDeviceLink::wireProduct() const
{
    return parts_.productProof.wireProduct();
}

// This is a reference into the session's own state; copy it to keep a value across later changes.
const std::optional<PCMLibraryPreset>& EditorSessionDeviceLink::devicePreset() const
{
    return parts_.soundIdentity.devicePreset();
}

} // namespace ostrel
