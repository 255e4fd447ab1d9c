#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

// Random Parameters: new random values for the active parameters of the edited sound, faded to on
// the device. It may only run once the editor holds what the device really holds (so Undo can go
// back) and the parameters have ranges the device or the device map vouch for; until then the
// request waits for one Current Edit Buffer read and never sends a Program Change.

namespace ostrel {
namespace {

std::string intensityWord(ParameterRandomizationIntensity intensity)
{
    switch (intensity) {
    case ParameterRandomizationIntensity::subtle: return "Subtle";
    case ParameterRandomizationIntensity::medium: return "Medium";
    case ParameterRandomizationIntensity::wild: return "Wild";
    }
    return "Wild";
}

// Blanks and tabs off both ends; line breaks stay, so a name with one never matches.
std::string trimmedName(const std::string& text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
    auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), isBlank).base();
    return std::string(begin, end);
}

// Type 2 parameters that pick a source, a trigger, a control or the tempo: randomising them would
// rewire the sound instead of varying it.
bool isSkippedType2(const EditorParameterMetadata& entry)
{
    static const std::array<std::string, 3> skippedNames{"Src", "T Src", "Trigger"};
    const std::string parameter = trimmedName(entry.parameterName);
    const std::string row = trimmedName(entry.rowName);
    return std::find(skippedNames.begin(), skippedNames.end(), parameter) != skippedNames.end() || row == "ADJUST" ||
           row.rfind("Custom ", 0) == 0 || (row == "Tempo" && parameter == "Rate");
}

// Parameter classes as the keys of the catalog number them.
constexpr uint8_t systemKey = 0;
constexpr uint8_t type1Key = 1;
constexpr uint8_t type2Key = 2;

bool isAuthoritativeRange(const EditorParameterMetadata& entry)
{
    return (entry.cameFromDevice || entry.cameFromDeviceMap) && entry.isActive() && entry.maximumValue != 0 &&
           (entry.flags & EditorParameterMetadata::tempoLinkableFlag) == 0;
}

} // namespace

size_t EditorSession::randomIndex(size_t count)
{
    return std::uniform_int_distribution<size_t>(0, count - 1)(*random_);
}

bool EditorSession::hasAuthoritativeParameterRanges() const
{
    const auto& entries = editorMetadata();
    return std::any_of(entries.begin(), entries.end(), isAuthoritativeRange);
}

bool EditorSession::inputLaneAllowsImmediateRead() const
{
    const auto& r = reading;
    return !r.retiredStartupReadRequiresQuiescence && !inboundLaneIsBusy() && !r.quarantinesExpiredPresetReadIngress &&
           mainQueue().now() >= r.ignoreUnsolicitedSingleEffectUntil;
}

int EditorSession::runRandomParametersCommand(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    if (!canEditParameters() || deferRandomParametersUntilPCMState(intensity, fadeDuration) ||
        !prepareForRandomParameters())
        return 0;
    return randomizeParameters(intensity, fadeDuration);
}

bool EditorSession::deferRandomParametersUntilPCMState(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    auto& r = reading;
    if (!r.startupReadOperationID && effect())
        return false;
    if (creative_.startupRandomParameters()) {
        setReadStatus("Random Parameters is already waiting for the current PCM state.");
        return true;
    }
    if (!selectedRouteKey()) {
        setReadStatus("Random Parameters was not started because no PCM state is loaded and the MIDI route is "
                      "unavailable.");
        setErrorText("Random Parameters needs a Current Edit Buffer before it can change values, but " +
                     routeUnavailableReason(true, true) + ".");
        return true;
    }
    const UUID id = makeToken();
    creative_.parkRandomParameters(
        PendingStartupRandomParametersAction{id, intensity, fadeDuration, r.activeReadToken});
    updateUndoRedoState();
    setErrorText(std::nullopt);
    if (r.startupReadOperationID) {
        setReadStatus("Random Parameters is waiting for startup Read PCM to receive the current state; no Program "
                      "Change will be sent.");
        return true;
    }
    if (presetSelectionIsUnsettled()) {
        setReadStatus("Random Parameters is waiting for the selected PCM preset to finish loading; it will then send "
                      "parameters without another read or Program Change.");
        return true;
    }
    const std::string waiting =
        "No PCM state is loaded · reading the Current Edit Buffer before Random Parameters; no Program Change will "
        "be sent.";
    setReadStatus(waiting);
    if (r.activeReadToken || r.pendingPresetReadQuiescence)
        return true; // the running read or quiet lane answers for it
    if (inputLaneAllowsImmediateRead()) {
        const UUID token = armCurrentEditBufferRead(std::nullopt, std::nullopt, false);
        if (const auto& action = creative_.startupRandomParameters(); action && action->id == id)
            creative_.expectRandomParametersRead(token);
        setReadStatus(waiting);
        return true;
    }
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::startupRandomParametersRead;
    request.ownerID = id;
    beginPresetReadQuiescence(std::move(request));
    return true;
}

bool EditorSession::prepareForRandomParameters()
{
    auto& r = reading;
    if (!effect())
        return false;
    const auto& quiescence = r.pendingPresetReadQuiescence;
    const bool loading = r.inFlightPresetLoadGeneration || r.activePresetReadGeneration ||
                         library.isLoadingLibraryPreset ||
                         (quiescence && quiescence->owner != PresetReadQuiescenceOwner::manualRead) ||
                         r.pendingFollowPresetRead || r.externalProgramSelectionAwaitingReadback ||
                         r.pendingDeviceOnlyProgramSelection || !r.activeAppProgramSelectionSendTokens.empty() ||
                         r.pendingExternalProgramSelectionRecovery || r.activeExternalProgramSelectionRecoveryToken;
    if (loading) {
        setReadStatus("Finish loading the selected PCM preset before randomizing its parameters.");
        return false;
    }
    // Reads that belong to no preset would overwrite the result: their late replies are ignored.
    const Seconds now = mainQueue().now();
    const double readWait = std::max(timings.readTimeoutDelay, 0.05);
    const double automaticWait = std::max(timings.automaticReadDelay, 0.0);
    const auto quietUntil = [&](Seconds until) {
        r.ignoreUnsolicitedSingleEffectUntil = std::max(r.ignoreUnsolicitedSingleEffectUntil, until);
    };
    if (quiescence) {
        r.pendingPresetReadQuiescence.reset();
        quietUntil(now + readWait);
        log("Cancelled an unlocated Current Edit Buffer quiet lane before Random Parameters");
    }
    bool cancelledAutomaticRead = false;
    if (r.pendingAutomaticRead) {
        r.pendingAutomaticRead->cancel();
        r.pendingAutomaticRead.reset();
        cancelledAutomaticRead = true;
        quietUntil(now + automaticWait + readWait);
        log("Cancelled the scheduled startup Current Edit Buffer read before Random Parameters");
    }
    if (!r.activeReadToken && !isReadingCurrentBuffer())
        return true;
    setActiveReadToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    quietUntil(now + (cancelledAutomaticRead ? automaticWait : 0.0) + readWait);
    log("Cancelled an unlocated Current Edit Buffer read before Random Parameters");
    return true;
}

void EditorSession::cancelStartupRandomParameters(const std::string& reason, bool setsStatus)
{
    auto& r = reading;
    if (!creative_.startupRandomParameters())
        return;
    // The read it waited for may still answer: the next read waits for a quiet lane.
    if (r.activeReadToken && creative_.startupRandomParameters()->expectedReadToken == r.activeReadToken &&
        !r.startupReadOperationID) {
        setActiveReadToken(std::nullopt);
        setIsReadingCurrentBuffer(false);
        r.retiredStartupReadRequiresQuiescence = true;
    }
    creative_.takeRandomParameters();
    if (setsStatus)
        setReadStatus("Random Parameters was not started because " + reason + ".");
    updateUndoRedoState();
    log("Cancelled startup-deferred Random Parameters: " + reason);
}

void EditorSession::resumeRandomParametersAfterStateRead(const PendingStartupRandomParametersAction& action)
{
    const auto& parked = creative_.startupRandomParameters();
    if (!parked || parked->id != action.id)
        return;
    const UUID id = action.id;
    if (hasAuthoritativeParameterRanges()) {
        setReadStatus("Current PCM state captured · starting Random Parameters without Program Change…");
        asyncOnMain([id](EditorSession& session) { session.startDeferredRandomParameters(id); });
        return;
    }
    setReadStatus("Current PCM state captured · reading parameter ranges before Random Parameters; no Program Change "
                  "will be sent.");
    refreshParameterMetadata([weak = weak_from_this(), id](bool succeeded) {
        if (auto self = weak.lock())
            self->resumeRandomParametersAfterRangeRead(succeeded, id);
    });
}

void EditorSession::resumeRandomParametersAfterRangeRead(bool succeeded, const UUID& actionID)
{
    if (!creative_.startupRandomParameters() || creative_.startupRandomParameters()->id != actionID)
        return;
    if (hasAuthoritativeParameterRanges() || succeeded) {
        const auto token = metadata.metadataToken;
        metadata.metadataToken.reset();
        endMetadataDiscovery(token);
        setMetadataProgress(1.0);
        setReadStatus("PCM state and parameter ranges captured · starting Random Parameters without Program Change…");
        asyncOnMain([actionID](EditorSession& session) { session.startDeferredRandomParameters(actionID); });
        return;
    }
    creative_.takeRandomParameters();
    setReadStatus("Random Parameters stopped because the PCM did not provide authoritative parameter ranges.");
    setErrorText("Random Parameters read the current state, but the PCM did not return the 0x16 ranges needed to "
                 "change it safely.");
    updateUndoRedoState();
}

void EditorSession::startDeferredRandomParameters(const UUID& actionID)
{
    if (!creative_.startupRandomParameters() || creative_.startupRandomParameters()->id != actionID)
        return;
    const auto action = *creative_.takeRandomParameters();
    updateUndoRedoState();
    runRandomParametersCommand(action.intensity, action.fadeDuration);
}

void EditorSession::readQuietBufferForRandomParameters(const UUID& actionID)
{
    const auto& action = creative_.startupRandomParameters();
    if (!action || action->id != actionID)
        return;
    if (!selectedRouteKey()) {
        cancelStartupRandomParameters("Follow PCM was turned off and the MIDI route is unavailable", true);
        setErrorText("Random Parameters still needs one Current Edit Buffer, but the MIDI route is unavailable.");
        return;
    }
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::startupRandomParametersRead;
    request.ownerID = actionID;
    beginPresetReadQuiescence(std::move(request));
    setReadStatus("Follow PCM was turned off · Random Parameters is waiting for one quiet Current Edit Buffer read; no "
                  "Program Change will be sent.");
}

uint16_t EditorSession::randomizedParameterValue(uint16_t current, uint16_t maximum,
                                                 ParameterRandomizationIntensity intensity)
{
    if (maximum == 0)
        return current;
    const int c = std::min(current, maximum);
    int lower = 0;
    int upper = maximum;
    if (intensity != ParameterRandomizationIntensity::wild) {
        const double factor = intensity == ParameterRandomizationIntensity::subtle ? 0.1 : 0.35;
        const int span = std::max(1, int(std::lround(factor * maximum)));
        lower = std::max(c - span, 0);
        upper = std::min(c + span, int(maximum));
    }
    if (upper - lower <= 0)
        return uint16_t(lower);
    int drawn = std::uniform_int_distribution<int>(lower, upper)(*random_);
    if (drawn == c)
        drawn = upper > c ? c + 1 : c - 1;
    return uint16_t(drawn);
}

int EditorSession::randomizeParameters(ParameterRandomizationIntensity intensity, double fadeDuration,
                                       bool recordsHistory, bool appliesLocallyOnly)
{
    if (!effect())
        return 0;
    const PCMEffect start = *effect();
    const EditorHistoryState before = currentHistoryState();
    const auto locked = lockedControlsMixValue();
    const bool lockOn = creative_.isControlsMixLocked();

    std::vector<const EditorParameterMetadata*> candidates;
    for (const auto& entry : editorMetadata())
        if (isAuthoritativeRange(entry) && !(entry.key.type == type2Key && isSkippedType2(entry)))
            candidates.push_back(&entry);
    if (candidates.empty()) {
        setReadStatus("Random Parameters is waiting for authoritative device-map or live 0x16 ranges.");
        return 0;
    }

    PCMEffect result = start;
    int count = 0;
    for (const auto* entry : candidates) {
        const int offset = entry->key.offset;
        if (entry->key.type == systemKey || offset < 0)
            continue;
        if (entry->key.type == type1Key) {
            if ((offset == 0 && lockOn) || size_t(offset) >= result.type1Parameters.size())
                continue;
            auto& value = result.type1Parameters[size_t(offset)];
            value = PCMParameterValue::fromAbsoluteValue(
                randomizedParameterValue(value.absoluteValue(), entry->maximumValue, intensity));
        } else {
            if (size_t(offset) >= result.type2Parameters.size())
                continue;
            auto& value = result.type2Parameters[size_t(offset)];
            value = randomizedParameterValue(value, entry->maximumValue, intensity);
        }
        ++count;
    }
    result = applyingControlsMixLock(result, locked);
    if (result == start) {
        setReadStatus("No active parameters were available to randomize.");
        return 0;
    }

    const bool sends = !appliesLocallyOnly && transport->isRoutingReady() && !commands.offlineMode &&
                       !commands.offlineSoundAwaitsSend;
    const bool appliedNow = !sends || fadeDuration <= 0;
    const auto applyLocally = [&] {
        setEffect(result);
        metadata.parameterDisplays.clear();
    };
    if (appliedNow)
        applyLocally();
    const std::string label = "Random Parameters · " + intensityWord(intensity);
    if (recordsHistory) {
        EditorHistoryState after = before;
        after.effect = result;
        pushHistoryEntry(before, after, HistoryScope::parametersOnly, label,
                         "random-parameters:" + makeToken().uuidString());
    }
    refreshDirtyState();
    const std::string outcome = fmt::format("Randomized {} active parameters · {}", count, intensityWord(intensity));
    setReadStatus(outcome + ".");
    log(outcome);
    if (sends && !startRandomParameterFade(start, result, label, count, fadeDuration) && !appliedNow) {
        applyLocally();
        parameterDisplayPresentation.raiseRevision();
        refreshDirtyState();
    }
    return count;
}

std::optional<PCMLibraryPreset> EditorSession::wildFXCommand(double fadeDuration, std::function<void()> completion)
{
    if (!commands.offlineMode)
        return startWildFX(fadeDuration, std::move(completion), true, true);
    // Without the device: a factory preset from the device map, varied in the editor only.
    const auto preset = randomFactoryPresetExcludingLoaded();
    if (!preset)
        return std::nullopt;
    bool opened = false;
    openOfflineBankPreset(*preset, [&] {
        opened = true;
        randomizeParameters(ParameterRandomizationIntensity::wild, 0, false, true);
        setReadStatus("Offline · Wild FX from " + PCMLibraryPreset::locationLabel(preset->bank, preset->program) + " " +
                      preset->name + ".");
        if (completion)
            completion();
    });
    // A preset the device map lacks is not opened; its own status says so, and nothing is varied.
    return opened ? preset : std::nullopt;
}

} // namespace ostrel
