/*
 * Changes the Device ID and the Follow setting, reverts to the loaded preset, and answers small
 * questions about parameters and read routes. A new Device ID is stored and passed to the
 * transport before the metadata learnt under the old one is dropped and rebuilt. Revert goes
 * through the edit history and relies on the baseline sound kept with the loaded preset's
 * identity.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

namespace ostrel {

void EditorSession::setDeviceID(int newDeviceID)
{
    if (newDeviceID == deviceID())
        return;
    // One byte on the wire: anything else, such as the ID of a damaged backup, is never stored.
    if (newDeviceID < 0 || newDeviceID > 255) {
        log(fmt::format("Ignored Device ID {}; kept Device ID {}", newDeviceID, deviceID()));
        return;
    }
    // Stored before the calls below, so whatever they look up by Device ID already uses the new
    // one.
    edit.deviceIDStorage = newDeviceID;
    transport->routeVerificationConfigurationDidChange(uint8_t(newDeviceID));
    cancelCreativeProductProbe("the Device ID changed");
    cancelDeferredCreativeStart("the Device ID changed");
    // Whatever was learned under the old ID belongs to another device; late replies stay quarantined.
    endMetadataDiscovery(std::exchange(metadata.metadataToken, std::nullopt));
    softRows_.reset(true);
    resetLiveParameterMetadata();
    publishSoftRowDescriptors({});
    metadata.parameterDisplayValueCorrelationIsSafe = false;
    // Comes last so that the rebuild starts from the cleared state.
    rebuildEditorMetadata();
}

void EditorSession::setFollowHardwareChanges(bool on)
{
    edit.followHardwareChanges.setIfChanged(on);
    handleFollowPCMTurnedOff();
}

// False when either sound is missing. The comparison is by sound, so a difference that isSameSound
// disregards does not offer a revert.
bool EditorSession::canRevertToLoadedPreset() const
{
    const auto& current = effect();
    const auto& baseline = identity.loadedEffectBaseline;
    return current && baseline && !isSameSound(*current, *baseline);
}

void EditorSession::revertToLoadedPreset()
{
    if (!canStartOperation("Revert") || !canEditParameters())
        return;
    // A revert now would overlap an operation that is still running, so it is refused with a
    // status text and not queued.
    if (creative_.transaction() || creative_.deferredStart() || restore_.programRecall()) {
        setReadStatus("Wait for the pending PCM state read or Creative action to finish before using Revert.");
        return;
    }
    if (!identity.loadedEffectBaseline || !canRevertToLoadedPreset())
        return;
    const std::string label = "Revert to Loaded Preset";
    const EditorHistoryState before = currentHistoryState();
    // Starting from a copy of the current state limits the recorded step to the sound and the
    // comparison slot.
    EditorHistoryState after = before;
    after.effect = identity.loadedEffectBaseline;
    after.activeComparisonSnapshotSlot.reset();
    restore_.recordAndApply(before, after, HistoryScope::effectOnly, label, "revert:");
}

// With no map, an unknown algorithm or an offset outside 0 to 255, nothing can be said and the
// answer is false. A known algorithm without an entry at the offset gives true.
bool EditorSession::isPlaceholderParameter(uint8_t algorithmID, PCMParameterType type, int offset) const
{
    const auto map = deviceMap();
    // The range is tested before the cast to one byte, where 256 would turn into 0 and look up the
    // wrong parameter.
    if (!map || !map->algorithm(algorithmID) || offset < 0 || offset > 255)
        return false;
    const auto parameter = map->parameter(algorithmID, type, uint8_t(offset));
    if (!parameter)
        return true;
    if (parameter->maximum == 0 || (parameter->flags & DeviceMapParameter::inactiveFlag) != 0)
        return true;
    // Both texts must be a question mark; a named parameter in an unnamed group still counts as
    // real.
    return parameter->group == "?" && parameter->name == "?";
}

// Gives the active read routes that use the ports selected now and agree with the message's Device
// ID. A route recorded on other ports drops out.
std::vector<VerboseSuppressionRoute> EditorSession::matchingActiveReadRequestRoutes(uint8_t messageDeviceID) const
{
    const auto source = transport->selectedSourceID();
    const auto destination = transport->selectedDestinationID();
    std::vector<VerboseSuppressionRoute> result;
    for (const auto& route : reading.activeReadRequestRoutes)
        if (route.sourceID == source && route.destinationID == destination &&
            deviceIDsAgree(route.deviceID, messageDeviceID))
            result.push_back(route);
    return result;
}

std::optional<std::string> EditorSession::productHexText(const std::optional<VerboseSuppressionRoute>& route)
{
    if (!route)
        return std::nullopt;
    // Padded to two upper-case digits, so a raw value of 5 reads 0x05.
    return fmt::format("0x{:02X}", rawValue(route->product));
}

} // namespace ostrel
