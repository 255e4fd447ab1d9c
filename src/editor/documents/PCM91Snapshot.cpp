/*
 * Delegates both directions to the shared device state helpers, reading into a temporary so a
 * throw leaves the caller's snapshot unchanged.
 */
#include "editor/documents/PCM91Snapshot.h"

#include "editor/documents/DeviceStateFields.h"

namespace ostrel {

void to_json(nlohmann::json& j, const PCM91Snapshot& snapshot)
{
    j = documentfields::deviceStateJSON(snapshot);
}

void from_json(const nlohmann::json& j, PCM91Snapshot& snapshot)
{
    PCM91Snapshot result;
    documentfields::readDeviceState(j, result);
    snapshot = std::move(result);
}

} // namespace ostrel
