#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

void EditorSession::loadPresetInPCM(const PCMLibraryPreset& preset)
{
    if (offlineMode()) {
        openOfflineBankPreset(preset);
        return;
    }
    // A register is first asked for its current name; the command comes back when it has answered.
    if (nameProbes_.probe(preset, [weak = weak_from_this()](const PCMLibraryPreset& probed) {
            if (auto self = weak.lock())
                self->loadPresetInPCM(probed);
        }))
        return;
    if (!canStartOperation("loading a preset in PCM"))
        return;
    creativeStartup_.cancelQuestion("the user chose another Library preset", true);
    randomParameters_.cancel("the user chose another Library preset", true);
    undoRedo_.refresh();
    const std::string slot = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    retireStartupRead("the user chose " + slot + " " + preset.name + " from Library", true, false);
    if (!transport_->selectedDestinationID()) {
        setErrorText("The preset was not loaded in the PCM because " + routeUnavailableReason(false, true) + ".");
        return;
    }
    const auto wireBank = wireBankForProgramChange(preset.bank, preset.program, "Loading " + slot + " in PCM");
    if (!wireBank)
        return;
    const auto ambiguous = programSelection_.ambiguousSelection();
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    programSelection_.setAmbiguousSelection(ambiguous);
    dropPendingLibraryLoad();
    programSelection_.awaitReadbackOf(preset);
    if (activeComparisonSnapshotSlot())
        setActiveComparisonSnapshotSlot(std::nullopt);
    setConfirmedRegisterSnapshotPreset(std::nullopt);
    sendProgramSelection(*wireBank, preset.program, midiChannel(),
                         [weak = weak_from_this(), preset](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->channelMIDILoadCompleted(result, preset);
                         });
}

std::optional<bool> EditorSession::effectIdentityMatchesIfPresent(const std::optional<PCMEffect>& a, const PCMEffect& b)
{
    if (!a)
        return std::nullopt;
    return a->algorithmID == b.algorithmID && a->name == b.name && a->keywordIndices == b.keywordIndices;
}

std::string EditorSession::parameterAddressText(uint8_t type, int offset)
{
    return fmt::format("Type {}, offset {}", type, offset);
}

bool EditorSession::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return route.sourceID == transport_->selectedSourceID() &&
           route.destinationID == transport_->selectedDestinationID();
}

bool EditorSession::messageMatchesRoute(PCMProductID product, uint8_t messageDeviceID,
                                        const VerboseSuppressionRoute& route) const
{
    return routeIsStillSelected(route) && product == route.product && deviceIDsAgree(route.deviceID, messageDeviceID);
}

bool EditorSession::activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const
{
    const auto source = transport_->selectedSourceID();
    const auto destination = transport_->selectedDestinationID();
    return std::any_of(routes.begin(), routes.end(), [&](const VerboseSuppressionRoute& route) {
        return route.sourceID == source && route.destinationID == destination;
    });
}

} // namespace ostrel
