#include "editor/session/EditorSession.h"

// Loading a Library slot into the device for editing: the guarded Program Change, the generation
// that names the load, and the undo step it becomes once its Current Edit Buffer is read back.
// The user's Library load and every Creative action go through here; a Creative load keeps the
// Creative work it belongs to and records no undo step of its own.

namespace ostrel {

void EditorSession::beginLibraryPresetLoad(const PCMLibraryPreset& preset, bool isCreative,
                                           std::function<void()> completion)
{
    if (!transport_->selectedSourceID() || !transport_->selectedDestinationID()) {
        setErrorText("The Library preset was not loaded because " + routeUnavailableReason(true, true) + ".");
        return;
    }
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    const auto wireBank = wireBankForProgramChange(preset.bank, preset.program, "Loading " + label + " for editing");
    if (!wireBank)
        return;
    // The device is about to hold another preset, which would answer what the discovery still asks
    // about the old one; the new preset's discovery follows its read.
    metadataResets_.endRunningDiscovery("Ended the metadata discovery of the replaced preset before loading " + label);
    const auto restorable = exactRestoreStateForCreative(isCreative);
    programSelection_.forgetReadback();
    displayTexts_.setValuesAreTheDevicesOwn(false);
    const auto [generation, needsQuiescence] = allocatePresetLoadGeneration(isCreative);
    if (restorable)
        history_.rememberBeforeLoad({generation, *restorable, "Load " + label + " " + preset.name});
    else
        history_.forgetLoad();
    if (needsQuiescence) {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::generatedLoad;
        request.loadGeneration = generation;
        request.preset = preset;
        request.completion = completion;
        beginPresetReadQuiescence(std::move(request));
    }
    setActiveComparisonSnapshotSlot(std::nullopt);
    identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);
    setReadStatus("Loading " + label + " " + preset.name + " in the VOR 91…");
    sendProgramSelection(*wireBank, preset.program, midiChannel(),
                         [weak = weak_from_this(), generation, preset, completion](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->presetLoadCompleted(result, generation, preset, completion);
                         });
}

std::pair<uint64_t, bool> EditorSession::allocatePresetLoadGeneration(bool isCreative)
{
    bool needsQuiescence = true;
    if (!reads_.token() && !generations_.read() && !quiescence_.pending() && !quiescence_.retiredReadMayAnswer())
        needsQuiescence = mainQueue().now() < ingress_.unsolicitedEffectsIgnoredUntil();
    supersedePresetOperations(
        {.cancelsCreativeWork = !isCreative, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    const uint64_t generation = generations_.startLoad();
    offline_.setSoundIsEditorOnly(false);
    return {generation, needsQuiescence};
}

void EditorSession::cancelPresetReadLane(std::optional<uint64_t> generation, bool disarms)
{
    if (!generations_.isCurrent(generation))
        return;
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = disarms, .preservesStartupActions = false});
}

} // namespace ostrel
