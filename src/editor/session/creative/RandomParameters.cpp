/*
 * Draws new values for the editable parameters of the current sound, within the ranges the device
 * map or the device supplies. run() goes straight to randomize() when a sound is loaded and no
 * start-up read is running; otherwise the request is parked under a token until a state arrives.
 * stateArrived() then fetches the ranges if none are usable, and startParked() enters run() again
 * on a later turn. The parked request is kept in CreativeActions, and each step that resumes it
 * checks its id first, so a late callback cannot act on a newer request. randomize() builds the
 * whole result in a copy before applying, recording or fading it.
 */
#include "editor/session/creative/RandomParameters.h"

#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeHost.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ostrel {
namespace {

std::string intensityWord(ParameterRandomizationIntensity intensity)
{
    switch (intensity) {
    case ParameterRandomizationIntensity::subtle: return "Subtle";
    case ParameterRandomizationIntensity::medium: return "Medium";
    case ParameterRandomizationIntensity::wild: return "Wild";
    }
    // Reached only by a value outside the three enumerators.
    return "Wild";
}

// Blanks and tabs off both ends; line breaks stay, so a name with one never matches.
std::string trimmedName(const std::string& text)
{
    // The search from the back stops at the first kept character, so a name made only of blanks
    // gives an empty string and not a reversed range.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
    auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), isBlank).base();
    return std::string(begin, end);
}

// Type 2 parameters that pick a source, a trigger, a control or the tempo: randomising them would
// rewire the sound instead of varying it.
bool isSkippedType2(const EditorParameterMetadata& entry)
{
    // Names must match whole after trimming, but "Custom " is a prefix: row "Custom 3" is skipped,
    // row "Custom" is not. "Rate" is skipped only in the "Tempo" row and stays random elsewhere.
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

// A maximum of 0 leaves no second value to draw, so such an entry counts as having no range.
// Tempo-linkable entries are left out whatever their maximum.
bool isAuthoritativeRange(const EditorParameterMetadata& entry)
{
    return entry.isEditableLive() && entry.maximumValue != 0 &&
           (entry.flags & EditorParameterMetadata::tempoLinkableFlag) == 0;
}

} // namespace

RandomParameters::RandomParameters(SessionContext& context, DeviceLink& link, CreativeHost& host,
                                   CreativeActions& actions)
    : context_(context), link_(link), host_(host), actions_(actions)
{
}

// The count must be at least 1: both bounds of the distribution are inclusive, and 0 - 1 would
// wrap to the largest size_t. A count of 4 gives 0 to 3.
size_t RandomParameters::randomIndex(size_t count)
{
    return std::uniform_int_distribution<size_t>(0, count - 1)(host_.random());
}

// One usable entry is enough. randomize() filters further, by skipped names, system keys and array
// sizes, so true here does not promise that a value will change.
bool RandomParameters::hasAuthoritativeRanges() const
{
    const auto& entries = context_.parameterMetadata();
    return std::any_of(entries.begin(), entries.end(), isAuthoritativeRange);
}

bool RandomParameters::isParked(const UUID& actionID) const
{
    const auto& parked = actions_.startupRandomParameters();
    return parked && parked->id == actionID;
}

int RandomParameters::run(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    // The order matters: without edit permission nothing may be parked, and prepare() expects the
    // loaded sound that waitForDeviceState() has just checked for. A result of 0 therefore also
    // covers a request that was parked and will run later.
    if (!context_.canEditParameters() || waitForDeviceState(intensity, fadeDuration) || !prepare())
        return 0;
    return randomize(intensity, fadeDuration);
}

// False means the caller can go on at once. True means it must stop, whether the request was
// parked, was already waiting, or was refused for lack of a route.
bool RandomParameters::waitForDeviceState(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    if (!host_.startupReadRunning() && context_.effect())
        return false;
    if (actions_.startupRandomParameters()) {
        context_.showStatus("Random Parameters is already waiting for the current PCM state.");
        return true;
    }
    // Refused rather than parked, because without a route no state could arrive to release it.
    if (!link_.routeIsSelected()) {
        context_.showStatus("Random Parameters was not started because no PCM state is loaded and the MIDI route is "
                            "unavailable.");
        context_.showError("Random Parameters needs a Current Edit Buffer before it can change values, but " +
                           link_.routeUnavailableReason(true, true) + ".");
        return true;
    }
    // Parked before a read is asked for, since that read is requested under this id. The token of
    // a read already active is noted too and may be empty.
    const UUID id = context_.makeToken();
    actions_.parkRandomParameters(
        PendingStartupRandomParametersAction{id, intensity, fadeDuration, host_.activeRead()});
    context_.deviceBusyChanged();
    context_.clearError();
    if (host_.startupReadRunning()) {
        context_.showStatus("Random Parameters is waiting for startup Read PCM to receive the current state; no "
                            "Program Change will be sent.");
        return true;
    }
    if (link_.presetSelectionIsUnsettled()) {
        context_.showStatus("Random Parameters is waiting for the selected PCM preset to finish loading; it will then "
                            "send parameters without another read or Program Change.");
        return true;
    }
    const std::string waiting =
        "No PCM state is loaded · reading the Current Edit Buffer before Random Parameters; no Program Change will "
        "be sent.";
    context_.showStatus(waiting);
    if (host_.readRunsOrWaits())
        return true; // the running read or quiet lane answers for it
    if (const auto token = host_.readStateForRandomParameters(id, false)) {
        // Looked up again in case the request ended during the call above; the token belongs only
        // to the request that asked for it.
        if (isParked(id))
            actions_.expectRandomParametersRead(*token);
        context_.showStatus(waiting);
    }
    return true;
}

bool RandomParameters::prepare()
{
    if (!context_.effect())
        return false;
    // Refused without parking, so the user has to start again once the preset is in. Values drawn
    // now would belong to the sound being replaced.
    if (host_.presetIsLoading()) {
        context_.showStatus("Finish loading the selected PCM preset before randomizing its parameters.");
        return false;
    }
    host_.dropUnlocatedReads();
    return true;
}

void RandomParameters::cancel(const std::string& reason, bool setsStatus)
{
    const auto& parked = actions_.startupRandomParameters();
    if (!parked)
        return;
    // The read is dropped before the request is taken, because the token is read through a
    // reference into the parked record.
    host_.dropRead(parked->expectedReadToken);
    actions_.takeRandomParameters();
    if (setsStatus)
        context_.showStatus("Random Parameters was not started because " + reason + ".");
    context_.deviceBusyChanged();
    context_.log("Cancelled startup-deferred Random Parameters: " + reason);
}

void RandomParameters::stateArrived(const UUID& id)
{
    if (!isParked(id))
        return;
    if (hasAuthoritativeRanges()) {
        context_.showStatus("Current PCM state captured · starting Random Parameters without Program Change…");
        // The id is captured by value, as the reference passed in may be gone by the later turn.
        // startParked() checks it again, so a cancellation in between holds.
        context_.after(0, [this, id] { startParked(id); });
        return;
    }
    context_.showStatus("Current PCM state captured · reading parameter ranges before Random Parameters; no Program "
                        "Change will be sent.");
    link_.describeParameters([this, id](bool succeeded) { rangesArrived(succeeded, id); });
}

void RandomParameters::rangesArrived(bool succeeded, const UUID& actionID)
{
    if (!isParked(actionID))
        return;
    // Usable ranges count even when the request reports failure. Success without any usable range
    // also goes on; randomize() then finds no candidates, says so and returns 0.
    if (hasAuthoritativeRanges() || succeeded) {
        host_.endRangeRead();
        context_.showStatus(
            "PCM state and parameter ranges captured · starting Random Parameters without Program Change…");
        context_.after(0, [this, actionID] { startParked(actionID); });
        return;
    }
    actions_.takeRandomParameters();
    context_.showStatus("Random Parameters stopped because the PCM did not provide authoritative parameter ranges.");
    context_.showError("Random Parameters read the current state, but the PCM did not return the 0x16 ranges needed "
                       "to change it safely.");
    context_.deviceBusyChanged();
}

void RandomParameters::startParked(const UUID& actionID)
{
    if (!isParked(actionID))
        return;
    // Taken out before run(). If the sound has gone again by now, waitForDeviceState() can park a
    // fresh request under a new id instead of reporting this one as already waiting.
    const auto action = *actions_.takeRandomParameters();
    context_.deviceBusyChanged();
    run(action.intensity, action.fadeDuration);
}

void RandomParameters::followTurnedOff()
{
    const auto& action = actions_.startupRandomParameters();
    // A request with a token already has its own read coming and is left alone. The id is copied
    // because readOnceQuiet() may cancel the request, which would leave a reference into the
    // removed record.
    if (action && !action->expectedReadToken)
        readOnceQuiet(UUID(action->id));
}

bool RandomParameters::stateReadFailed(const UUID& token, std::optional<uint64_t> generation,
                                       const std::string& reason)
{
    const auto& action = actions_.startupRandomParameters();
    // The result tells the caller whether the failure was this request's. A request without a
    // token never matches, so the failure of an unrelated read leaves it parked.
    if (!action || action->expectedReadToken != token)
        return false;
    actions_.takeRandomParameters();
    link_.endPresetRead(generation);
    context_.showStatus("Random Parameters was not started because no current PCM state could be read.");
    context_.showError("Random Parameters could not capture a starting Current Edit Buffer: " + reason);
    context_.deviceBusyChanged();
    return true;
}

void RandomParameters::readOnceQuiet(const UUID& actionID)
{
    if (!isParked(actionID))
        return;
    if (!link_.routeIsSelected()) {
        // cancel() unparks the request and sets the status; the error follows because cancel()
        // shows none.
        cancel("Follow PCM was turned off and the MIDI route is unavailable", true);
        context_.showError("Random Parameters still needs one Current Edit Buffer, but the MIDI route is unavailable.");
        return;
    }
    host_.readStateForRandomParameters(actionID, true);
    context_.showStatus("Follow PCM was turned off · Random Parameters is waiting for one quiet Current Edit Buffer "
                        "read; no Program Change will be sent.");
}

// Draws a value that differs from the current one whenever the maximum is at least 1. Subtle
// reaches 10% of the maximum to each side, medium 35%, and wild ignores the current value. From 50
// with maximum 127, subtle has a span of 13 and draws from 37 to 63; medium has 44 and draws from
// 6 to 94.
uint16_t RandomParameters::randomizedValue(uint16_t current, uint16_t maximum, ParameterRandomizationIntensity intensity)
{
    if (maximum == 0)
        return current;
    // A current value above the maximum is treated as the maximum, so the window always lies
    // inside the range.
    const int c = std::min(current, maximum);
    int lower = 0;
    int upper = maximum;
    if (intensity != ParameterRandomizationIntensity::wild) {
        const double factor = intensity == ParameterRandomizationIntensity::subtle ? 0.1 : 0.35;
        // At least 1, or small ranges would not move: subtle on a maximum of 3 rounds 0.3 down to
        // 0.
        const int span = std::max(1, int(std::lround(factor * maximum)));
        lower = std::max(c - span, 0);
        upper = std::min(c + span, int(maximum));
    }
    if (upper - lower <= 0)
        return uint16_t(lower);
    int drawn = std::uniform_int_distribution<int>(lower, upper)(host_.random());
    // A draw of the current value moves one step up, or down when the window ends there. With 127
    // of 127 in subtle the window is 114 to 127, and a draw of 127 becomes 126.
    if (drawn == c)
        drawn = upper > c ? c + 1 : c - 1;
    return uint16_t(drawn);
}

// Returns how many values were drawn, 0 when nothing changed. With appliesLocallyOnly the result
// is neither sent nor marked as awaiting Send to PCM.
int RandomParameters::randomize(ParameterRandomizationIntensity intensity, double fadeDuration, bool recordsHistory,
                                bool appliesLocallyOnly)
{
    if (!context_.effect())
        return 0;
    // The sound, the history state and the lock are captured before any change: the fade starts
    // from the first, Undo returns to the second, and the locked mix is put back from the third.
    const PCMEffect start = *context_.effect();
    const EditorHistoryState before = context_.currentState();
    const auto locked = actions_.lockedControlsMix();
    const bool lockOn = actions_.isControlsMixLocked();

    // These point into the metadata list, so that list must not change before the loop below is
    // done.
    std::vector<const EditorParameterMetadata*> candidates;
    for (const auto& entry : context_.parameterMetadata())
        if (isAuthoritativeRange(entry) && !(entry.key.type == type2Key && isSkippedType2(entry)))
            candidates.push_back(&entry);
    if (candidates.empty()) {
        context_.showStatus("Random Parameters is waiting for authoritative device-map or live 0x16 ranges.");
        return 0;
    }

    PCMEffect result = start;
    int count = 0;
    for (const auto* entry : candidates) {
        const int offset = entry->key.offset;
        // The offset is tested while still signed, because the casts below would turn a negative
        // one into a huge index.
        if (entry->key.type == systemKey || offset < 0)
            continue;
        if (entry->key.type == type1Key) {
            // With the lock on, offset 0 is neither drawn nor counted. The size check skips
            // catalog entries that this sound has no slot for.
            if ((offset == 0 && lockOn) || size_t(offset) >= result.type1Parameters.size())
                continue;
            auto& value = result.type1Parameters[size_t(offset)];
            value = PCMParameterValue::fromAbsoluteValue(
                randomizedValue(value.absoluteValue(), entry->maximumValue, intensity));
        } else {
            if (size_t(offset) >= result.type2Parameters.size())
                continue;
            auto& value = result.type2Parameters[size_t(offset)];
            value = randomizedValue(value, entry->maximumValue, intensity);
        }
        ++count;
    }
    // Applied after the loop so that the locked mix has the last word over anything drawn.
    result = CreativeActions::withControlsMix(result, locked);
    // Also catches the case where candidates existed but the loop skipped every one.
    if (result == start) {
        context_.showStatus("No active parameters were available to randomize.");
        return 0;
    }

    const bool sends = !appliesLocallyOnly && host_.sendsToDevice();
    // Kept from the device by a route that has not proven itself, and by nothing the window shows:
    // the sound is marked as not the device's, so its edits wait for Send to PCM too.
    const bool heldBackByRoute = !appliesLocallyOnly && !sends && host_.unprovenRouteHoldsEditsBack();
    // The sound is applied here unless a real fade will carry it. Sending with a duration of 2
    // leaves the editor's sound for the fade to move; the same duration without sending applies at
    // once.
    const bool appliedNow = !sends || fadeDuration <= 0;
    if (appliedNow)
        host_.applySound(result);
    const std::string label = "Random Parameters · " + intensityWord(intensity);
    if (recordsHistory) {
        // Only the sound differs between the two states, so Undo leaves the rest of the captured
        // state alone. The fresh token in the key keeps two runs from sharing one, and the step is
        // recorded before the outcome of the fade is known.
        EditorHistoryState after = before;
        after.effect = result;
        host_.recordParameterStep(before, after, label, "random-parameters:" + context_.makeToken().uuidString());
    }
    context_.editedSoundChanged();
    const std::string outcome = fmt::format("Randomized {} active parameters · {}", count, intensityWord(intensity));
    if (heldBackByRoute) {
        link_.setOfflineSoundAwaitsSend(true);
        context_.showStatus(outcome + " · in the editor only: the MIDI route is not verified, so nothing was sent; "
                                      "Send to PCM puts the sound into the PCM.");
        context_.log(outcome + "; nothing was sent on the unverified MIDI route, and the sound waits for Send to PCM");
    } else {
        context_.showStatus(outcome + ".");
        context_.log(outcome);
    }
    // The fade is called for each run that sends, even one of zero duration, so testing appliedNow
    // ahead of it would skip the sending. If the fade is refused and the sound was not applied
    // above, it is applied now, and the window is told again because the earlier notice came
    // before this change.
    if (sends && !host_.fade(start, result, label, count, fadeDuration) && !appliedNow) {
        host_.applySound(result);
        context_.displayTextsChanged();
        context_.editedSoundChanged();
    }
    return count;
}

} // namespace ostrel
