#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

// Random FX and Wild FX: a random factory preset selected on the device and read back, then the
// device driven to the final sound by scalar messages only. Each runs as one transaction that ends
// in one undo step, or, when it fails, puts the sound from before back.

namespace ostrel {

std::string EditorSession::creativeTitle(CreativeRandomKind kind)
{
    return kind == CreativeRandomKind::wildFX ? "Wild FX" : "Random FX";
}

std::optional<PCMLibraryPreset> EditorSession::startRandomFX(double fadeDuration, std::function<void()> onLoaded,
                                                             bool recordsHistory, bool defersToStartupDecision)
{
    return startCreativeRandom(CreativeRandomKind::randomFX, fadeDuration, std::move(onLoaded), recordsHistory,
                               defersToStartupDecision);
}

std::optional<PCMLibraryPreset> EditorSession::startWildFX(double fadeDuration, std::function<void()> onLoaded,
                                                           bool recordsHistory, bool defersToStartupDecision)
{
    return startCreativeRandom(CreativeRandomKind::wildFX, fadeDuration, std::move(onLoaded), recordsHistory,
                               defersToStartupDecision);
}

std::optional<PCMLibraryPreset> EditorSession::startCreativeRandom(CreativeRandomKind kind, double fadeDuration,
                                                                   std::function<void()> onLoaded, bool recordsHistory,
                                                                   bool defersToStartupDecision)
{
    const std::string title = creativeTitle(kind);
    if (!canStartOperation("starting " + title))
        return std::nullopt;
    if (defersToStartupDecision && deferCreativeStartForStartupDecision(kind, onLoaded, fadeDuration))
        return std::nullopt;
    if (deferCreativeStartUntilLibraryLoad(kind, onLoaded, fadeDuration) || !checkPresetSelectionSettled(title))
        return std::nullopt;
    if (creative_.transaction() || reading.inFlightPresetLoadGeneration) {
        setReadStatus("A preset is already loading. Wait for it to finish before starting " + title + ".");
        return std::nullopt;
    }
    if (!transport->selectedSourceID() || !transport->selectedDestinationID()) {
        setErrorText(title + " was not started because " + routeUnavailableReason(true, true) + ".");
        return std::nullopt;
    }
    const EditorHistoryState state = currentHistoryState();
    if (recordsHistory) {
        auto resume = [weak = weak_from_this(), kind, fadeDuration, onLoaded] {
            if (auto self = weak.lock())
                self->startCreativeRandom(kind, fadeDuration, onLoaded, true, false);
        };
        if (beginProductProbeIfNeeded(state, title, std::move(resume)))
            return std::nullopt;
        if (!canRestoreExactly(state)) {
            setErrorText(title +
                         " needs a known starting preset so Undo can restore the PCM exactly. Open a factory or Native "
                         "Preset first. For R0/R1, select the register with Follow PCM enabled and wait for Read PCM to "
                         "finish.");
            setReadStatus(title + " was not started because the current PCM preset location is unknown.");
            return std::nullopt;
        }
    }
    const UUID id = beginCreativeTransaction(kind, state, recordsHistory);
    const auto locked = lockedControlsMixValue();
    auto loaded = [weak = weak_from_this(), kind, id, onLoaded, fadeDuration](bool lockApplied) {
        auto self = weak.lock();
        if (!self)
            return;
        if (kind == CreativeRandomKind::wildFX)
            self->wildFXPresetLoaded(lockApplied, id, onLoaded, fadeDuration);
        else
            self->randomFXPresetLoaded(lockApplied, id, onLoaded, fadeDuration);
    };
    const auto preset = loadRandomFactoryPresetForCreative(locked, std::move(loaded));
    const auto generation = reading.inFlightPresetLoadGeneration;
    if (!preset || !generation) {
        // Nothing was selected on the device (no candidate, or the load was refused): the
        // transaction would wait for a load that never comes.
        retireCreativeTransactionForRead(id);
        return std::nullopt;
    }
    if (!recordsHistory)
        markCreativeStartedWithoutUndo(kind);
    // Factory banks go out under their own number.
    creative_.bindTransaction(id, *preset, preset->bank, *generation);
    return preset;
}

UUID EditorSession::beginCreativeTransaction(CreativeRandomKind kind, const EditorHistoryState& before,
                                             bool recordsHistory)
{
    const UUID id = creative_.beginTransaction(kind, before, recordsHistory, deviceID());
    updateUndoRedoState();
    return id;
}

void EditorSession::markCreativeStartedWithoutUndo(CreativeRandomKind kind)
{
    history_.forgetSteps();
    setUndoUnavailableReason(creativeTitle(kind) + " started before the PCM state was read");
    updateUndoRedoState();
}

std::vector<PCMLibraryPreset> EditorSession::factoryPresetCandidates(bool includingProtectedBanks,
                                                                     const std::optional<std::string>& excluding) const
{
    std::vector<PCMLibraryPreset> candidates;
    for (auto& preset : factoryLibraryPresets()) {
        if (preset.bank > 8 || (!includingProtectedBanks && preset.bank >= 5) || (excluding && preset.id() == *excluding))
            continue;
        candidates.push_back(std::move(preset));
    }
    return candidates;
}

std::optional<PCMLibraryPreset> EditorSession::libraryPresetMatching(uint8_t bank, uint8_t program,
                                                                     const std::vector<PCMLibraryPreset>& presets)
{
    const std::string id = fmt::format("{}:{}", bank, program);
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) { return p.id() == id; });
    if (found == presets.end())
        return std::nullopt;
    return *found;
}

std::optional<PCMLibraryPreset> EditorSession::resolveCreativeCandidate(const std::optional<PCMLibraryPreset>& location,
                                                                        const std::vector<PCMLibraryPreset>& presets)
{
    if (!location)
        return std::nullopt;
    return libraryPresetMatching(location->bank, location->program, presets);
}

std::optional<PCMLibraryPreset> EditorSession::loadRandomFactoryPresetForCreative(std::optional<PCMParameterValue> locked,
                                                                                  std::function<void(bool)> completion)
{
    const bool proven = isLivePCM91Proven();
    std::optional<std::string> excluded;
    if (const auto location = restorablePresetLocation(currentHistoryState()))
        excluded = location->id();
    const auto candidates = factoryPresetCandidates(proven, excluded);
    std::optional<PCMLibraryPreset> choice = resolveCreativeCandidate(creative_.presetChoice(), candidates);
    if (!choice && !candidates.empty())
        choice = candidates[randomIndex(candidates.size())];
    const auto& transaction = creative_.transaction();
    const std::string title = creativeTitle(transaction ? transaction->kind : CreativeRandomKind::randomFX);
    if (!choice) {
        setReadStatus(title + " was not started because no safe factory preset candidate is available.");
        setErrorText(title + " could not find a safe factory preset for the connected product.");
        return std::nullopt;
    }
    setReadStatus(title + " selected " + PCMLibraryPreset::locationLabel(choice->bank, choice->program) + " " +
                  choice->name + "…");
    beginLibraryPresetLoad(*choice, true, [weak = weak_from_this(), locked, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self)
            return;
        const bool applied = self->preserveLockedControlsMixAfterCreativeLoad(locked);
        if (completion)
            completion(applied);
    });
    return choice;
}

bool EditorSession::preserveLockedControlsMixAfterCreativeLoad(const std::optional<PCMParameterValue>& locked)
{
    if (!creative_.isControlsMixLocked() || !locked || !effect() || effect()->type1Parameters.empty())
        return false;
    const PCMEffect candidate = applyingControlsMixLock(*effect(), locked);
    if (candidate.type1Parameters.front() != effect()->type1Parameters.front()) {
        setEffect(candidate);
        metadata.parameterDisplays.erase(PCMParameterKey{1, 0});
        refreshDirtyState();
    }
    log(fmt::format("Creative Random preserved locked Controls Mix at {}", locked->absoluteValue()));
    return true;
}

void EditorSession::randomFXPresetLoaded(bool lockApplied, const UUID& id, const std::function<void()>& onLoaded,
                                         double fadeDuration)
{
    if (!creative_.isTransaction(id))
        return;
    applyCreativeFinalScalars(id, lockApplied ? "Random FX loaded with locked Controls Mix preserved." : "Random FX loaded.",
                              onLoaded, fadeDuration);
}

void EditorSession::wildFXPresetLoaded(bool lockApplied, const UUID& id, const std::function<void()>& onLoaded,
                                       double fadeDuration)
{
    if (!creative_.isTransaction(id))
        return;
    // The wild values stay in the editor; the final state sends them.
    const int changed = randomizeParameters(ParameterRandomizationIntensity::wild, 0, false, true);
    if (changed < 1 && !lockApplied) {
        setReadStatus("Wild FX found no active parameters to change.");
        completeCreativeTransaction(id);
        if (onLoaded)
            onLoaded();
        return;
    }
    const auto& loaded = loadedLibraryPreset();
    const std::string text =
        "Wild FX created from " +
        (loaded ? PCMLibraryPreset::locationLabel(loaded->bank, loaded->program) : std::string("a random factory preset")) +
        ".";
    auto done = [weak = weak_from_this(), onLoaded] {
        auto self = weak.lock();
        if (!self)
            return;
        self->log("Created Wild FX from a random factory preset");
        if (onLoaded)
            onLoaded();
    };
    applyCreativeFinalScalars(id, text, std::move(done), fadeDuration);
}

void EditorSession::applyCreativeFinalScalars(const UUID& id, const std::string& status, std::function<void()> onLoaded,
                                              double fadeDuration)
{
    // The final state begins here, also when it cannot go out: its failure then ends the action.
    if (!creative_.beginFinalState(id))
        return;
    const auto& pending = creative_.transaction();
    if (!effect() || !transport->selectedDestinationID())
        return failCreativeFinalState(id, "MIDI Output disconnected before the final scalar values could be sent");
    const std::string title = creativeTitle(pending->kind);
    const std::optional<PCMEffect> loaded = pending->loadedPCMEffect;
    setReadStatus(title + " · applying all target scalar values with Fade; no final CEB upload…");
    const PCMEffect starting =
        loaded ? *loaded : (pending->before && pending->before->effect ? *pending->before->effect : *effect());
    const auto weak = weak_from_this();
    WholeScalarSend send;
    send.subject = title;
    send.inEditor = title + " is in the editor";
    if (const auto& preset = loadedLibraryPreset())
        send.location = PCMLibraryPreset::locationLabel(preset->bank, preset->program);
    send.isCurrent = [weak, id] {
        auto self = weak.lock();
        if (!self)
            return false;
        return self->creative_.isTransaction(id, CreativeRandomPhase::applyingFinalScalars);
    };
    send.finished = [weak, id, loaded, status, onLoaded](const ScalarFadeTiming& timing, int count) {
        if (auto self = weak.lock())
            self->creativeFinalStateAccepted(timing, count, id, loaded, status, onLoaded);
    };
    // The sound is made in the editor; what did not reach the device is told after.
    send.leftValues = [weak, id, onLoaded] {
        auto self = weak.lock();
        if (!self)
            return;
        self->completeCreativeTransaction(id);
        if (onLoaded)
            onLoaded();
    };
    send.failed = [weak, id](const std::string& error) {
        if (auto self = weak.lock())
            self->failCreativeFinalState(id, error);
    };
    const bool transition = startWholeKnownScalarTransition(title, starting, *effect(), {wireProduct()}, !loaded,
                                                            loaded.has_value(), fadeDuration, std::move(send));
    if (!transition)
        return failCreativeFinalState(id, "the scalar transition could not be started");
    updateUndoRedoState();
}

void EditorSession::creativeFinalStateAccepted(const ScalarFadeTiming& timing, int count, const UUID& id,
                                               const std::optional<PCMEffect>& loadedPCMEffect,
                                               const std::string& status, const std::function<void()>& onLoaded)
{
    if (!creative_.isTransaction(id, CreativeRandomPhase::applyingFinalScalars))
        return;
    const std::string suffix =
        timing.effectiveDuration > 0 ? fmt::format(" over {:.2f} s", timing.effectiveDuration) : std::string();
    setReadStatus(loadedPCMEffect ? fmt::format("{} Sent {} changed values{}.", status, count, suffix)
                                  : fmt::format("{} Sent all {} scalar values{}.", status, count, suffix));
    completeCreativeTransaction(id);
    if (onLoaded)
        onLoaded();
}

void EditorSession::completeCreativeTransaction(const UUID& id)
{
    const auto ended = creative_.endTransaction(id);
    if (!ended)
        return;
    const PendingCreativeRandomTransaction& transaction = *ended;
    // The device may still answer the reads of the action: its late dumps are not a new sound.
    const double drain = std::max(std::max(timings.readTimeoutDelay, 0.05), timings.creativeRandomReplyDrainInterval);
    reading.ignoreUnsolicitedSingleEffectUntil =
        std::max(reading.ignoreUnsolicitedSingleEffectUntil, mainQueue().now() + drain);
    if (transaction.recordsHistory && transaction.before) {
        pushHistoryEntry(*transaction.before, currentHistoryState(), HistoryScope::fullContext,
                         creativeTitle(transaction.kind), "creative-random:" + transaction.id.uuidString());
    }
    updateUndoRedoState();
}

bool EditorSession::canRestoreExactly(const EditorHistoryState& state) const
{
    return restorablePresetLocation(state).has_value() ||
           (state.exactUnlocatedCurrentBufferRestoreAvailable && state.effect.has_value());
}

} // namespace ostrel
