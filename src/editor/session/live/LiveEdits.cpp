/*
 * Runs the lanes for control values and control names, the settling of parameter displays, and the
 * spacing of paced sends. A call records what is wanted in `state_`, and a callback set with
 * `context_.after` looks at that state again when it runs, since edits may have changed it
 * meanwhile. Name uploads and display settles carry a token, so that only the latest timer acts.
 * For control values, both the timer and the completion of a send lead back to
 * `sendPendingControlValue`, which decides anew whether the lane is free.
 */
#include "editor/session/live/LiveEdits.h"

#include "editor/catalog/ParameterDisplayDependencyCatalog.h"
#include "editor/session/core/ReportingFailure.h"
#include "editor/session/live/LiveHost.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

constexpr int adjustIndex = PCMCustomControl::adjustID;

// Indexes count from 0 and labels from 1: index 0 gives "Custom 1".
std::string controlName(int index)
{
    return index == adjustIndex ? std::string("ADJUST") : fmt::format("Custom {}", index + 1);
}

} // namespace

LiveEdits::LiveEdits(SessionContext& context, DeviceLink& link, LiveHost& host)
    : context_(context), link_(link), host_(host)
{
}

void LiveEdits::sendControlValue(int index, uint8_t value)
{
    // Overwrites a value still waiting: 10, 11 and 12 queued while a message is on the wire leave
    // just 12 to go.
    state_.pendingControlSends[index] = value;
    sendPendingControlValue(index);
}

// Sends the control's waiting value if the lane is free, else leaves it in place for a later call.
// The timer and the completion call it without knowing whether a value waits, so finding none is
// normal.
void LiveEdits::sendPendingControlValue(int index)
{
    auto& l = state_;
    const auto pending = l.pendingControlSends.find(index);
    if (pending == l.pendingControlSends.end())
        return;
    // A message still on the wire returns without setting a timer, since its completion calls this
    // again.
    const auto& timings = context_.timings();
    const Seconds now = context_.now();
    // One message per control on the wire; a marker whose completion never came stops blocking.
    if (const auto inFlight = l.controlSendsInFlight.find(index);
        inFlight != l.controlSendsInFlight.end() && now - inFlight->second < timings.controlSendInFlightLimit)
        return;
    if (const auto last = l.lastControlSendAt.find(index); last != l.lastControlSendAt.end()) {
        // The wait is measured to the moment itself: an interval less the time gone by can round
        // to a wait too short for the clock to reach, and the lane would never send.
        const Seconds sendableAt = last->second + timings.controlSendInterval;
        if (now < sendableAt) {
            // One timer per control is enough, because it reads the newest value when it fires.
            // With an interval of 0.05 and a last send at 10.00, a value at 10.02 waits 0.03, and
            // later ones join that wait.
            if (l.controlSendScheduled.insert(index).second)
                context_.after(sendableAt - now, [this, index] {
                    // The mark goes first, or the call below could not set a new timer if it still
                    // had to wait.
                    state_.controlSendScheduled.erase(index);
                    sendPendingControlValue(index);
                });
            return;
        }
    }
    const uint8_t value = pending->second;
    l.pendingControlSends.erase(pending);
    // Marked before the send, so that a completion running at once finds the mark to erase. Set
    // afterwards, it would block the lane until the in-flight limit passed.
    l.controlSendsInFlight[index] = now;
    l.lastControlSendAt[index] = now;
    if (index == adjustIndex) {
        std::erase_if(l.expectedAdjustEchoes,
                      [&](const ExpectedAdjustEcho& e) { return now - e.sentAt > timings.adjustEchoWindow; });
        // Appended in order of sending, which `consumeAdjustEcho` relies on to tell overtaken
        // values from later ones.
        l.expectedAdjustEchoes.push_back({value, now});
    }
    reportingFailure(context_, "Control", [&] {
        sendControlValueMessage(index, value, [this, index] {
            state_.controlSendsInFlight.erase(index);
            sendPendingControlValue(index);
        });
    });
}

void LiveEdits::noteControlEdited(int index, uint8_t before)
{
    // `emplace` keeps the first note: edits from 20 to 30 to 40 with no send between them note 20
    // and then 30, and 20 stays, the value the device still holds.
    controlsBefore_.emplace(index, before);
}

void LiveEdits::sendControlValueMessage(int index, uint8_t value, std::function<void()> done)
{
    auto message = PCM91SysEx::customControlValue(context_.deviceID(), link_.wireProduct(), index, value);
    // The earlier value is the one noted before the edit, else the one in the editor's sound, else
    // the value being sent. Extracting the note lets the next edit record its own starting point.
    std::optional<PCMParameterValue> before;
    if (const auto noted = controlsBefore_.extract(index))
        before = PCMParameterValue::fromAbsoluteValue(noted.mapped());
    else if (const auto& sound = context_.effect())
        before = SentValues::valueIn(*sound, {SentValueKey::Kind::control, index});
    // Success or failure, the lane moves on to the control's next value.
    sendValue(std::move(message), fmt::format("{} {}", controlName(index), value),
              before.value_or(PCMParameterValue::fromAbsoluteValue(value)), std::move(done));
}

bool LiveEdits::consumeAdjustEcho(uint8_t value)
{
    auto& echoes = state_.expectedAdjustEchoes;
    const Seconds now = context_.now();
    const double window = context_.timings().adjustEchoWindow;
    std::erase_if(echoes, [&](const ExpectedAdjustEcho& e) { return now - e.sentAt > window; });
    // Takes the oldest match, so a value sent twice still has its second echo expected. With 60,
    // 61 and 62 outstanding, an incoming 61 leaves 62.
    const auto match = std::find_if(echoes.begin(), echoes.end(), [&](const auto& e) { return e.value == value; });
    if (match == echoes.end())
        return false;
    // Echoes come back in order: every older value was overtaken.
    echoes.erase(echoes.begin(), match + 1);
    return true;
}

std::optional<PCMCustomControl> LiveEdits::customControlRecord(const PCMEffect& effect, int index)
{
    // ADJUST has its own field outside `customControls`, so its index is handled before the range
    // check.
    if (index == adjustIndex)
        return effect.adjust;
    if (index < 0 || size_t(index) >= effect.customControls.size())
        return std::nullopt;
    return effect.customControls[size_t(index)];
}

// Compares the id and the texts alone, so records that differ elsewhere count as equal. A control
// that either effect lacks counts as no difference.
bool LiveEdits::customControlTextsDiffer(const PCMEffect& from, const PCMEffect& to, int index)
{
    const auto a = customControlRecord(from, index);
    const auto b = customControlRecord(to, index);
    if (!a || !b)
        return false;
    return a->id != b->id || a->name != b->name || a->highLabel != b->highLabel || a->lowLabel != b->lowLabel ||
           a->midLabel != b->midLabel || a->highRangeLabel != b->highRangeLabel || a->lowRangeLabel != b->lowRangeLabel;
}

void LiveEdits::scheduleControlNameUpload(int index)
{
    if (!link_.liveEditingEnabled() || !link_.hasDestination())
        return;
    // The counter is shared by all controls and is not reset when an upload goes out. If upload 1
    // is sent early and the control is armed again as 2, the timer of 1 finds 2 and does nothing.
    const uint64_t token = ++state_.customControlNameUploadsArmed;
    state_.customControlNameUploads[index] = token;
    context_.after(context_.timings().customControlNameUploadDelay, [this, index, token] {
        const auto armed = state_.customControlNameUploads.find(index);
        if (armed == state_.customControlNameUploads.end() || armed->second != token)
            return; // a later edit re-armed it, or it went out already
        uploadControlName(index);
    });
}

void LiveEdits::uploadControlName(int index)
{
    state_.customControlNameUploads.erase(index);
    // Checked again because the link may have changed during the delay. The texts are read from
    // the effect now, so the latest edit is what goes out.
    if (!link_.liveEditingEnabled() || !link_.hasDestination())
        return;
    const auto& current = context_.effect();
    if (!current)
        return;
    if (const auto control = customControlRecord(*current, index))
        sendControlName(index, *control, "Custom Control Name");
}

void LiveEdits::sendControlName(int index, const PCMCustomControl& control, const std::string& label)
{
    // The texts go now (a restore sends what it puts back): an upload still armed for the control
    // would only send them again.
    state_.customControlNameUploads.erase(index);
    reportingFailure(context_, label, [&] { sendNameNow(index, control); });
}

void LiveEdits::sendNameNow(int index, const PCMCustomControl& control)
{
    auto message = PCM91SysEx::customControlName(context_.deviceID(), link_.wireProduct(), index, control);
    host_.send(std::move(message), controlName(index) + " name", {}, {});
}

void LiveEdits::noteValueWritten(const PCMParameterKey& key)
{
    state_.parameterValueChangedAt[key] = context_.now();
}

void LiveEdits::settleDependentDisplays(const std::vector<PCMParameterKey>& keys)
{
    if (keys.empty())
        return;
    const Seconds now = context_.now();
    for (const auto& key : keys) {
        state_.parameterValueChangedAt[key] = now;
        state_.dependentParameterDisplayChangedKeys.insert(key);
    }
    // Each call replaces the token and so restarts the wait, while the moved keys add up. A run of
    // calls closer together than the interval ends in one republish, after the last of them.
    const UUID token = context_.makeToken();
    state_.dependentParameterDisplaySettleToken = token;
    context_.after(std::max(context_.timings().dependentParameterDisplaySettleInterval, 0.0),
                   [this, token] { finishDisplaySettle(token); });
}

void LiveEdits::finishDisplaySettle(const UUID& token)
{
    if (state_.dependentParameterDisplaySettleToken != token)
        return;
    // Cleared before the republish: a display asking during it would otherwise still be told to
    // wait.
    state_.dependentParameterDisplaySettleToken.reset();
    state_.dependentParameterDisplayChangedKeys.clear();
    host_.republishParameterDisplays();
}

bool LiveEdits::displayWaitsForSettle(const PCMParameterKey& key) const
{
    // Without an effect there is no algorithm to look up, and where the catalog gives no answer
    // the display does not wait.
    const auto& current = context_.effect();
    return current && state_.dependentParameterDisplaySettleToken &&
           !state_.dependentParameterDisplayChangedKeys.count(key) &&
           ParameterDisplayDependencyCatalog::isDependentDisplay(current->algorithmID, key).value_or(false);
}

double LiveEdits::remainingPostWriteSettle(const PCMParameterKey& key)
{
    auto& changedAt = state_.parameterValueChangedAt;
    const auto it = changedAt.find(key);
    if (it == changedAt.end())
        return 0;
    // With a delay of 0.3 and a write at 5.0, asking at 5.1 gives 0.2, and asking at 5.4 drops the
    // entry and gives 0. A negative delay counts as 0.
    const double remaining =
        std::max(0.0, context_.timings().parameterDisplayPostWriteSettleDelay) - (context_.now() - it->second);
    if (remaining <= 0) {
        changedAt.erase(it);
        return 0;
    }
    return remaining;
}

void LiveEdits::forgetDisplaySettles()
{
    // This also disarms a settle timer still running: an empty token equals no other, so
    // `finishDisplaySettle` returns early.
    state_.dependentParameterDisplaySettleToken.reset();
    state_.dependentParameterDisplayChangedKeys.clear();
    state_.parameterValueChangedAt.clear();
}

void LiveEdits::retryBlockedDisplay()
{
    auto& l = state_;
    if (l.blockedParameterDisplayRetryIsScheduled ||
        l.blockedParameterDisplayRetryCount >= EditorSessionPacing::blockedDisplayRetryLimit)
        return;
    // The count goes back to 0 in `displayRequestWentOut`, so a display that stays blocked stops
    // asking once the limit is reached.
    ++l.blockedParameterDisplayRetryCount;
    l.blockedParameterDisplayRetryIsScheduled = true;
    // The cards ask again when the display revision moves; each asks anew whether it may.
    context_.after(EditorSessionPacing::blockedDisplayRetryDelay, [this] {
        state_.blockedParameterDisplayRetryIsScheduled = false;
        host_.republishParameterDisplays();
    });
}

double LiveEdits::messageSpacing() const
{
    // An override below the floor is raised to it, and the kind of link matters only when there is
    // no override.
    if (const auto& override_ = context_.timings().comparisonSnapshotMorphMessageIntervalOverride)
        return std::max(*override_, EditorSessionPacing::scalarMessageIntervalFloor);
    return host_.linkIsWired() ? EditorSessionPacing::wiredScalarMessageSpacing
                               : EditorSessionPacing::otherScalarMessageSpacing;
}

} // namespace ostrel
