/*
 * Carries a program selection into the rest of the session, whether the editor sends it or the
 * device's front panel made it. The methods cover three kinds of work: forgetting what was known
 * of the old sound, cancelling what still aims at it, and reading the new sound, at once or after
 * the wire is quiet. The read can name a preset with an optional product and device ID, or be a
 * plain Read PCM.
 */
#include "editor/session/wiring/EditorSessionProgramSelectionEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

bool EditorSessionProgramSelectionEditor::followsDevice() const
{
    return parts_.settings.followHardwareChanges();
}

PCMLibraryPreset EditorSessionProgramSelectionEditor::listedPreset(uint8_t bank, uint8_t program) const
{
    const auto& presets = parts_.library.scans().presets().get();
    // A listed entry wins because it can carry more than the address. On a miss for bank 2,
    // program 7, the result is still a preset at 2 and 7, so callers need no separate case for a
    // program the scans have not listed.
    if (const auto index = presetNameInList(presets, bank, program))
        return presets[*index];
    return PCMLibraryPreset{bank, program, "", ""};
}

void EditorSessionProgramSelectionEditor::forgetRegisterConfirmation()
{
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
}

void EditorSessionProgramSelectionEditor::forgetLoadedLibraryPreset()
{
    parts_.soundIdentity.setLoadedLibraryPreset(std::nullopt);
}

void EditorSessionProgramSelectionEditor::forgetFactoryBase()
{
    parts_.soundIdentity.updateActiveFactoryBase(std::nullopt);
}

void EditorSessionProgramSelectionEditor::selectingProgram(uint8_t bank)
{
    // The ingress is given the bank alone, and the live edits learn of the selection without
    // either number.
    parts_.sysExIngress.bankSelected(bank);
    parts_.live.edits().programSelected();
}

void EditorSessionProgramSelectionEditor::sendProgramChange(uint8_t bank, uint8_t program, int channel,
                                                            MIDISendCompletion completion)
{
    session_.transport().sendProgramSelection(bank, program, channel, whileAlive(session_, std::move(completion)));
}

void EditorSessionProgramSelectionEditor::cancelCreativeStarts(const std::string& reason)
{
    // Two kinds of start end here: one whose product is still being probed and one that is parked.
    // The startup question has its own cancel, which is not called.
    parts_.creative.productProbe().cancel(reason);
    parts_.creative.startup().cancelParkedStart(reason);
}

void EditorSessionProgramSelectionEditor::forgetDeviceDisplayValues()
{
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
}

void EditorSessionProgramSelectionEditor::retireStartupRead(const std::string& reason)
{
    parts_.startupRead.retire(reason, true, false);
}

bool EditorSessionProgramSelectionEditor::cancelScalarTransition()
{
    return parts_.transitions.knownScalarTransitions().cancel();
}

bool EditorSessionProgramSelectionEditor::cancelSnapshotRecall(uint8_t bank, uint8_t program)
{
    // False has two meanings: no recall runs, or the running one did not cancel for this bank and
    // program. The running test comes first, so an idle recall is not asked to cancel.
    return parts_.snapshots.snapshotRecall().isRunning() && parts_.snapshots.snapshotRecall().cancelForExternalSelection(bank, program);
}

void EditorSessionProgramSelectionEditor::cancelCreativeFinalState()
{
    parts_.creative.actions().cancelFinalStateForExternalProgramChange();
}

void EditorSessionProgramSelectionEditor::supersedePresetOperations()
{
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
}

void EditorSessionProgramSelectionEditor::forgetRedoSteps()
{
    parts_.history.editHistory().forgetRedoSteps();
}

void EditorSessionProgramSelectionEditor::updateUndoRedo()
{
    parts_.history.undoRedoAvailability().refresh();
}

bool EditorSessionProgramSelectionEditor::scalarMayBeSending() const
{
    // Asks about any sender, unlike EditorSessionReadingEditor::morphMaySend, which asks about the
    // snapshot morph alone.
    return parts_.transitions.scalarFades().anyMayBeSending();
}

bool EditorSessionProgramSelectionEditor::readMayGoWithoutQuietWait() const
{
    // Passes false where EditorSessionReadingEditor::readMayGoNow passes true, so do not swap one
    // for the other.
    return parts_.readQuiescence.mayReadWithoutWaiting(false);
}

void EditorSessionProgramSelectionEditor::leaveComparisonSnapshot()
{
    parts_.snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
}

void EditorSessionProgramSelectionEditor::readWhenQuiet(int followGeneration,
                                                        const std::optional<PCMLibraryPreset>& preset)
{
    // The record is marked followSelection and carries the follow generation, which tells this
    // selection from a later one. The owner ID, load generation and completion keep their
    // defaults, as no action or numbered load owns this read.
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::followSelection;
    request.followGeneration = followGeneration;
    request.preset = preset;
    parts_.readQuiescence.begin(std::move(request));
}

void EditorSessionProgramSelectionEditor::readPCM()
{
    parts_.manualRead.read();
}

void EditorSessionProgramSelectionEditor::readPreset(const PCMLibraryPreset& preset,
                                                     std::optional<PCMProductID> product,
                                                     std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce)
{
    // The nullopt and nullptr say that this read belongs to no numbered load and that no
    // completion waits for it.
    parts_.devicePresetLoads.readLoadedPreset(preset, std::nullopt, nullptr, product, deviceID,
                                              retriesQualifiedFollowOnce);
}

} // namespace ostrel
