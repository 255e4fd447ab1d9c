/*
 * Serves the reading side when a program is selected, whether by sending the change or by
 * following the hardware. Its methods clear what was known about the previous sound, cancel
 * transitions, recalls and creative work that the selection overtakes, and send the program change
 * through the transport. The new sound is then read either at once with readPreset or through the
 * quiescence queue with readWhenQuiet. The calls are independent of one another, so the caller
 * sets their order.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/reading/SysExIngress.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

bool EditorSessionReadingHost::followsDevice() const
{
    return parts_.settings.followHardwareChanges();
}

// A preset always comes back. If the library has no entry for bank 1, program 5, the caller gets
// one built from those two numbers and need not handle a missing entry.
PCMLibraryPreset EditorSessionReadingHost::listedPreset(uint8_t bank, uint8_t program) const
{
    return libraryPreset(bank, program).value_or(PCMLibraryPreset{bank, program, "", ""});
}

void EditorSessionReadingHost::forgetRegisterConfirmation()
{
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
}

void EditorSessionReadingHost::forgetLoadedLibraryPreset()
{
    parts_.soundIdentity.setLoadedLibraryPreset(std::nullopt);
}

void EditorSessionReadingHost::forgetFactoryBase()
{
    parts_.soundIdentity.updateActiveFactoryBase(std::nullopt);
}

// Tells both the ingress and the live edits about the selection. Only the ingress learns the bank;
// sending is left to sendProgramChange.
void EditorSessionReadingHost::selectingProgram(uint8_t bank)
{
    parts_.reading.ingress().bankSelected(bank);
    parts_.liveEdits.programSelected();
}

void EditorSessionReadingHost::sendProgramChange(uint8_t bank, uint8_t program, int channel,
                                                 MIDISendCompletion completion)
{
    session_.transport().sendProgramSelection(bank, program, channel, whileAlive(session_, std::move(completion)));
}

// Covers a start still held by the product probe and one parked in the creative startup, both with
// the same reason.
void EditorSessionReadingHost::cancelCreativeStarts(const std::string& reason)
{
    parts_.creativeProductProbe.cancel(reason);
    parts_.creativeStartup.cancelParkedStart(reason);
}

void EditorSessionReadingHost::forgetDeviceDisplayValues()
{
    parts_.parameterDisplayTexts.setValuesAreTheDevicesOwn(false);
}

void EditorSessionReadingHost::retireStartupRead(const std::string& reason)
{
    parts_.reading.startupRead().retire(reason, true, false);
}

bool EditorSessionReadingHost::cancelScalarTransition()
{
    return parts_.knownScalarTransitions.cancel();
}

bool EditorSessionReadingHost::cancelSnapshotRecall(uint8_t bank, uint8_t program)
{
    // An idle recall gives false without being asked to cancel. While one runs, the recall decides
    // from the bank and program selected, so false can also mean that it declined.
    return parts_.snapshotRecall.isRunning() && parts_.snapshotRecall.cancelForExternalSelection(bank, program);
}

void EditorSessionReadingHost::cancelCreativeFinalState()
{
    parts_.creativeActions.cancelFinalStateForExternalProgramChange();
}

void EditorSessionReadingHost::supersedePresetOperations()
{
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
}

void EditorSessionReadingHost::forgetRedoSteps()
{
    parts_.editHistory.forgetRedoSteps();
}

void EditorSessionReadingHost::updateUndoRedo()
{
    parts_.undoRedoAvailability.refresh();
}

bool EditorSessionReadingHost::scalarMayBeSending() const
{
    return parts_.scalarFades.anyMayBeSending();
}

// Only asks the quiescence object and queues nothing. A read that has to wait is queued by
// readWhenQuiet.
bool EditorSessionReadingHost::readMayGoWithoutQuietWait() const
{
    return parts_.reading.quiescence().mayReadWithoutWaiting(false);
}

void EditorSessionReadingHost::leaveComparisonSnapshot()
{
    parts_.comparisonSnapshots.setActiveSlot(std::nullopt);
}

// The request is identified by its follow generation, not by an action ID as in readOnceQuiet. The
// preset may be empty and is stored as given.
void EditorSessionReadingHost::readWhenQuiet(int followGeneration, const std::optional<PCMLibraryPreset>& preset)
{
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::followSelection;
    request.followGeneration = followGeneration;
    request.preset = preset;
    parts_.reading.quiescence().begin(std::move(request));
}

void EditorSessionReadingHost::readPCM()
{
    parts_.reading.manualRead().read();
}

void EditorSessionReadingHost::readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                                          std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce)
{
    // No load generation and no completion are passed, so nobody is called back through this read
    // and it counts as no generated load.
    parts_.reading.devicePresetLoads().readLoadedPreset(preset, std::nullopt, nullptr, product, deviceID,
                                                        retriesQualifiedFollowOnce);
}

} // namespace ostrel
