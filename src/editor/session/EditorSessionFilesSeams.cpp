#include "editor/session/EditorSession.h"

// What the file commands need of the Library, snapshot and Creative lanes, in the least form
// they rely on. The snapshot sets, the route's product guard and the Native Preset recall engine replace these members.

namespace ostrel {

void EditorSession::loadComparisonSnapshotSet(const PCM91SnapshotSet& set)
{
    if (!canStartOperation("loading a Snapshot set"))
        return;
    std::vector<std::optional<PCM91ComparisonSnapshot>> slots(EditorSessionSnapshotState::slotCount);
    for (const auto& snapshot : set.snapshots)
        if (snapshot.slot >= 0 && size_t(snapshot.slot) < slots.size())
            slots[size_t(snapshot.slot)] = snapshot;
    snapshots.comparisonSnapshots.setIfChanged(std::move(slots));
    snapshots.comparisonSnapshotSetName.setIfChanged(set.name);
    setActiveComparisonSnapshotSlot(std::nullopt);
    log("Loaded Snapshot set " + set.name + " with " + std::to_string(set.snapshots.size()) + " Snapshot(s)");
}

std::vector<PCMProductID> EditorSession::refuseAlgorithmOnPCM90Route(const PCMEffect& sound, const std::string& label)
{
    const auto& c = creative;
    const bool proven = c.confirmedLiveProductForCreativeRandom && c.creativeRandomProductProofRouteKey &&
                        c.creativeRandomProductProofRouteKey == selectedRouteKey();
    if (sound.algorithmID >= 5) {
        if (proven && *c.confirmedLiveProductForCreativeRandom == PCMProductID::pcm90) {
            setErrorText("This effect uses a VOR 91-only algorithm, but the current MIDI route was identified as "
                         "PCM 90. " + label + " was kept local.");
            return {};
        }
        return {PCMProductID::pcm91};
    }
    if (proven)
        return {*c.confirmedLiveProductForCreativeRandom};
    return {PCMProductID::pcm90, PCMProductID::pcm91};
}

void EditorSession::nativePresetBaseDidSelect(const NativePresetRecallRequest& request, const MIDISendResult& result)
{
    auto& recall = snapshots.pendingNativePresetRecallID;
    if (recall != request.recallID)
        return;
    recall.reset();
    if (result.failed()) {
        setErrorText(result.errorDescription());
        log("Native Preset " + request.preset.name + " base selection failed: " + result.errorDescription());
        return;
    }
    log("Selected " + PCMLibraryPreset::locationLabel(request.base.bank, request.base.program) +
        " for Native Preset " + request.preset.name);
}

} // namespace ostrel
