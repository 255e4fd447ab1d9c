#include "editor/session/wiring/EditorSessionLinkHost.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionHosts.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

bool EditorSessionLinkHost::followsDevice() const
{
    return parts_.files.settings().followHardwareChanges();
}

PCMLibraryPreset EditorSessionLinkHost::listedPreset(uint8_t bank, uint8_t program) const
{
    return parts_.hosts.reading.libraryPreset(bank, program).value_or(PCMLibraryPreset{bank, program, "", ""});
}

void EditorSessionLinkHost::forgetLoadedLibraryPreset()
{
    parts_.identity.soundIdentity().setLoadedLibraryPreset(std::nullopt);
}

void EditorSessionLinkHost::forgetFactoryBase()
{
    parts_.identity.soundIdentity().updateActiveFactoryBase(std::nullopt);
}

void EditorSessionLinkHost::selectingProgram(uint8_t bank)
{
    parts_.link.ingress().bankSelected(bank);
    parts_.live.edits().programSelected();
}

void EditorSessionLinkHost::sendProgramChange(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion)
{
    session_.transport().sendProgramSelection(bank, program, channel, whileAlive(session_, std::move(completion)));
}

void EditorSessionLinkHost::cancelCreativeStarts(const std::string& reason)
{
    parts_.creative.productProbe().cancel(reason);
    parts_.creative.startup().cancelParkedStart(reason);
}

void EditorSessionLinkHost::forgetDeviceDisplayValues()
{
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
}

void EditorSessionLinkHost::retireStartupRead(const std::string& reason)
{
    parts_.reading.startupRead().retire(reason, true, false);
}

bool EditorSessionLinkHost::cancelScalarTransition()
{
    return parts_.transitions.knownScalarTransitions().cancel();
}

bool EditorSessionLinkHost::cancelSnapshotRecall(uint8_t bank, uint8_t program)
{
    return parts_.snapshots.snapshotRecall().isRunning() &&
           parts_.snapshots.snapshotRecall().cancelForExternalSelection(bank, program);
}

void EditorSessionLinkHost::cancelCreativeFinalState()
{
    parts_.creative.actions().cancelFinalStateForExternalProgramChange();
}

void EditorSessionLinkHost::supersedePresetOperations()
{
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
}

void EditorSessionLinkHost::forgetRedoSteps()
{
    parts_.history.editHistory().forgetRedoSteps();
}

bool EditorSessionLinkHost::scalarMayBeSending() const
{
    return parts_.transitions.scalarFades().anyMayBeSending();
}

bool EditorSessionLinkHost::readMayGoWithoutQuietWait() const
{
    return parts_.reading.quiescence().mayReadWithoutWaiting(false);
}

void EditorSessionLinkHost::readWhenQuiet(int followGeneration, const std::optional<PCMLibraryPreset>& preset,
                                          const std::string& status)
{
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::followSelection;
    request.followGeneration = followGeneration;
    request.preset = preset;
    parts_.reading.quiescence().begin(std::move(request));
    parts_.reading.quiescence().show(status);
}

void EditorSessionLinkHost::readPCM()
{
    parts_.reading.manualRead().read();
}

void EditorSessionLinkHost::readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                                       std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce)
{
    parts_.reading.devicePresetLoads().readLoadedPreset(preset, std::nullopt, nullptr, product, deviceID,
                                                        retriesQualifiedFollowOnce);
}

} // namespace ostrel
