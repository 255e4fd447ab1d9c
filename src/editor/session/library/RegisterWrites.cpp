/*
 * Carries one register write at a time from built message to a single outcome, with a token tying
 * every delayed callback to the write that created it. Both address forms are built up front and
 * go out through the same send path, the second when a Failure answers the first. A sent message
 * is watched, then a timer runs, and a Failure or a route change can end the write at any point
 * before that timer fires. Each ending clears the shared state before calling the caller's
 * callback, and clearing also schedules the next queued rename.
 */
#include "editor/session/library/RegisterWrites.h"

#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/RegisterRenames.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace ostrel {
namespace {

std::string registerSlotText(uint8_t bank, uint8_t program)
{
    // Program counts in tens: bank 9 with program 12 gives "R0 1.2", bank 10 with program 7 gives
    // "R1 0.7".
    return fmt::format("R{} {}.{}", bank - 9, program / 10, program % 10);
}

} // namespace

RegisterWrites::RegisterWrites(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterRenames& renames)
    : context_(context), link_(link), host_(host), renames_(renames)
{
}

void RegisterWrites::write(const PCMEffect& effect, uint8_t bank, uint8_t program, const std::string& name,
                           std::function<void()> completion, std::function<void(const std::string& reason)> failure)
{
    // A second write would silently void the first one's confirmation while the device may still
    // take its dump; whoever waits for the first would never hear of it.
    if (token_)
        throw std::runtime_error("Another register write is still waiting for its confirmation. Try again when it "
                                 "has finished.");
    // The name goes into a copy, so the caller's effect keeps its own.
    PCMEffect named = effect;
    named.name = name;
    const int id = context_.deviceID();
    // The PCM 90 addressing goes first (a VOR 91 takes it too); the native form only after a Failure.
    auto compatible = PCM91SysEx::singleEffectDump(named, id, PCMProductID::pcm90, bank - 4, program);
    // Both dumps are built before any member changes: if the builder throws, no write has begun
    // and the next one can start. The compatible form carries the bank lowered by 4 (9 becomes 5,
    // 10 becomes 6), this one the bank as given.
    auto native = PCM91SysEx::singleEffectDump(named, id, PCMProductID::pcm91, bank, program);

    const UUID token = context_.makeToken();
    // Set before the hold below, whose check compares against it: a write that ended while held no
    // longer matches.
    token_ = token;
    attempt_ = 0;
    fallback_ = std::move(native);
    completion_ = std::move(completion);
    failure_ = std::move(failure);
    description_ = registerSlotText(bank, program);
    isOut_ = false;
    // Remembered now, not at send time, so a change made while the write is held is noticed too.
    route_ = link_.selectedRoute(PCMProductID::pcm91, uint8_t(id));
    context_.showStatus("Writing complete effect to " + description_ + "…");
    host_.stopMetadataForWrite();
    // A false result means nothing was held, so the message goes out at once; otherwise the second
    // callback sends it later.
    if (!link_.holdForQuietMetadataReplies(
            "Register write", token, [this, token] { return token_ == token; },
            [this, token, compatible] { send(compatible, token, 0); }))
        send(compatible, token, 0);
}

void RegisterWrites::send(const std::vector<uint8_t>& message, const UUID& token, int attempt)
{
    // The held callback can arrive after its write has ended, and must not send then.
    if (token_ != token)
        return;
    // A write held back while the route changed would go to another device, or to none that answers.
    if (const auto reason = routeChange(); reason && !link_.isOffline())
        return endForRouteChange(*reason);
    attempt_ = attempt;
    isOut_ = true;
    const std::string label = "Write " + description_ + " · " + (attempt == 0 ? "PCM 90-compatible" : "VOR 91-native");
    if (link_.isOffline()) {
        // Nothing goes out offline, so nothing could ever confirm or refuse this write.
        context_.log("Offline mode: " + label + " was not sent");
        // Offline is left out of the route check above so that it ends here, with its own message.
        fail("Offline mode is on; the register write was not sent.", token);
        return;
    }
    WatchedSend::Handlers on;
    on.answered = [this, token, attempt](const MIDISendResult& result) {
        if (result.failed())
            fail(result.errorDescription(), token);
        else
            sendConfirmed(token, attempt);
    };
    on.unconfirmed = [this, token] { sendUnconfirmed(token); };
    // A native retry watches its own send: the compatible one's answer no longer counts.
    auto done = onTheWire_.watch(std::bind_front(&SessionContext::after, &context_),
                                 context_.timings().verboseModeCommandTimeout, std::move(on));
    // Error and success both feed the one watched handler, which turns them into a failure or the
    // start of the quiet period.
    host_.sendLogged(
        message, label, [done](const std::string& error) { done(MIDISendResult::failure(std::runtime_error(error))); },
        [done] { done(MIDISendResult()); });
}

void RegisterWrites::sendConfirmed(const UUID& token, int attempt)
{
    // The timer starts at the output's confirmation, not at the send, so a slow output does not
    // eat into the time the device has to refuse.
    context_.after(context_.timings().registerWriteConfirmationDelay,
                   [this, token, attempt] { confirmAfterQuietPeriod(token, attempt); });
}

void RegisterWrites::confirmAfterQuietPeriod(const UUID& token, int attempt)
{
    // The token alone is not enough, because the native retry keeps it. If a Failure arrives
    // during the quiet period of attempt 0, attempt 1 goes out, and the older timer would
    // otherwise confirm it too early.
    if (token_ != token || attempt_ != attempt)
        return;
    // Silence on another route says nothing about the device the write went to.
    if (const auto reason = routeChange())
        return endForRouteChange(*reason);
    // Taken out before clear() drops it, and called last, so the completion finds no write in
    // progress and may start another.
    const auto completion = std::move(completion_);
    const std::string description = description_;
    clear();
    context_.showStatus("Wrote complete effect to " + description + ".");
    context_.log(fmt::format("Wrote complete effect to {}; no Failure within {} s", description,
                             context_.timings().registerWriteConfirmationDelay));
    if (completion)
        completion();
}

void RegisterWrites::sendUnconfirmed(const UUID& token)
{
    if (token_ != token)
        return;
    // Without the send's confirmation the quiet period never starts: the write is not stored.
    const std::string error = fmt::format("MIDI output did not confirm the write to {} within {:.2f} s; it was not "
                                          "reported as stored.",
                                          description_, context_.timings().verboseModeCommandTimeout);
    // Logged before fail(), which empties the description.
    context_.log("Register write send was not confirmed: " + description_);
    fail(error, token);
}

void RegisterWrites::fail(const std::string& error, const UUID& token)
{
    // A late result for a write that has already ended changes nothing, so the failure callback
    // runs at most once.
    if (token_ != token)
        return;
    const auto failure = std::move(failure_);
    clear();
    context_.showError(error);
    if (failure)
        failure(error);
}

std::optional<std::string> RegisterWrites::routeChange() const
{
    // With no write, or no route known when it was asked for, there is nothing to compare and no
    // change is reported.
    if (!token_ || !route_)
        return std::nullopt;
    // The reasons are fragments set into a longer sentence, as in "The write to R0 1.2 was not
    // sent: the Device ID changed before it could go out."
    if (link_.isOffline())
        return "Offline mode was switched on";
    if (context_.deviceID() != route_->deviceID)
        return "the Device ID changed";
    if (!link_.routeIsStillSelected(*route_) || !link_.hasDestination())
        return "the MIDI route changed";
    return std::nullopt;
}

void RegisterWrites::routeMayHaveChanged()
{
    if (const auto reason = routeChange())
        endForRouteChange(*reason);
}

void RegisterWrites::endForRouteChange(const std::string& reason)
{
    if (!token_)
        return;
    // A copy, since fail() resets the member while it still holds a reference to its argument.
    const UUID token = *token_;
    // Built while the description and the sent mark still exist; fail() clears both.
    const std::string sentence =
        isOut_ ? "The write to " + description_ + " was not confirmed: " + reason +
                     " before the PCM could answer, so it is not reported as stored."
               : "The write to " + description_ + " was not sent: " + reason + " before it could go out.";
    context_.log("Register write to " + description_ + (isOut_ ? " was not confirmed: " : " was not sent: ") +
                 reason + (isOut_ ? " before the PCM could answer" : " before it went out"));
    if (isOut_)
        context_.showStatus("The write to " + description_ + " was not confirmed.");
    fail(sentence, token);
}

bool RegisterWrites::failureArrived()
{
    // While the write is held back nothing of it has reached the device, so the Failure is left to
    // the caller.
    if (!token_ || !isOut_)
        return false;
    if (attempt_ == 0 && fallback_) {
        // Taking the native form out leaves none behind, so a second Failure falls through to the
        // final refusal.
        const std::vector<uint8_t> native = *std::exchange(fallback_, std::nullopt);
        context_.showStatus("PCM rejected the PCM 90-compatible write · retrying with native VOR 91 addressing…");
        context_.log("Register write compatibility attempt failed; trying VOR 91 native format");
        // The token stays the same, so the caller sees one write with one outcome, whichever form
        // succeeds.
        send(native, *token_, 1);
        return true;
    }
    const auto failure = std::move(failure_);
    clear();
    context_.showStatus("VOR 91 rejected the register write.");
    context_.showError("PCM rejected both compatible and native writes to the selected R0/R1 slot. Verify Control "
                       "3.7 → SysEx Receive is On and that the displayed destination really is an internal "
                       "register.");
    context_.log("PCM Failure response for register write");
    if (failure)
        failure("the PCM rejected the write (check Control 3.7 → SysEx Receive is On)");
    return true;
}

void RegisterWrites::clear()
{
    // The token goes first, so by the time the host hears that the write ended, isWriting() is
    // already false.
    token_.reset();
    fallback_.reset();
    completion_ = nullptr;
    failure_ = nullptr;
    description_.clear();
    onTheWire_.forget();
    isOut_ = false;
    route_.reset();
    host_.writeEnded();
    // Renames wait for the register write in progress, whatever it is. Once it has ended,
    // confirmed or refused, and its own continuation has run, the first queued rename goes; a
    // refused rename empties the queue first.
    if (!queuedRenames_.empty())
        context_.after(0, [this] { startQueuedRename(); });
}

void RegisterWrites::queueRename(const PCMLibraryPreset& preset, const std::string& name)
{
    // A repeated rename loses its old place: with A and B queued, renaming A again leaves B, then
    // the new A.
    std::erase_if(queuedRenames_,
                  [&](const QueuedRegisterRename& queued) { return queued.preset.id() == preset.id(); });
    queuedRenames_.push_back({preset, name});
    context_.log("Rename of " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " to " + name +
                 " waits for the register write in progress");
}

void RegisterWrites::startQueuedRename()
{
    // Another write may have begun meanwhile: its end comes back here.
    if (queuedRenames_.empty() || token_)
        return;
    // Copied and removed before the call, so a rename that changes the queue does not meet its own
    // entry.
    const QueuedRegisterRename next = queuedRenames_.front();
    queuedRenames_.erase(queuedRenames_.begin());
    renames_.renameRegisterPreset(next.preset, next.name);
}

bool RegisterWrites::takeMetadataResume()
{
    // Reading clears the mark: a second call returns false until another request stops the
    // discovery.
    return std::exchange(metadataResumesAfterRequest_, false);
}

} // namespace ostrel
