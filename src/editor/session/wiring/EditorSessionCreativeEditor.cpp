/*
 * Carries out what the creative actions need from the rest of the session: waiting for startup and
 * loads, reading the device's state, changing the sound, sending it and recording the step.
 * Methods mostly make one call into the part concerned and pass its answer back unchanged.
 * Callbacks for product identification, preset loads, range reads and the final send are bound to
 * the session with whileAlive() first. Reads are named by UUID tokens and preset loads by
 * generation numbers, and those same values are used later to drop a read or report its failure.
 */
#include "editor/session/wiring/EditorSessionCreativeEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ParameterFade.h"
#include <utility>
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"

namespace ostrel {

void EditorSessionCreativeEditor::publishUndoRedoState()
{
    parts_.history.undoRedoAvailability().refresh();
}

// The answer comes straight from creativeStartup. The kind, callback and fade duration go along
// together, so a deferred action can be taken up later with the settings it was asked for.
bool EditorSessionCreativeEditor::deferForStartupQuestion(CreativeRandomKind kind, std::function<void()> onLoaded,
                                                          double fadeDuration)
{
    return parts_.creativeStartup.askDuringStartupRead(kind, std::move(onLoaded), fadeDuration);
}

bool EditorSessionCreativeEditor::deferUntilLibraryLoad(CreativeRandomKind kind, std::function<void()> onLoaded,
                                                        double fadeDuration)
{
    return parts_.creativeStartup.waitForLibraryLoad(kind, std::move(onLoaded), fadeDuration);
}

bool EditorSessionCreativeEditor::presetSelectionSettled(const std::string& title)
{
    return parts_.creativeStartup.selectionSettled(title);
}

std::optional<uint64_t> EditorSessionCreativeEditor::presetLoadInFlight() const
{
    return parts_.presetLoadGenerations.inFlight();
}

std::optional<PCMLibraryPreset> EditorSessionCreativeEditor::loadingPreset() const
{
    return parts_.library.presetLoads().awaitedPreset();
}

bool EditorSessionCreativeEditor::presetSelectionUnsettled() const
{
    return session_.presetSelectionIsUnsettled();
}

bool EditorSessionCreativeEditor::startupReadRunning() const
{
    return parts_.startupRead.operation().has_value();
}

void EditorSessionCreativeEditor::stopStartupRead(const std::string& title)
{
    // The random-parameters action is cancelled before the startup read is retired. The title
    // becomes part of both reasons: "Morph" gives "Morph superseded it" and "Morph was requested".
    parts_.randomParameters.cancel(title + " superseded it", false);
    parts_.startupRead.retire(title + " was requested", false, false);
}

// Reads on behalf of a startup question. The overload that also takes `onlyOnceQuiet` reads for
// random parameters instead, so the extra argument selects a different kind of read, and each kind
// has its own drop method.
std::optional<UUID> EditorSessionCreativeEditor::readState(const UUID& questionID)
{
    return parts_.actionStateReads.readForStartupQuestion(questionID);
}

void EditorSessionCreativeEditor::dropStateRead(const UUID& questionID, const std::optional<UUID>& readToken)
{
    parts_.actionStateReads.dropStartupQuestionRead(questionID, readToken);
}

bool EditorSessionCreativeEditor::identifyBeforeStart(const EditorHistoryState& before, const std::string& title,
                                                      std::function<void()> resume)
{
    // `resume` may be called after this method has returned, so it is bound to the session before
    // the probe receives it.
    return parts_.creativeProductProbe.identifyBeforeStart(before, title, whileAlive(session_, std::move(resume)));
}

EditorHistoryState EditorSessionCreativeEditor::currentState() const
{
    return parts_.history.historyRestore().currentState();
}

std::optional<PCMLibraryPreset>
EditorSessionCreativeEditor::restorablePresetLocation(const EditorHistoryState& state) const
{
    return parts_.soundIdentity.restorablePresetLocation(state);
}

bool EditorSessionCreativeEditor::holdsProtectedBank() const
{
    return parts_.soundIdentity.holdsProtectedBank();
}

std::optional<CreativeProductProbe::Route> EditorSessionCreativeEditor::selectedProofRoute() const
{
    return parts_.productProof.selectedRoute();
}

bool EditorSessionCreativeEditor::isHandoffFrom(CreativeProductProofRouteClass from, bool sourceChanged,
                                                bool destinationChanged) const
{
    // `from` is the route class the caller supplies, while the class it is compared with is read
    // now. The caller must therefore have kept `from` before the route could change.
    return ProductProof::isMDBT01Handoff(from, parts_.productProof.currentRouteClass(), sourceChanged,
                                         destinationChanged);
}

void EditorSessionCreativeEditor::forgetUndoSteps(const std::string& reason)
{
    // The steps go first and the reason follows, so the explanation is set for a history that has
    // already been dropped.
    parts_.history.editHistory().forgetSteps();
    parts_.history.undoRedoAvailability().setUnavailableReason(reason);
}

std::vector<PCMLibraryPreset>
EditorSessionCreativeEditor::presetCandidates(bool includingProtectedBanks,
                                              const std::optional<std::string>& excluding) const
{
    // The list is built again on each call from the factory presets in the device map. An index
    // from randomIndex() fits only the list whose size was passed in, so keep that list and do not
    // ask for a second one.
    return CreativeActions::presetCandidates(parts_.metadata.deviceMap().factoryLibraryPresets(), includingProtectedBanks,
                                             excluding);
}

size_t EditorSessionCreativeEditor::randomIndex(size_t count)
{
    return parts_.randomParameters.randomIndex(count);
}

void EditorSessionCreativeEditor::loadPreset(const PCMLibraryPreset& preset, std::function<void()> loaded)
{
    parts_.devicePresetLoads.loadForEditing(preset, true, whileAlive(session_, std::move(loaded)));
}

std::optional<PCMLibraryPreset> EditorSessionCreativeEditor::loadedPreset() const
{
    return parts_.soundIdentity.loadedLibraryPreset();
}

void EditorSessionCreativeEditor::keepControlsMix(const PCMEffect& sound)
{
    // The sound is set before editedSoundChanged(), which refreshes the dirty state and has to see
    // the new value. Only the display text for key {1, 0} is forgotten; applySound() is the
    // broader one and forgets the shown texts.
    session_.setEffect(sound);
    parts_.metadata.displayTexts().forget(PCMParameterKey{1, 0});
    parts_.context.editedSoundChanged();
}

int EditorSessionCreativeEditor::randomizeWildly()
{
    return parts_.randomParameters.randomize(ParameterRandomizationIntensity::wild, 0, false, true);
}

void EditorSessionCreativeEditor::openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> opened)
{
    parts_.openings.openOfflineBankPreset(preset, std::move(opened));
}

bool EditorSessionCreativeEditor::sendFinalSound(const std::string& title, const PCMEffect& start,
                                                 const PCMEffect& target, bool startIsExact, double fadeDuration,
                                                 std::function<bool()> isCurrent,
                                                 std::function<void(const ScalarFadeTiming&, int sent)> finished,
                                                 std::function<void()> leftValues,
                                                 std::function<void(const std::string&)> failed)
{
    // Collects the wording and callbacks into one WholeScalarSend, which is moved away at the end,
    // so any new field must be filled before startWhole(). With the title "Morph", `inEditor`
    // reads "Morph is in the editor".
    WholeScalarSend send;
    send.subject = title;
    send.inEditor = title + " is in the editor";
    // The location is filled in only when a library preset is loaded; without one the field keeps
    // its default.
    if (const auto& preset = parts_.soundIdentity.loadedLibraryPreset())
        send.location = PCMLibraryPreset::locationLabel(preset->bank, preset->program);
    send.isCurrent = std::move(isCurrent);
    send.finished = std::move(finished);
    send.leftValues = std::move(leftValues);
    send.failed = std::move(failed);
    // The two flags are always opposites: an exact start passes false then true, an inexact one
    // true then false. Changing one without the other would break that pairing.
    return parts_.transitions.knownScalarTransitions().startWhole(title, start, target, {parts_.productProof.wireProduct()},
                                                    !startIsExact, startIsExact, fadeDuration,
                                                    whileAlive(session_, std::move(send)));
}

void EditorSessionCreativeEditor::abandonFinalSound()
{
    // Acts on the same transitions object that sendFinalSound() starts on, so it needs no token or
    // title to say which send is meant.
    parts_.transitions.knownScalarTransitions().abandon();
}

void EditorSessionCreativeEditor::recordStep(const EditorHistoryState& before, const EditorHistoryState& after,
                                             const std::string& label, const std::string& key)
{
    // Recorded with the full-context scope, the scope restore() also uses. recordParameterStep()
    // is the counterpart for steps that cover parameters alone.
    parts_.history.historyRestore().record(before, after, HistoryScope::fullContext, label, key);
}

void EditorSessionCreativeEditor::restore(const EditorHistoryState& state, const std::string& label)
{
    // Goes through the history restore with the full context. restoreEditorOnly() is the
    // alternative that sets the editor's state directly and does not call apply().
    parts_.history.historyRestore().apply(state, HistoryScope::fullContext, label);
}

void EditorSessionCreativeEditor::restoreEditorOnly(const EditorHistoryState& state)
{
    // Order matters here. The session takes the recorded state first, and the register
    // confirmation, dirty state and snapshot slot are then brought into line with it. Refreshing
    // the dirty state any earlier would judge the sound being replaced.
    auto& s = session_;
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    s.restoreHistoryContext(state);
    parts_.soundIdentity.keepRecordedRegisterConfirmation(state);
    s.applyParameterCatalogStatus("Using offline parameter catalog", false);
    s.parts().context.editedSoundChanged();
    // The slot is worked out from the recorded state, not from whichever slot is active now. The
    // status refresh comes after it so that it describes the restored slot.
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(s.parts().snapshots.comparisonSnapshots().restoredSlot(state));
    parts_.snapshots.comparisonSnapshots().refreshStatus();
}

bool EditorSessionCreativeEditor::readsLoad(const std::optional<UUID>& readToken, uint64_t generation) const
{
    return parts_.actionStateReads.readsLoad(readToken, generation);
}

SessionRandomSource& EditorSessionCreativeEditor::random()
{
    // Hands out the session's own source by reference, so each draw advances the sequence the
    // session keeps. A copy would repeat values.
    return session_.parameterDraws_;
}

bool EditorSessionCreativeEditor::canEditParameters() const
{
    return session_.canEditParameters();
}

std::optional<UUID> EditorSessionCreativeEditor::activeRead() const
{
    return parts_.currentEditBufferReads.token();
}

bool EditorSessionCreativeEditor::readRunsOrWaits() const
{
    return parts_.actionStateReads.readRunsOrWaits();
}

// The token returned, if any, is what dropRead() takes later. An empty result means there is no
// token to keep.
std::optional<UUID> EditorSessionCreativeEditor::readState(const UUID& actionID, bool onlyOnceQuiet)
{
    return parts_.actionStateReads.readForRandomParameters(actionID, onlyOnceQuiet);
}

void EditorSessionCreativeEditor::dropRead(const std::optional<UUID>& token)
{
    parts_.actionStateReads.dropRandomParametersRead(token);
}

void EditorSessionCreativeEditor::cancelPresetRead(std::optional<uint64_t> generation)
{
    parts_.devicePresetLoads.cancelRead(generation, true);
}

void EditorSessionCreativeEditor::readParameterRanges(std::function<void(bool succeeded)> done)
{
    // `done` takes the success flag and is bound to the session, since the refresh can finish
    // after this method returns.
    parts_.metadata.discovery().refresh(whileAlive(session_, std::move(done)));
}

void EditorSessionCreativeEditor::endRangeRead()
{
    auto& s = session_;
    // Progress is set after discovery stops, whatever point it had reached: a read cut short at
    // 0.4 still ends at 1.0.
    s.parts().metadata.discovery().stop();
    s.setMetadataProgress(1.0);
}

bool EditorSessionCreativeEditor::presetIsLoading() const
{
    return parts_.actionStateReads.presetIsLoading();
}

void EditorSessionCreativeEditor::dropUnlocatedReads()
{
    parts_.actionStateReads.dropUnlocatedReads();
}

bool EditorSessionCreativeEditor::sendsToDevice() const
{
    const auto& s = session_;
    // All three conditions must hold. With routing ready and offline mode off, a sound still
    // waiting to be sent is enough to make the answer false.
    return s.transport().isRoutingReady() && !s.parts().offline.isOn() && !s.parts().offline.soundAwaitsSend();
}

void EditorSessionCreativeEditor::applySound(const PCMEffect& sound)
{
    // Sets the sound and forgets the shown texts, but does not itself raise the display revision.
    // publishDisplayRevision() is a separate call, so several changes can be made before one
    // announcement.
    session_.setEffect(sound);
    parts_.metadata.displayTexts().forgetShown();
}

void EditorSessionCreativeEditor::publishDisplayRevision()
{
    session_.parameterDisplayPresentation().raiseRevision();
}

void EditorSessionCreativeEditor::recordParameterStep(const EditorHistoryState& before, const EditorHistoryState& after,
                                                      const std::string& label, const std::string& key)
{
    // The narrower scope marks the step as a change of parameters only, unlike recordStep(), which
    // covers the full context.
    parts_.history.historyRestore().record(before, after, HistoryScope::parametersOnly, label, key);
}

bool EditorSessionCreativeEditor::fade(const PCMEffect& start, const PCMEffect& target, const std::string& label,
                                       int changed, double fadeDuration)
{
    // Tagged as random-parameters work so the fade knows whose it is. `start` and `target` have
    // the same type, so swapping them would compile and run the fade backwards.
    return parts_.transitions.parameterFade().start(ParameterFadeWork::randomParameters, start, target, label, changed, fadeDuration);
}

bool EditorSessionCreativeEditor::isReading() const
{
    // This is the session's reading flag, kept apart from the token that activeRead() returns.
    // setReading() changes the flag and does not start or drop a read here.
    return session_.isReadingCurrentBuffer();
}

void EditorSessionCreativeEditor::setReading(bool reading)
{
    session_.setIsReadingCurrentBuffer(reading);
}

bool EditorSessionCreativeEditor::libraryLoadAwaitsBuffer() const
{
    return parts_.library.presetLoads().awaitsBuffer();
}

bool EditorSessionCreativeEditor::creativeStartWaitsFor(const UUID& token) const
{
    return parts_.creativeActions.waitsForStartupRead(token);
}

bool EditorSessionCreativeEditor::creativeStartReadFailed(const UUID& token, const std::string& reason)
{
    return parts_.creativeActions.startupReadFailed(token, reason);
}

bool EditorSessionCreativeEditor::randomParametersReadFailed(const UUID& token, std::optional<uint64_t> generation,
                                                             const std::string& reason)
{
    // The token and the optional generation identify the read that failed; the generation is empty
    // when there is no preset load to name.
    return parts_.randomParameters.stateReadFailed(token, generation, reason);
}

} // namespace ostrel
