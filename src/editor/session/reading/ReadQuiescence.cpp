/*
 * Holds back one read until the MIDI input has been silent long enough, then either sends it or
 * hands it to the host as a preset read. begin() stores the record in `pending_` and starts a
 * timer; the timer leads through checkFired() and advance() to a direct read, or to a reselect of
 * the program, a settle delay and then the read. Timers and callbacks carry the record's token and
 * do nothing once another record has replaced it. `quietUntil` may move later as traffic arrives,
 * but `expiresAt` is fixed at the start, so a lane that never falls quiet ends in expire(). The
 * host is asked about staleness and told how the wait ended.
 */
#include "editor/session/reading/ReadQuiescence.h"

#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/QuietReadHost.h"
#include "editor/session/reading/ReadingRecords.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;
using Phase = PresetReadQuiescencePhase;

// A load, a Follow read or a selected program's read: the Library shows its preset loading.
bool loadsPreset(Owner owner)
{
    return owner == Owner::generatedLoad || owner == Owner::followSelection || owner == Owner::selectedProgramRead;
}

std::string labelOf(const PendingPresetReadQuiescence& record)
{
    return record.preset ? PCMLibraryPreset::locationLabel(record.preset->bank, record.preset->program)
                         : std::string("PCM");
}

} // namespace

ReadQuiescence::ReadQuiescence(SessionContext& context, DeviceLink& link, QuietReadHost& host,
                               CurrentEditBufferReads& reads, SysExIngress& ingress,
                               const PresetLoadGenerations& generations)
    : context_(context), link_(link), host_(host), reads_(reads), ingress_(ingress), generations_(generations)
{
}

// The token goes first, so that the host already finds no armed read when it is told that the read
// gave way.
void ReadQuiescence::cancelActiveRead()
{
    reads_.setToken(std::nullopt);
    host_.readGaveWay();
}

bool ReadQuiescence::inputIsBusy()
{
    // A reply cut short on the wire never ends, and a device sends nothing unasked: waiting for
    // it would keep every later read from the device.
    if (ingress_.isBusy())
        ingress_.discardStalledMessage(reads_.drainInterval());
    // Asked again because the discard drops only a message that has been silent for a drain
    // interval; one still arriving keeps the lane busy.
    return ingress_.isBusy();
}

// The text is remembered so that drop() can tell whether the line on screen is still this one, and
// leaves a newer status from elsewhere alone.
void ReadQuiescence::show(const std::string& status)
{
    shown_ = status;
    context_.showStatus(status);
}

void ReadQuiescence::drop()
{
    if (!pending_)
        return;
    // The label is built from the record, so it must be taken before the reset.
    const std::string label = labelOf(*pending_);
    pending_.reset();
    // Whatever took the device over may say nothing of the read it ended; a status line that still
    // says the read waits would stay so for ever.
    if (shown_ && context_.status() == shown_) {
        const std::string stopped = "Stopped waiting to read " + label + ": another operation took over the PCM.";
        context_.showStatus(stopped);
        context_.log(stopped);
    }
}

void ReadQuiescence::begin(PendingPresetReadQuiescence record)
{
    const Seconds now = context_.now();
    const double drain = reads_.drainInterval();
    // A fresh token cuts off the timers and callbacks of a wait that this one replaces.
    record.token = context_.makeToken();
    record.phase = Phase::draining;
    // The lane must stay quiet at least as long as unsolicited dumps are still being ignored.
    record.quietUntil = std::max(now + drain, ingress_.unsolicitedEffectsIgnoredUntil());
    // The limit is never shorter than one drain interval, or the wait would expire before it could
    // succeed. With now 100, a drain of 0.5, a maximum wait of 3 and dumps ignored until 101,
    // quietUntil is 101 and expiresAt is 103.
    record.expiresAt = now + std::max(context_.timings().presetReadQuiescenceMaximumWait, drain);
    if (record.owner == Owner::generatedLoad) {
        // This wait is the quiet that the generation was marked for, so the mark is used up; a
        // mark for another generation stays.
        if (loadRequiringQuiet_ == record.loadGeneration)
            loadRequiringQuiet_.reset();
        host_.expectLoadRead(record.loadGeneration);
    }
    // The completion is passed without a move, because the record still has to carry it to
    // readLoadedPreset().
    if (loadsPreset(record.owner) && record.preset)
        host_.holdLibraryLoad(*record.preset, record.completion);
    const UUID token = record.token;
    const std::string label = labelOf(record);
    // The new record is in place before the active read is cancelled, so a host that looks at
    // pending() while being told sees the new wait.
    pending_ = std::move(record);
    cancelActiveRead();
    show("Waiting for older Current Edit Buffer replies to become quiet before reading " + label + "…");
    scheduleCheck(token);
}

void ReadQuiescence::scheduleCheck(const UUID& token)
{
    if (!isCurrent(token))
        return;
    // While draining, the earlier of the two times counts; in later phases only the expiry is
    // watched. With quietUntil 101 and expiresAt 103, a draining wait wakes at 101 and a
    // reselecting one at 103.
    const Seconds deadline =
        pending_->phase == Phase::draining ? std::min(pending_->quietUntil, pending_->expiresAt) : pending_->expiresAt;
    // The floor replaces a delay that is zero or negative because the deadline has passed. Earlier
    // timers are not cancelled, so checkFired() looks at token, time and phase afresh.
    context_.after(std::max(deadline - context_.now(), EditorSessionPacing::timerDelayFloor),
                   [this, token] { checkFired(token); });
}

void ReadQuiescence::checkFired(const UUID& token)
{
    if (!isCurrent(token))
        return;
    // Expiry comes first, whatever the phase. While reselecting or settling this timer only guards
    // the limit; progress comes from the Program Change callback and the settle timer.
    if (context_.now() >= pending_->expiresAt)
        expire(token);
    else if (pending_->phase != Phase::draining)
        scheduleCheck(token);
    else
        advance(token);
}

void ReadQuiescence::advance(const UUID& token)
{
    if (!isCurrent(token) || pending_->phase != Phase::draining)
        return;
    const Seconds now = context_.now();
    if (now >= pending_->expiresAt) {
        expire(token);
        return;
    }
    // Only quietUntil moves. expiresAt stays, so repeated restarts cannot keep a read waiting for
    // ever.
    const auto restartQuietPeriod = [&] {
        pending_->quietUntil = now + reads_.drainInterval();
        scheduleCheck(token);
    };
    if (inputIsBusy() || host_.morphMaySend()) {
        restartQuietPeriod();
        return;
    }
    // extend() or keepDraining() may have moved the end of the quiet period after this timer was
    // set.
    if (pending_->quietUntil > now) {
        scheduleCheck(token);
        return;
    }
    if (host_.programChangeOnItsWay()) {
        restartQuietPeriod();
        return;
    }
    // The owner is checked as late as possible, after the whole wait but before a Program Change
    // or request goes out for a read nobody wants.
    if (const auto stale = host_.staleReason(*pending_)) {
        stop(token, *stale);
        return;
    }
    // Other owners read whatever the device holds now, so they need no Program Change.
    if (pending_->owner != Owner::generatedLoad && pending_->owner != Owner::selectedProgramRead) {
        read(token);
        return;
    }
    reselect(token);
}

// Both owners that get here have just passed the staleness check, which refuses a record without a
// preset.
void ReadQuiescence::reselect(const UUID& token)
{
    // The device is asked to select the program once more, so the read meets a settled buffer.
    const PCMLibraryPreset preset = *pending_->preset;
    const bool generated = pending_->owner == Owner::generatedLoad;
    const uint64_t generation = pending_->loadGeneration;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    const auto wireBank = link_.wireBank(preset.bank, preset.program,
                                         generated ? "Reselecting " + label : "Confirming " + label + " with Read PCM");
    if (!wireBank) {
        if (generated)
            host_.failLoad(generation);
        else
            stop(token, "Stopped Read PCM because the selected bank is no longer safe to address.");
        return;
    }
    // The phase changes before the send, because reselected() accepts an answer only in this
    // phase, even one that comes back during the call.
    pending_->phase = Phase::reselecting;
    scheduleCheck(token);
    show(generated ? "MIDI is quiet · reselecting " + label + " before its authoritative read…"
                                  : "MIDI is quiet · reselecting " + label + " before one authoritative Read PCM…");
    link_.selectProgram(*wireBank, preset.program,
                        [this, token, preset, generation, generated](const std::optional<std::string>& error) {
                            reselected(error, token, preset, generation, generated);
                        });
}

void ReadQuiescence::reselected(const std::optional<std::string>& error, const UUID& token,
                                const PCMLibraryPreset& preset, uint64_t generation, bool generated)
{
    // A reply may have sent the wait back to draining, or the wait may have ended, before the
    // Program Change was answered; that answer no longer counts.
    if (!isCurrent(token) || pending_->phase != Phase::reselecting)
        return;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    if (!error) {
        pending_->phase = Phase::settling;
        scheduleCheck(token);
        show(generated ? "Reselected " + label + " · waiting for the PCM before one fresh read…"
                                      : "Reselected " + label +
                                            " · waiting before its one fresh Current Edit Buffer request…");
        context_.after(context_.timings().presetLoadSettleDelay, [this, token] { read(token); });
        return;
    }
    if (!generated) {
        stop(token, "Read PCM stopped because the target Program Change could not be confirmed.");
        context_.showError(*error);
        return;
    }
    const std::string reason = "the target Program Change could not be confirmed: " + *error;
    // The wait is cleared before the host recovers or fails the load, so neither finds a read
    // still pending for it.
    pending_.reset();
    if (host_.recoverCreativeLoad(generation, reason))
        return;
    host_.failLoad(generation);
    context_.showError(*error);
}

void ReadQuiescence::read(const UUID& token)
{
    if (!isCurrent(token) || pending_->phase == Phase::reselecting)
        return;
    if (context_.now() >= pending_->expiresAt) {
        expire(token);
        return;
    }
    if (inputIsBusy()) {
        extend("incomplete SysEx reply");
        return;
    }
    // Moving out of an optional leaves it engaged, so the reset is needed as well. It precedes the
    // host calls, so that they see no wait.
    const PendingPresetReadQuiescence record = std::move(*pending_);
    pending_.reset();
    const QuietReadFormat format = host_.readFormat(record);
    // The lane has been quiet, so an answer to a retired read is no longer expected.
    retiredReadMayAnswer_ = false;
    context_.showStatus("MIDI is quiet · reading one fresh Current Edit Buffer…");
    // A Follow read without a preset is not a preset load and takes the plain path below.
    if (loadsPreset(record.owner) && record.preset) {
        host_.readLoadedPreset(record, format);
        return;
    }
    host_.dropPendingLibraryLoad();
    host_.readArmed(record.owner, reads_.arm(format.product, format.deviceID, format.retriesQualifiedFollowOnce));
}

bool ReadQuiescence::mayReadWithoutWaiting(bool armedNow) const
{
    if (reads_.token() || generations_.read() || pending_ || retiredReadMayAnswer_ ||
        context_.now() < ingress_.unsolicitedEffectsIgnoredUntil())
        return false;
    return !armedNow || (!ingress_.isBusy() && !ingress_.quarantinesExpiredRead());
}

bool ReadQuiescence::extend(const std::string& replyLabel)
{
    if (!pending_)
        return false;
    const Seconds now = context_.now();
    // Still true, since there was a wait for the reply to act on, even though it ends here.
    if (now >= pending_->expiresAt) {
        expire(pending_->token);
        return true;
    }
    pending_->phase = Phase::draining;
    // The end of the quiet period only moves later: with quietUntil 101, a reply at 100.2 and a
    // drain of 0.5 leave it at 101.
    pending_->quietUntil = std::max(pending_->quietUntil, now + reads_.drainInterval());
    const UUID token = pending_->token;
    const std::string label = labelOf(*pending_);
    cancelActiveRead();
    show("Draining an older " + replyLabel + " before reading " + label + "…");
    context_.log("Extended preset-read quiescence after " + replyLabel);
    scheduleCheck(token);
    return true;
}

void ReadQuiescence::keepDraining()
{
    // Past draining, the editor's sends include the reselect itself, which must not restart the
    // wait.
    if (!pending_ || pending_->phase != Phase::draining)
        return;
    pending_->quietUntil = std::max(pending_->quietUntil, context_.now() + reads_.drainInterval());
    scheduleCheck(pending_->token);
}

void ReadQuiescence::expire(const UUID& token)
{
    if (!isCurrent(token))
        return;
    const PendingPresetReadQuiescence record = std::move(*pending_);
    // Asked before the record is released. A message that has stalled for a drain interval is
    // dropped by this call and then does not count as incomplete.
    const bool incomplete = inputIsBusy();
    pending_.reset();
    cancelActiveRead();
    // The same maximum as in begin(), so that the reason names the time really allowed.
    const double wait = std::max(context_.timings().presetReadQuiescenceMaximumWait, reads_.drainInterval());
    host_.expired(record, incomplete,
                  fmt::format("the inbound MIDI lane did not become complete and quiet within {:.2f} s; no new "
                              "Current Edit Buffer request was sent",
                              wait));
}

void ReadQuiescence::stop(const UUID& token, const std::string& message)
{
    if (!isCurrent(token))
        return;
    // The owner is copied out because the record is gone by the time the host is told.
    const Owner owner = pending_->owner;
    pending_.reset();
    cancelActiveRead();
    host_.stopped(owner);
    context_.showStatus(message);
    context_.log(message);
}

} // namespace ostrel
