/*
 * Asks the device for a whole register bank and follows the request by timers and the input's byte
 * count until a dump, a refusal, a timeout or a caller ends it. read() prepares the link and leads
 * to requestDump(); dumpDidNotStart() and watchTransfer() then judge the progress. token_
 * identifies the running read: timer and send callbacks carry a copy and do nothing once it no
 * longer matches. Endings pass through exchangeToken(), which clears the state of the read.
 * Replies are matched by the token that tokenAtArrival() gave when they came in, which the reply
 * handlers compare with token_ again.
 */
#include "editor/session/library/RegisterBankReads.h"

#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterStore.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace ostrel {
namespace {

// A bank is always asked for in the VOR 91 form, which numbers R0 and R1 as banks 9 and 10.
constexpr PCMProductID requestProduct = PCMProductID::pcm91;

// Logical bank 9 gives "R0" and 10 gives "R1"; read() lets no other bank through.
std::string bankLabel(uint8_t bank)
{
    return fmt::format("R{}", int(bank) - 9);
}

} // namespace

RegisterBankReads::RegisterBankReads(SessionContext& context, DeviceLink& link, LibraryHost& host, LibraryScans& scans,
                                     const RegisterStore& store, ObservableObject& owner)
    : context_(context), link_(link), host_(host), scans_(scans), store_(store), receivePercent_(owner, std::nullopt),
      stillSending_(owner, std::nullopt)
{
}

// The checks down to the route leave a running read untouched and report false only to the new
// completion. Past them the running read is ended, even if building the new request then fails.
void RegisterBankReads::read(uint8_t bank, std::vector<uint8_t> chain, std::function<void(bool received)> completion)
{
    const auto notStarted = [&completion] {
        if (completion)
            completion(false);
    };
    if (link_.isOffline())
        return notStarted();
    if (!context_.canStartOperation("reading a register bank"))
        return notStarted();
    if (bank != 9 && bank != 10)
        return notStarted();
    if (!link_.selectedSource() || !link_.selectedDestination()) {
        context_.showError("The R0/R1 read was not started because " + link_.routeUnavailableReason(true, true) + ".");
        return notStarted();
    }
    host_.handOverDeviceForBank();
    // Must come before the new read's fields are set: ending the old read resets bank, device ID,
    // store generation and route, and its completion hears false here.
    exchangeToken(std::nullopt);
    // The device refuses a bank with a Failure that names no request: the discovery's requests
    // that may still be answered must fall quiet before the bank request goes.
    host_.quietDeviceForBank();

    const std::string label = bankLabel(bank);
    // Clamped before narrowing to a byte, so that 300 becomes 255 instead of wrapping to 44.
    const auto id = uint8_t(std::clamp(context_.deviceID(), 0, 255));
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestEffectBank(id, requestProduct, bank);
    } catch (const std::exception& error) {
        context_.showError(std::string("Request ") + label + " Effect Bank: " + error.what());
        return notStarted();
    }
    const UUID token = context_.makeToken();
    token_ = token;
    chain_ = std::move(chain);
    completion_ = std::move(completion);
    bank_ = bank;
    deviceID_ = id;
    // Taken before the link is prepared, so a store made while the request is still held back also
    // counts as later than the read. takeDump() hands the number on.
    storeGenerationAtRequest_ = store_.storeGeneration(bank);
    const VerboseSuppressionRoute route{requestProduct, id, link_.selectedSource(), link_.selectedDestination()};
    link_.suppressVerboseMode(
        token, route,
        onVerboseModeRoute([this, token, label, request](const std::optional<VerboseSuppressionRoute>& sentOn,
                                                         const std::string& error) {
            // Another read may have started, or this one ended, while the link was being prepared;
            // its outcome then concerns nobody.
            if (token_ != token)
                return;
            if (!sentOn) {
                giveUp("Could not prepare the MIDI link for the " + label + " bank dump", error);
                return;
            }
            // True means the request is held and the second lambda sends it later; false means
            // nothing holds it and it goes now. requestDump() does not look at the token itself,
            // so the held path depends on the first lambda to tell whether the read still runs.
            if (!link_.holdForQuietMetadataReplies(
                    label + " Effect Bank request", token, [this, token] { return token_ == token; },
                    [this, route = *sentOn, token, label, request] { requestDump(route, token, label, request); }))
                requestDump(*sentOn, token, label, request);
        }));
}

void RegisterBankReads::requestDump(const VerboseSuppressionRoute& route, const UUID& token, const std::string& label,
                                    const std::vector<uint8_t>& request)
{
    // The request may have been held for a while, so the route is compared again right before
    // sending.
    if (!link_.routeIsStillSelected(route)) {
        giveUp("The MIDI destination changed before the " + label + " request", host_.routeChangedError());
        return;
    }
    scans_.status().setIfChanged("Requested complete " + label + " bank · waiting for VOR 91…");
    // Read before the request goes out, so the answer's first bytes count as progress even if they
    // come in during the send.
    const int64_t baseline = host_.bytesReceived();
    route_ = route;
    // Set together with route_ before sending: from here tokenAtArrival() attributes replies to
    // this read and isHeldBack() turns false.
    requestSentToken_ = token;
    host_.sendLogged(request, "Request " + label + " Effect Bank",
                     [this, token, label](const std::string& reason) {
                         if (token_ == token)
                             giveUp("The " + label + " bank request could not be sent", reason);
                     },
                     {});
    // Runs even if the send has failed; the token check in dumpDidNotStart() then makes it do
    // nothing.
    context_.after(context_.timings().registerBankInitialResponseTimeout,
                   [this, token, label, baseline] { dumpDidNotStart(token, label, baseline); });
}

int RegisterBankReads::receivePercentSince(int64_t baseline) const
{
    const int64_t received = host_.bytesReceived() - baseline;
    // Counts every input byte since the baseline, not just those of the dump, hence the clamp.
    // Half of the expected size shows 50; the full size would be 100 but shows 99, because only
    // takeDump() decides that the bank is complete.
    return int(std::clamp<int64_t>(received * 100 / PCM91SysEx::effectBankDumpByteCount, 0, 99));
}

void RegisterBankReads::dumpDidNotStart(const UUID& token, const std::string& label, int64_t baseline)
{
    if (token_ != token)
        return;
    // Either sign is enough to go on: a grown byte count, or an input that is busy although the
    // count has not moved yet.
    if (host_.bytesReceived() <= baseline && !host_.inputIsBusy()) {
        giveUp("PCM did not answer the automatic " + label + " request",
               "Send the registers from the PCM front panel: Control 3.8 → MIDI Dump → Bank R0-R1, then press "
               "Store. Keep the app open; over Bluetooth MIDI each bank takes about 2 minutes.");
        return;
    }
    context_.log("PCM started sending the " + label + " bank");
    // Tells exchangeToken() that the device is sending, so that ending the read now starts the
    // watch on the rest of the dump.
    transferStartedToken_ = token;
    receivePercent_.setIfChanged(receivePercentSince(baseline));
    // The silence clock starts with the transfer, not with whatever an earlier one last saw.
    lastProgress_ = context_.now();
    watchTransfer(token, label, baseline, host_.bytesReceived(), lastProgress_);
}

// Each call arms one timer, which either gives up or calls this again with the new byte total.
// start is passed on unchanged for the overall limit, while lastProgress_ moves with each tick
// that saw new bytes.
void RegisterBankReads::watchTransfer(const UUID& token, const std::string& label, int64_t baseline, int64_t lastTotal,
                                      Seconds start)
{
    const auto& timings = context_.timings();
    context_.after(
        std::min(timings.registerBankTransferTimeout, EditorSessionPacing::bankTransferWatchIntervalCeiling),
        [this, token, label, baseline, lastTotal, start, &timings] {
            if (token_ != token)
                return;
            const int64_t total = host_.bytesReceived();
            const int percent = receivePercentSince(baseline);
            scans_.status().setIfChanged(fmt::format("Receiving {} bank from VOR 91 · {} %", label, percent));
            receivePercent_.setIfChanged(percent);
            // Only bytes on the wire are progress: a dump cut short leaves its first part buffered,
            // a message still arriving for as long as no other begins, and it would hold the
            // Library for the whole transfer limit.
            const bool active = total > lastTotal;
            const Seconds now = context_.now();
            // The overall limit holds even while bytes keep coming; the silence timeout is looked
            // at only below it. With a timeout of 10 s and progress last seen at 40 s, a tick at
            // 49 s goes on and one at 50 s gives up.
            bool givesUp = now - start >= timings.registerBankTransferLimit;
            if (!givesUp) {
                if (active)
                    lastProgress_ = now;
                else
                    givesUp = now - lastProgress_ >= timings.registerBankTransferTimeout;
            }
            if (!givesUp) {
                watchTransfer(token, label, baseline, total, start);
                return;
            }
            giveUp("The " + label + " bank transfer did not finish",
                   "PCM started the " + label +
                       " bank dump, but no complete compatible Effect Bank Dump arrived before the transfer deadline.");
        });
}

// The status and the error come last, so they replace whatever the completion put on the status
// line.
void RegisterBankReads::giveUp(const std::string& status, const std::string& error)
{
    exchangeToken(std::nullopt);
    // Needed for a read without a completion, such as a chained one: exchangeToken() leaves the
    // chain alone in that case.
    chain_.clear();
    completeWith(false);
    scans_.status().setIfChanged(status);
    context_.showError(error);
}

void RegisterBankReads::completeWith(bool received)
{
    // Emptied before the call, so the completion runs once even if it comes back into this class.
    if (auto completion = std::exchange(completion_, nullptr))
        completion(received);
}

void RegisterBankReads::end()
{
    exchangeToken(std::nullopt);
}

void RegisterBankReads::exchangeToken(std::optional<UUID> token)
{
    const std::optional<UUID> retired = std::exchange(token_, std::move(token));
    link_.releaseVerboseMode(retired, token_);
    // With no read running and none replacing it, nothing below applies, and the chain and a
    // running watch on a cancelled dump stay as they are.
    if (retired == token_)
        return;
    receivePercent_.setIfChanged(std::nullopt);
    if (retired && retired == transferStartedToken_) {
        // The device goes on sending what it started; writes must not be interleaved with it.
        transferStartedToken_.reset();
        // Must run before bank_ is reset below, since the label comes from it.
        watchCancelledDump(bank_ ? bankLabel(*bank_) : std::string("register"));
    }
    std::function<void(bool received)> completion;
    // A completion still present means the read did not succeed, so the banks behind it are
    // dropped too. takeDump() removes the completion first and thereby keeps the chain.
    if (completion_) {
        chain_.clear();
        completion = std::exchange(completion_, nullptr);
    }
    requestSentToken_.reset();
    route_.reset();
    link_.unkeyedRequestEnded();
    bank_.reset();
    deviceID_.reset();
    storeGenerationAtRequest_.reset();
    // The read is forgotten before its completion hears of the end: a read the completion starts stays.
    if (completion)
        completion(false);
}

// Does not end a running read: its dump is still accepted, but takeDump() then hands over an empty
// completion and continueChain() finds nothing to read.
void RegisterBankReads::abandonChain()
{
    chain_.clear();
    completeWith(false);
}

// Empty while the request is held back or once another route is selected, so a reply that comes in
// then cannot be taken for the answer later.
std::optional<UUID> RegisterBankReads::tokenAtArrival() const
{
    if (token_ && requestSentToken_ == token_ && route_ && link_.routeIsStillSelected(*route_))
        return token_;
    return std::nullopt;
}

std::optional<RegisterBankReads::Answer> RegisterBankReads::takeDump(const PCMSysExHeader& header, uint8_t wireBank,
                                                                     uint8_t bank,
                                                                     const std::optional<UUID>& tokenAtArrival)
{
    // The first test keeps an empty arrival token from matching an empty token_. The bank must
    // agree both as sent and as logical number.
    const bool answers = tokenAtArrival && tokenAtArrival == token_ && route_ && link_.routeIsStillSelected(*route_) &&
                         header.product == route_->product && deviceIDsAgree(route_->deviceID, header.deviceID) &&
                         bank_ == wireBank && bank_ == bank;
    if (!answers)
        return std::nullopt;
    // The completion moves into the answer before exchangeToken() runs, which would otherwise call
    // it with false. Calling it is now up to the caller.
    Answer answer{storeGenerationAtRequest_.value_or(0), std::exchange(completion_, nullptr)};
    // The dump is complete, so no watch for remaining bytes may start.
    transferStartedToken_.reset();
    exchangeToken(std::nullopt);
    return answer;
}

// After bank 9 with the chain {10}, this schedules read(10, {}, {}). The next read goes through
// all checks of read() and reports to no completion.
void RegisterBankReads::continueChain()
{
    if (chain_.empty())
        return;
    const uint8_t next = chain_.front();
    std::vector<uint8_t> rest(chain_.begin() + 1, chain_.end());
    chain_.clear();
    context_.after(EditorSessionPacing::chainedBankReadGap, [this, next, rest] { read(next, rest, {}); });
}

// notOurs means no read is running; ignored means one is, but this Failure does not fit it, and
// the read goes on. A Failure names no request, so token, route, product and device ID have to
// identify it.
RegisterBankReads::Failure RegisterBankReads::failureArrived(const PCMSysExHeader& header,
                                                             const std::optional<UUID>& tokenAtArrival)
{
    if (!token_)
        return Failure::notOurs;
    // Also catches a Failure that came in while the request was held back, since its arrival token
    // is empty.
    if (tokenAtArrival != token_) {
        context_.log("Ignored a stale Failure which arrived outside the active Effect Bank request");
        return Failure::ignored;
    }
    if (!route_ || !link_.routeIsStillSelected(*route_)) {
        context_.log("Ignored Effect Bank Failure outside the active MIDI route");
        return Failure::ignored;
    }
    // On the request's route, but not from the device it asked.
    if (header.product != route_->product || !deviceIDsAgree(route_->deviceID, header.deviceID) ||
        (deviceID_ && !deviceIDsAgree(*deviceID_, header.deviceID))) {
        context_.log("Ignored Effect Bank Failure from another product/Device ID");
        return Failure::ignored;
    }
    exchangeToken(std::nullopt);
    abandonChain();
    scans_.status().setIfChanged("PCM rejected the complete R0/R1 bank request");
    context_.showError("VOR 91 returned Failure for the Effect Bank request.");
    return Failure::taken;
}

void RegisterBankReads::malformedDumpArrived(const std::vector<uint8_t>& bytes, const std::string& description,
                                             const std::optional<UUID>& tokenAtArrival)
{
    if (!token_ || tokenAtArrival != token_ || !route_ || !link_.routeIsStillSelected(*route_)) {
        context_.log("Ignored a malformed Effect Bank Dump which arrived outside the active request");
        return;
    }
    // There is no decoded header here, so the raw bytes are compared: product at index 2, device
    // ID at 3, bank at 5. A message of five bytes can pass this test but is dropped by the next
    // one, and the read keeps waiting.
    if (bytes.size() >= 4 &&
        (bytes[2] != rawValue(requestProduct) || (deviceID_ && !deviceIDsAgree(*deviceID_, bytes[3])))) {
        context_.log("Ignored malformed Effect Bank Dump from another product/Device ID");
        return;
    }
    if (bytes.size() < 6 || !bank_) {
        context_.log("Ignored malformed Effect Bank Dump without a correlatable bank byte");
        return;
    }
    if (bytes[5] != *bank_) {
        context_.log("Ignored malformed Effect Bank Dump for another bank");
        return;
    }
    exchangeToken(std::nullopt);
    abandonChain();
    scans_.status().setIfChanged("PCM returned an invalid Effect Bank Dump");
    context_.showError(description);
    context_.log("Rejected Effect Bank Dump: " + description);
}

void RegisterBankReads::watchCancelledDump(const std::string& label)
{
    const UUID watch = context_.makeToken();
    // Replaces an earlier watch, whose pending timer finds another token and stops.
    cancelledDumpWatch_ = watch;
    stillSending_.setIfChanged(label);
    context_.log("Read of " + label + " cancelled while the PCM was sending it; writes wait until it finishes");
    const Seconds now = context_.now();
    watchCancelledDumpEnd(watch, host_.bytesReceived(), now, now, label);
}

// Ends when the byte count has not changed for the quiet interval, or at the transfer limit
// counted from the cancellation. If the interval is 4 s and the ticks come every 2 s, a last
// change seen at 10 s lets the tick at 12 s go on and the one at 14 s finish.
void RegisterBankReads::watchCancelledDumpEnd(const UUID& watch, int64_t lastTotal, Seconds lastActivity, Seconds start,
                                              const std::string& label)
{
    const auto& timings = context_.timings();
    context_.after(std::min(timings.cancelledBankDumpQuietInterval * 0.5,
                            EditorSessionPacing::cancelledBankDumpWatchIntervalCeiling),
                   [this, watch, lastTotal, lastActivity, start, label, &timings]() mutable {
                       if (cancelledDumpWatch_ != watch)
                           return;
                       const int64_t total = host_.bytesReceived();
                       const Seconds now = context_.now();
                       if (total != lastTotal)
                           lastActivity = now;
                       if (now - lastActivity < timings.cancelledBankDumpQuietInterval &&
                           now - start < timings.registerBankTransferLimit) {
                           watchCancelledDumpEnd(watch, total, lastActivity, start, label);
                           return;
                       }
                       cancelledDumpWatch_.reset();
                       stillSending_.setIfChanged(std::nullopt);
                       context_.log("The PCM finished sending the cancelled " + label + " bank");
                   });
}

} // namespace ostrel
