/*
 * Chooses a random factory preset, has the host load it, and sends the device the values by which
 * the editor's final sound differs from it. With a device the path is start, loadRandomPreset,
 * presetLoaded, sendFinalSound, complete; offline the preset is opened in the editor alone,
 * without a transaction. The later steps run as callbacks, possibly long after start has returned,
 * so presetLoaded and the finishing callback compare the id they carry with `transaction_` before
 * they go on. A locked Controls Mix is read before the load and put back right after it.
 */
#include "editor/session/creative/CreativeActions.h"

#include "editor/session/creative/CreativeHost.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"

#include <fmt/format.h>

#include <algorithm>

// Random FX and Wild FX: a random factory preset selected on the device and read back, then the
// device driven to the final sound by scalar messages only. Each runs as one transaction that ends
// in one undo step, or, when it fails, puts the sound from before back.

namespace ostrel {

namespace {

// Opens `preset` in the editor without the device; `opened` runs once it is there. A preset the
// device map lacks is not opened (its own status says so): none then, and `opened` never runs.
std::optional<PCMLibraryPreset> openOffline(DeviceLink& link, const std::optional<PCMLibraryPreset>& preset,
                                            const std::function<void(const PCMLibraryPreset&)>& opened)
{
    if (!preset)
        return std::nullopt;
    // The callback must run before openOfflinePreset returns: it holds locals by reference, and
    // `isOpen` is read straight after the call.
    bool isOpen = false;
    link.openOfflinePreset(*preset, [&] {
        isOpen = true;
        opened(*preset);
    });
    return isOpen ? preset : std::nullopt;
}

} // namespace

std::string CreativeActions::title(CreativeRandomKind kind)
{
    return kind == CreativeRandomKind::wildFX ? "Wild FX" : "Random FX";
}

// None can mean refused, or kept to begin later. A returned preset means that its load is under
// way, not that the sound is finished; `onLoaded` tells that.
std::optional<PCMLibraryPreset> CreativeActions::start(CreativeRandomKind kind, double fadeDuration,
                                                       std::function<void()> onLoaded, bool recordsHistory,
                                                       bool asksAtStartup)
{
    const std::string name = title(kind);
    if (!context_.canStartOperation("starting " + name))
        return std::nullopt;
    // Off for a start that comes back from the VOR 91 probe, so the start-up question is not put a
    // second time.
    if (asksAtStartup && startup_.askDuringStartupRead(kind, onLoaded, fadeDuration))
        return std::nullopt;
    // Must come before the next check, which turns a start down while a preset load is in flight
    // instead of letting it wait.
    if (startup_.waitForLibraryLoad(kind, onLoaded, fadeDuration) || !startup_.selectionSettled(name))
        return std::nullopt;
    if (transaction_ || host_.presetLoadInFlight()) {
        context_.showStatus("A preset is already loading. Wait for it to finish before starting " + name + ".");
        return std::nullopt;
    }
    if (!link_.routeIsSelected()) {
        context_.showError(name + " was not started because " + link_.routeUnavailableReason(true, true) + ".");
        return std::nullopt;
    }
    // Taken before anything is loaded: this is the state Undo returns to and the one the probe
    // compares against.
    const EditorHistoryState state = context_.currentState();
    if (recordsHistory) {
        // Captures copies, since it runs on a later turn when this call's arguments are gone.
        auto resume = [this, kind, fadeDuration, onLoaded] { start(kind, fadeDuration, onLoaded, true, false); };
        if (host_.identifyBeforeStart(state, name, std::move(resume)))
            return std::nullopt;
        // Refused while the device is still untouched. A start without history skips this check
        // and the probe, and gives up the earlier undo steps further down instead.
        if (!canRestoreExactly(state)) {
            context_.showError(name +
                               " needs a known starting preset so Undo can restore the PCM exactly. Open a factory or "
                               "Native Preset first. For R0/R1, select the register with Follow PCM enabled and wait "
                               "for Read PCM to finish.");
            context_.showStatus(name + " was not started because the current PCM preset location is unknown.");
            return std::nullopt;
        }
    }
    // The transaction exists before the load is asked for, because the load's callback needs its
    // id.
    const UUID id = beginTransaction(kind, state, recordsHistory, context_.deviceID());
    context_.deviceBusyChanged();
    // Read now, since the load replaces the editor's sound and with it the value to keep.
    const auto locked = lockedControlsMix();
    auto loaded = [this, id, onLoaded, fadeDuration](bool lockApplied) {
        presetLoaded(id, lockApplied, onLoaded, fadeDuration);
    };
    const auto preset = loadRandomPreset(locked, std::move(loaded));
    const auto generation = host_.presetLoadInFlight();
    if (!preset || !generation) {
        // Nothing was selected on the device (no candidate, or the load was refused): the
        // transaction would wait for a load that never comes.
        if (endTransaction(id))
            context_.deviceBusyChanged();
        return std::nullopt;
    }
    // Done once the load is under way, so a start that found no preset leaves the undo steps as
    // they were.
    if (!recordsHistory) {
        host_.forgetUndoSteps(name + " started before the PCM state was read");
        context_.deviceBusyChanged();
    }
    // Factory banks go out under their own number.
    bindTransaction(id, *preset, preset->bank, *generation);
    return preset;
}

std::optional<PCMLibraryPreset> CreativeActions::randomFX(double fadeDuration, std::function<void()> onLoaded)
{
    if (!link_.isOffline())
        return start(CreativeRandomKind::randomFX, fadeDuration, std::move(onLoaded), true, true);
    // Nothing is sent offline, so `fadeDuration` has no use on this path.
    return openOffline(link_, randomOfflinePreset(), [&](const PCMLibraryPreset&) {
        if (onLoaded)
            onLoaded();
    });
}

std::optional<PCMLibraryPreset> CreativeActions::wildFX(double fadeDuration, std::function<void()> onLoaded)
{
    if (!link_.isOffline())
        return start(CreativeRandomKind::wildFX, fadeDuration, std::move(onLoaded), true, true);
    return openOffline(link_, randomOfflinePreset(), [&](const PCMLibraryPreset& preset) {
        // A copy, because the next call changes the editor's sound.
        const std::optional<PCMEffect> opened = context_.effect();
        host_.randomizeWildly();
        // Opening the preset was already an undo step. When the wild values changed the sound, the
        // end of that step is moved instead of adding a second one; when they changed nothing, the
        // step is right as it stands.
        if (opened && context_.effect() && context_.effect() != opened)
            host_.openingEndsAt(*opened, *context_.effect());
        context_.showStatus("Offline · Wild FX from " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) +
                            " " + preset.name + ".");
        if (onLoaded)
            onLoaded();
    });
}

std::vector<PCMLibraryPreset> CreativeActions::presetCandidates(std::vector<PCMLibraryPreset> factory,
                                                                bool includingProtectedBanks,
                                                                const std::optional<std::string>& excluding)
{
    // With the protected banks left out, bank 4 stays and bank 5 goes; with them let in, bank 8
    // stays and bank 9 goes. The excluded preset goes in both cases.
    std::erase_if(factory, [&](const PCMLibraryPreset& preset) {
        return preset.bank > 8 || (!includingProtectedBanks && preset.bank >= 5) ||
               (excluding && preset.id() == *excluding);
    });
    return factory;
}

std::optional<PCMLibraryPreset> CreativeActions::randomOfflinePreset()
{
    const auto loaded = context_.soundRecord().loadedLibraryPreset();
    // The protected banks are allowed without a proof here, as the preset is opened in the editor
    // and not selected on a device. The loaded preset is left out so that the result is a
    // different one.
    const auto candidates = host_.presetCandidates(true, loaded ? std::optional(loaded->id()) : std::nullopt);
    // An empty list has no valid index, so it must not reach the random choice.
    if (candidates.empty())
        return std::nullopt;
    return candidates[randomParameters_.randomIndex(candidates.size())];
}

bool CreativeActions::canRestoreExactly(const EditorHistoryState& state) const
{
    // Either the preset's location is known and can be selected again, or the state is marked as
    // restorable without one. That mark is not enough alone: the sound to put back must be there
    // too.
    return context_.soundRecord().restorablePresetLocation(state).has_value() ||
           (state.exactUnlocatedCurrentBufferRestoreAvailable && state.effect.has_value());
}

std::optional<PCMParameterValue> CreativeActions::lockedControlsMix() const
{
    const auto& sound = context_.effect();
    // Controls Mix is the first type 1 parameter. The list has to be checked, since front() on an
    // empty vector is undefined.
    if (!isControlsMixLocked() || !sound || sound->type1Parameters.empty())
        return std::nullopt;
    return sound->type1Parameters.front();
}

PCMEffect CreativeActions::withControlsMix(const PCMEffect& effect, const std::optional<PCMParameterValue>& value)
{
    // The caller passes a value only while the lock is on (lockedControlsMix).
    PCMEffect locked = effect;
    // Without a value, or without type 1 parameters, the result is an unchanged copy.
    if (value && !locked.type1Parameters.empty())
        locked.type1Parameters.front() = *value;
    return locked;
}

std::optional<PCMLibraryPreset> CreativeActions::matchingPreset(uint8_t bank, uint8_t program,
                                                                const std::vector<PCMLibraryPreset>& presets)
{
    // fmt prints a uint8_t as a number, so bank 2 and program 17 give "2:17", the form
    // PCMLibraryPreset::id() is compared in.
    const std::string id = fmt::format("{}:{}", bank, program);
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) { return p.id() == id; });
    if (found == presets.end())
        return std::nullopt;
    return *found;
}

std::optional<PCMLibraryPreset> CreativeActions::loadRandomPreset(std::optional<PCMParameterValue> locked,
                                                                  std::function<void(bool lockApplied)> completion)
{
    std::optional<std::string> excluded;
    // Leaves out the preset the editor can return to, so the action does not land on its own
    // starting point. Without a known location nothing is excluded.
    if (const auto location = context_.soundRecord().restorablePresetLocation(context_.currentState()))
        excluded = location->id();
    // P5-P8 only once the device proved it is a VOR 91: a PCM 90 has no such banks.
    const auto candidates = host_.presetCandidates(link_.isVOR91Proven(), excluded);
    std::optional<PCMLibraryPreset> choice;
    // A preset chosen beforehand counts if it is among the candidates. One in P6 on an unproven
    // route is not, and the random choice takes over.
    if (presetChoice_)
        choice = matchingPreset(presetChoice_->bank, presetChoice_->program, candidates);
    if (!choice && !candidates.empty())
        choice = candidates[randomParameters_.randomIndex(candidates.size())];
    const std::string name = title(transaction_ ? transaction_->kind : CreativeRandomKind::randomFX);
    if (!choice) {
        context_.showStatus(name + " was not started because no safe factory preset candidate is available.");
        context_.showError(name + " could not find a safe factory preset for the connected product.");
        return std::nullopt;
    }
    context_.showStatus(name + " selected " + PCMLibraryPreset::locationLabel(choice->bank, choice->program) + " " +
                        choice->name + "…");
    // The locked value goes back in before the completion runs, so what follows already works on a
    // sound that holds it.
    host_.loadPreset(*choice, [this, locked, completion = std::move(completion)] {
        const bool applied = keepLockedControlsMix(locked);
        if (completion)
            completion(applied);
    });
    // Returned even if the host refused the load; start tells that apart by asking for the load in
    // flight.
    return choice;
}

bool CreativeActions::keepLockedControlsMix(const std::optional<PCMParameterValue>& locked)
{
    const auto& sound = context_.effect();
    // The lock is asked again because it may have been released during the load; the preset's own
    // value then stays.
    if (!isControlsMixLocked() || !locked || !sound || sound->type1Parameters.empty())
        return false;
    const PCMEffect candidate = withControlsMix(*sound, locked);
    if (candidate.type1Parameters.front() != sound->type1Parameters.front())
        host_.keepControlsMix(candidate);
    context_.log(fmt::format("Creative Random preserved locked Controls Mix at {}", locked->absoluteValue()));
    // True means that the locked value is in the sound, also when the preset already had the same
    // one and nothing was replaced.
    return true;
}

void CreativeActions::presetLoaded(const UUID& id, bool lockApplied, const std::function<void()>& onLoaded,
                                   double fadeDuration)
{
    // The action may have ended while the preset was loading; its late callback must not touch the
    // editor.
    if (!isTransaction(id))
        return;
    if (transaction_->kind == CreativeRandomKind::randomFX) {
        sendFinalSound(id, lockApplied ? "Random FX loaded with locked Controls Mix preserved." : "Random FX loaded.",
                       onLoaded, fadeDuration);
        return;
    }
    // The wild values stay in the editor; the final state sends them.
    const int changed = host_.randomizeWildly();
    // Nothing differs from the loaded preset, so there is nothing to send. The action still
    // completes and leaves its undo step. With a lock applied it goes on, even if no wild value
    // changed.
    if (changed < 1 && !lockApplied) {
        context_.showStatus("Wild FX found no active parameters to change.");
        complete(id);
        if (onLoaded)
            onLoaded();
        return;
    }
    const auto& loaded = context_.soundRecord().loadedLibraryPreset();
    const std::string text = "Wild FX created from " +
                             (loaded ? PCMLibraryPreset::locationLabel(loaded->bank, loaded->program)
                                     : std::string("a random factory preset")) +
                             ".";
    auto done = [this, onLoaded] {
        context_.log("Created Wild FX from a random factory preset");
        if (onLoaded)
            onLoaded();
    };
    sendFinalSound(id, text, std::move(done), fadeDuration);
}

void CreativeActions::sendFinalSound(const UUID& id, const std::string& status, std::function<void()> onLoaded,
                                     double fadeDuration)
{
    // The final state begins here, also when it cannot go out: its failure then ends the action.
    if (!beginFinalState(id))
        return;
    if (!context_.effect() || !link_.hasDestination())
        return failFinalState(id, "MIDI Output disconnected before the final scalar values could be sent");
    const std::string name = title(transaction_->kind);
    // A copy, because the callback below uses it for its text after the transaction may be gone.
    const std::optional<PCMEffect> loaded = transaction_->loadedPCMEffect;
    context_.showStatus(name + " · applying all target scalar values with Fade; no final CEB upload…");
    const auto& before = transaction_->before;
    // The best known start of the fade: the loaded sound, else the sound from before the action,
    // else the editor's own. Just the first counts as exact. If 3 of 40 values differ, an exact
    // start needs those 3 sent; otherwise all 40 go out, because the device's values are not
    // known.
    const PCMEffect starting = loaded ? *loaded : (before && before->effect ? *before->effect : *context_.effect());
    auto isCurrent = [this, id] { return isTransaction(id, CreativeRandomPhase::applyingFinalScalars); };
    auto finished = [this, id, loaded, status, onLoaded](const ScalarFadeTiming& timing, int count) {
        if (!isTransaction(id, CreativeRandomPhase::applyingFinalScalars))
            return;
        // A duration of 1.5 gives " over 1.50 s"; with zero the text leaves the time out.
        const std::string suffix =
            timing.effectiveDuration > 0 ? fmt::format(" over {:.2f} s", timing.effectiveDuration) : std::string();
        context_.showStatus(loaded ? fmt::format("{} Sent {} changed values{}.", status, count, suffix)
                                   : fmt::format("{} Sent all {} scalar values{}.", status, count, suffix));
        // Completed before `onLoaded`, which may start the next action: start refuses while a
        // transaction stands.
        complete(id);
        if (onLoaded)
            onLoaded();
    };
    // The sound is made in the editor; what did not reach the device is told after.
    auto leftValues = [this, id, onLoaded] {
        // Ends as a completed action with its undo step, not through failFinalState, so the new
        // sound stays in the editor.
        complete(id);
        if (onLoaded)
            onLoaded();
    };
    auto failed = [this, id](const std::string& error) { failFinalState(id, error); };
    if (!host_.sendFinalSound(name, starting, *context_.effect(), loaded.has_value(), fadeDuration,
                              std::move(isCurrent), std::move(finished), std::move(leftValues), std::move(failed)))
        return failFinalState(id, "the scalar transition could not be started");
    context_.deviceBusyChanged();
}

void CreativeActions::complete(const UUID& id)
{
    // Hands the transaction out once, so a repeated or late call records no second step.
    const auto ended = endTransaction(id);
    if (!ended)
        return;
    // The device may still answer the reads of the action: its late dumps are not a new sound.
    const auto& timings = context_.timings();
    // The longest of the three times counts: 1 s, 2 s and 3 s give a window of 3 s, counted from
    // the end of the action.
    link_.ignoreUnsolicitedEffectsFor(
        std::max(std::max(timings.readTimeoutDelay, EditorSessionPacing::readTimeoutFloor),
                 timings.creativeRandomReplyDrainInterval));
    // The step runs from the state before the preset load to the editor's state now, so one Undo
    // takes back the preset and the changes made on top of it. The id in the key keeps two actions
    // of the same kind apart.
    if (ended->recordsHistory && ended->before)
        host_.recordStep(*ended->before, context_.currentState(), title(ended->kind),
                         "creative-random:" + ended->id.uuidString());
    context_.deviceBusyChanged();
}

} // namespace ostrel
