/*
 * Connects the creative actions to the grouped parts of the session: reading, history, identity,
 * link, metadata, transitions and files. A typical run settles or replaces a running read, loads
 * or alters a sound, sends it as a whole or as a parameter fade, and records a history step. State
 * lives in those parts and in the session, so calls made through this object act on what the rest
 * of the editor sees. The one piece of logic that runs later from here is the fade's refusal
 * callback, which takes a recorded step back.
 */
#include "editor/session/wiring/EditorSessionCreativeHost.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <utility>

namespace ostrel {

std::optional<uint64_t> EditorSessionCreativeHost::presetLoadInFlight() const
{
    // Empty when no load is in flight; otherwise the generation number that readsLoad() can be
    // asked about.
    return parts_.reading.generations().inFlight();
}

bool EditorSessionCreativeHost::startupReadRunning() const
{
    return parts_.reading.startupRead().operation().has_value();
}

void EditorSessionCreativeHost::stopStartupRead(const std::string& title)
{
    // Cancelling random parameters comes before retiring the read. Both reasons are built from the
    // title, so for "Surprise" they are "Surprise superseded it" and "Surprise was requested".
    parts_.creative.randomParameters().cancel(title + " superseded it", false);
    parts_.reading.startupRead().retire(title + " was requested", false, false);
}

std::optional<UUID> EditorSessionCreativeHost::readStateForQuestion(const UUID& questionID)
{
    // The question's ID goes in and a read token may come out. Both are needed by dropStateRead(),
    // so the caller keeps the pair together.
    return parts_.reading.actionStateReads().readForStartupQuestion(questionID);
}

void EditorSessionCreativeHost::dropStateRead(const UUID& questionID, const std::optional<UUID>& readToken)
{
    parts_.reading.actionStateReads().dropStartupQuestionRead(questionID, readToken);
}

bool EditorSessionCreativeHost::identifyBeforeStart(const EditorHistoryState& before, const std::string& title,
                                                    std::function<void()> resume)
{
    // The probe may call `resume` later, so the callback is bound to the session before it is
    // handed over.
    return parts_.creative.productProbe().identifyBeforeStart(before, title, whileAlive(session_, std::move(resume)));
}

bool EditorSessionCreativeHost::holdsProtectedBank() const
{
    return parts_.identity.soundIdentity().holdsProtectedBank();
}

std::optional<SelectedProductRoute> EditorSessionCreativeHost::selectedProofRoute() const
{
    return parts_.link.productProof().selectedRoute();
}

bool EditorSessionCreativeHost::isHandoffFrom(CreativeProductProofRouteClass from, bool sourceChanged,
                                              bool destinationChanged) const
{
    // Only the current route class is looked up here. The earlier class and the two change flags
    // come from the caller, who must have noted them before the route moved.
    return ProductProof::isMDBT01Handoff(from, parts_.link.productProof().currentRouteClass(), sourceChanged,
                                         destinationChanged);
}

void EditorSessionCreativeHost::openingEndsAt(const PCMEffect& opened, const PCMEffect& varied)
{
    // Tells the edit history about both sounds and sets neither. The opened sound goes first and
    // the varied one second; they share a type, so a swap would go unnoticed by the compiler.
    parts_.history.editHistory().keepWhatTheDeviceHolds(opened, varied);
}

void EditorSessionCreativeHost::forgetUndoSteps(const std::string& reason)
{
    // Drops the steps before setting the reason, so the text accompanies a history that no longer
    // has them.
    parts_.history.editHistory().forgetSteps();
    parts_.history.undoRedoAvailability().setUnavailableReason(reason);
}

std::vector<PCMLibraryPreset>
EditorSessionCreativeHost::presetCandidates(bool includingProtectedBanks,
                                            const std::optional<std::string>& excluding) const
{
    // Filters the device map's factory presets afresh on each call, so the result follows the map
    // and may differ between two calls.
    return CreativeActions::presetCandidates(parts_.metadata.deviceMap().factoryLibraryPresets(),
                                             includingProtectedBanks, excluding);
}

void EditorSessionCreativeHost::loadPreset(const PCMLibraryPreset& preset, std::function<void()> loaded)
{
    parts_.reading.devicePresetLoads().loadForEditing(preset, true, whileAlive(session_, std::move(loaded)));
}

void EditorSessionCreativeHost::keepControlsMix(const PCMEffect& sound)
{
    // The new sound has to be in place before editedSoundChanged() refreshes the dirty state.
    // Forgetting the single text for key {1, 0} leaves the other display texts alone.
    session_.setEffect(sound);
    parts_.metadata.displayTexts().forget(PCMParameterKey{1, 0});
    parts_.context.editedSoundChanged();
}

int EditorSessionCreativeHost::randomizeWildly()
{
    return parts_.creative.randomParameters().randomize(ParameterRandomizationIntensity::wild, 0, false, true);
}

bool EditorSessionCreativeHost::sendFinalSound(const std::string& title, const PCMEffect& start,
                                               const PCMEffect& target, bool startIsExact, double fadeDuration,
                                               std::function<bool()> isCurrent,
                                               std::function<void(const ScalarFadeTiming&, int sent)> finished,
                                               std::function<void()> leftValues,
                                               std::function<void(const std::string&)> failed)
{
    // The struct is filled completely before whileAlive() takes it by move; a field set after that
    // point would not reach the transition.
    WholeScalarSend send;
    send.subject = title;
    send.inEditor = title + " is in the editor";
    // A send without a loaded library preset is allowed; its location then stays at the default.
    if (const auto& preset = parts_.identity.soundIdentity().loadedLibraryPreset())
        send.location = PCMLibraryPreset::locationLabel(preset->bank, preset->program);
    send.isCurrent = std::move(isCurrent);
    send.finished = std::move(finished);
    send.leftValues = std::move(leftValues);
    send.failed = std::move(failed);
    // Exactly one of the two flags is true. For `startIsExact` = true they are false and true, for
    // false they are true and false. The product list holds one entry, the wire product at the
    // time of the call.
    return parts_.transitions.knownScalarTransitions().startWhole(
        title, start, target, {parts_.link.productProof().wireProduct()}, !startIsExact, startIsExact, fadeDuration,
        whileAlive(session_, std::move(send)));
}

void EditorSessionCreativeHost::abandonFinalSound()
{
    parts_.transitions.knownScalarTransitions().abandon();
}

void EditorSessionCreativeHost::recordStep(const EditorHistoryState& before, const EditorHistoryState& after,
                                           const std::string& label, const std::string& key)
{
    // The full-context scope has to match the one restore() applies, as both handle the same kind
    // of state.
    parts_.history.historyRestore().record(before, after, HistoryScope::fullContext, label, key);
}

void EditorSessionCreativeHost::restore(const EditorHistoryState& state, const std::string& label)
{
    parts_.history.historyRestore().apply(state, HistoryScope::fullContext, label);
}

void EditorSessionCreativeHost::restoreEditorOnly(const EditorHistoryState& state)
{
    // Rebuilds the editor from a recorded state without calling the history restore's apply(). The
    // display texts are first marked as not being the device's own, then the state is put back,
    // and what depends on it is refreshed afterwards.
    auto& s = session_;
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    s.restoreHistoryContext(state);
    parts_.identity.soundIdentity().keepRecordedRegisterConfirmation(state);
    s.applyParameterCatalogStatus("Using offline parameter catalog", false);
    s.parts().context.editedSoundChanged();
    // restoredSlot() is asked about the recorded state, and its answer becomes the active slot
    // before the status refresh below, which would otherwise describe the previous slot.
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(
        s.parts().snapshots.comparisonSnapshots().restoredSlot(state));
    parts_.snapshots.comparisonSnapshots().refreshStatus();
}

bool EditorSessionCreativeHost::readsLoad(const std::optional<UUID>& readToken, uint64_t generation) const
{
    // Both the token and the generation are passed, so the question is about one particular read
    // serving one particular load.
    return parts_.reading.actionStateReads().readsLoad(readToken, generation);
}

SessionRandomSource& EditorSessionCreativeHost::random()
{
    // A reference to the session's source, not a copy, so successive draws continue one sequence.
    return session_.parameterDraws_;
}

std::optional<UUID> EditorSessionCreativeHost::activeRead() const
{
    return parts_.reading.reads().token();
}

bool EditorSessionCreativeHost::readRunsOrWaits() const
{
    return parts_.reading.actionStateReads().readRunsOrWaits();
}

std::optional<UUID> EditorSessionCreativeHost::readStateForRandomParameters(const UUID& actionID, bool onlyOnceQuiet)
{
    return parts_.reading.actionStateReads().readForRandomParameters(actionID, onlyOnceQuiet);
}

void EditorSessionCreativeHost::dropRead(const std::optional<UUID>& token)
{
    parts_.reading.actionStateReads().dropRandomParametersRead(token);
}

void EditorSessionCreativeHost::endRangeRead()
{
    auto& s = session_;
    // Stops discovery first and then sets progress to 1.0, so a read ended at, say, 0.3 does not
    // leave the progress there.
    s.parts().metadata.discovery().stop();
    s.setMetadataProgress(1.0);
}

bool EditorSessionCreativeHost::presetIsLoading() const
{
    return parts_.reading.actionStateReads().presetIsLoading();
}

void EditorSessionCreativeHost::dropUnlocatedReads()
{
    parts_.reading.actionStateReads().dropUnlocatedReads();
}

bool EditorSessionCreativeHost::sendsToDevice() const
{
    const auto& s = session_;
    // True only with routing ready, offline mode off and no sound waiting to be sent; one failed
    // condition is enough for false.
    return s.transport().isRoutingReady() && !s.parts().files.offline().isOn() &&
           !s.parts().files.offline().soundAwaitsSend();
}

// Differs from sendsToDevice() only in requiring that routing is not ready, so the two are never
// true together. With offline mode off and no sound waiting, exactly one of them holds. With
// offline mode on, or a sound waiting, both are false, so a false answer here does not mean that
// edits go out.
bool EditorSessionCreativeHost::unprovenRouteHoldsEditsBack() const
{
    const auto& offline = session_.parts().files.offline();
    return !session_.transport().isRoutingReady() && !offline.isOn() && !offline.soundAwaitsSend();
}

void EditorSessionCreativeHost::applySound(const PCMEffect& sound)
{
    // The texts shown for the previous sound are forgotten once the new one is set, so they are
    // not kept beside values they no longer describe.
    session_.setEffect(sound);
    parts_.metadata.displayTexts().forgetShown();
}

void EditorSessionCreativeHost::recordParameterStep(const EditorHistoryState& before, const EditorHistoryState& after,
                                                    const std::string& label, const std::string& key)
{
    // Parameter-only scope: this step is recorded without the wider context that recordStep()
    // includes.
    parts_.history.historyRestore().record(before, after, HistoryScope::parametersOnly, label, key);
}

// The refusal callback can run long after this call returns, so it keeps its own copies of `start`
// and `target`; references to the arguments could dangle by then.
bool EditorSessionCreativeHost::fade(const PCMEffect& start, const PCMEffect& target, const std::string& label,
                                     int changed, double fadeDuration)
{
    // A value the device refuses ends the fade with the device back at the start: the step is gone.
    return parts_.transitions.parameterFade().start(ParameterFadeWork::randomParameters, start, target, label, changed,
                                                    fadeDuration, [this, start, target] {
                                                        // The two sounds tell the history which step is
                                                        // meant. Only when it reports that a step was
                                                        // removed does deviceBusyChanged() run, and that
                                                        // call refreshes Undo/Redo availability; otherwise
                                                        // the buttons' state has not changed.
                                                        if (parts_.history.editHistory().forgetNewestStep(start,
                                                                                                          target))
                                                            parts_.context.deviceBusyChanged();
                                                    });
}

} // namespace ostrel
