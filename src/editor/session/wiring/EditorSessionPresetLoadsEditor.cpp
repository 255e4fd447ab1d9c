/*
 * Serves the preset loads, Read PCM and the owners of a quiet read by passing each question or
 * order to the concern that holds the state. One load can touch several: a register's name is
 * probed, the state before the load is saved for the history, a Library preset is held until the
 * buffer arrives, and the Creative actions learn which read to expect. A load is followed by its
 * generation, a single read by its token.
 */
#include "editor/session/wiring/EditorSessionPresetLoadsEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"

namespace ostrel {

bool EditorSessionPresetLoadsEditor::inputIsSelected() const
{
    return session_.transport().selectedSourceID().has_value();
}

bool EditorSessionPresetLoadsEditor::outputIsSelected() const
{
    return session_.transport().selectedDestinationID().has_value();
}

void EditorSessionPresetLoadsEditor::openOffline(const PCMLibraryPreset& preset)
{
    parts_.openings.openOfflineBankPreset(preset, {});
}

void EditorSessionPresetLoadsEditor::soundIsNoLongerEditorOnly()
{
    parts_.offline.setSoundIsEditorOnly(false);
}

bool EditorSessionPresetLoadsEditor::probeRegisterName(const PCMLibraryPreset& preset,
                                                       std::function<void(const PCMLibraryPreset&)> load)
{
    // The load may be called after a later reply, so it goes through whileAlive; without that, a
    // late answer could call into a destroyed session.
    return parts_.library.nameProbes().probe(preset, whileAlive(session_, std::move(load)));
}

void EditorSessionPresetLoadsEditor::cancelStartupActions(const std::string& reason)
{
    parts_.creative.startup().cancelQuestion(reason, true);
    parts_.creative.randomParameters().cancel(reason, true);
    // Availability is refreshed last, so Undo and Redo are judged without the cancelled work.
    // cancelStartupQuestion and cancelRandomParameters each cancel one kind and leave the refresh
    // out.
    parts_.history.undoRedoAvailability().refresh();
}

void EditorSessionPresetLoadsEditor::holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_.library.presetLoads().awaitBuffer(preset, std::move(completion));
}

void EditorSessionPresetLoadsEditor::endRunningMetadataDiscovery(const std::string& line)
{
    parts_.metadata.resets().endRunningDiscovery(line);
}

void EditorSessionPresetLoadsEditor::forgetDeviceDisplayValues()
{
    // Only the flag changes; the texts themselves are not cleared here.
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
}

void EditorSessionPresetLoadsEditor::forgetLoadedLibraryPreset()
{
    parts_.soundIdentity.setLoadedLibraryPreset(std::nullopt);
}

void EditorSessionPresetLoadsEditor::forgetRegisterConfirmation()
{
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
}

void EditorSessionPresetLoadsEditor::forgetFactoryBase()
{
    parts_.soundIdentity.updateActiveFactoryBase(std::nullopt);
}

void EditorSessionPresetLoadsEditor::leaveComparisonSnapshot()
{
    parts_.snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
}

EditorHistoryState EditorSessionPresetLoadsEditor::currentState() const
{
    return parts_.history.historyRestore().currentState();
}

bool EditorSessionPresetLoadsEditor::canRestoreExactly(const EditorHistoryState& state) const
{
    return parts_.creative.actions().canRestoreExactly(state);
}

void EditorSessionPresetLoadsEditor::rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state,
                                                        const std::string& label)
{
    // Generation, state and label go in as one record, so the saved state stays tied to the load
    // it precedes. forgetBeforeLoad drops it again.
    parts_.history.editHistory().rememberBeforeLoad({generation, state, label});
}

void EditorSessionPresetLoadsEditor::forgetBeforeLoad()
{
    parts_.history.editHistory().forgetLoad();
}

void EditorSessionPresetLoadsEditor::loadReadArmed(uint64_t generation, const UUID& token)
{
    // Hands over the generation together with the read's token;
    // EditorSessionReadingEditor::expectLoadRead makes the same call with no token.
    parts_.creative.actions().expectRead(generation, token);
}

void EditorSessionPresetLoadsEditor::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    session_.supersedePresetOperations(options);
}

std::optional<PCMEffect> EditorSessionPresetLoadsEditor::factoryEffect(uint8_t bank, uint8_t program) const
{
    // One local serves both the test and the call, so they use the same map. Without a map the
    // answer is nullopt.
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

void EditorSessionPresetLoadsEditor::adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token)
{
    parts_.currentEditBufferAdoption.adopt(dump, 0, token, true);
}

const std::optional<PCMLibraryPreset>& EditorSessionPresetLoadsEditor::loadingPreset() const
{
    return parts_.library.presetLoads().awaitedPreset();
}

std::function<void()> EditorSessionPresetLoadsEditor::loadingCompletion() const
{
    return parts_.library.presetLoads().awaitedCompletion();
}

std::optional<StartupActionRead> EditorSessionPresetLoadsEditor::startupCreativeAction() const
{
    // The action is cut down to its ID and the token of the read it expects, so the reader needs
    // no Creative types. nullopt means that no such action exists.
    const auto& action = parts_.creative.actions().startupAction();
    if (!action)
        return std::nullopt;
    return StartupActionRead{action->decision.id, action->expectedReadToken};
}

std::optional<StartupActionRead> EditorSessionPresetLoadsEditor::startupRandomParameters() const
{
    const auto& action = parts_.creative.actions().startupRandomParameters();
    if (!action)
        return std::nullopt;
    return StartupActionRead{action->id, action->expectedReadToken};
}

void EditorSessionPresetLoadsEditor::expectStartupCreativeRead(const UUID& token)
{
    parts_.creative.actions().expectStartupRead(token);
}

void EditorSessionPresetLoadsEditor::expectRandomParametersRead(const UUID& token)
{
    parts_.creative.actions().expectRandomParametersRead(token);
}

bool EditorSessionPresetLoadsEditor::recoverCreativeLoad(uint64_t generation, const std::string& reason)
{
    // No token is passed, so the load is identified by its generation alone;
    // EditorSessionReadingEditor::recoverCreativeAction passes a token and, if there is one, a
    // generation.
    return parts_.creative.actions().recoverAfterReadFailure(std::nullopt, generation, reason);
}

void EditorSessionPresetLoadsEditor::cancelStartupQuestion(const std::string& reason)
{
    parts_.creative.startup().cancelQuestion(reason, true);
}

void EditorSessionPresetLoadsEditor::cancelRandomParameters(const std::string& reason)
{
    // Passes false where cancelStartupActions passes true, so neither call can stand in for the
    // other.
    parts_.creative.randomParameters().cancel(reason, false);
}

void EditorSessionPresetLoadsEditor::supersedePresetOperations()
{
    // The fixed form of the overload with options: Creative work is cancelled, a committed recall
    // is disarmed and startup actions are not preserved. Callers that must spare one of these use
    // the other form.
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
}

void EditorSessionPresetLoadsEditor::dropPendingLibraryLoad()
{
    session_.dropPendingLibraryLoad();
}

} // namespace ostrel
