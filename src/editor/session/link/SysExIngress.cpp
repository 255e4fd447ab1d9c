/*
 * Turns the device's MIDI bytes into calls on the LinkHost, by one path for SysEx and another for
 * channel messages. arrived runs on the main thread, takes the request state and posts the bytes
 * to the decode queue, which must be set by then; deliver ends the trip on the main queue with
 * dispatch or reject. pendingDecodes_ joins the two ends and feeds isBusy. Channel messages skip
 * the queue, and the last Bank Select is kept between calls.
 */
#include "editor/session/link/SysExIngress.h"

#include "editor/session/link/LinkHost.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <fmt/format.h>

#include <stdexcept>

namespace ostrel {

SysExIngress::SysExIngress(SessionContext& context, DeviceLink& link, LinkHost& host)
    : context_(context), link_(link), host_(host)
{
}

void SysExIngress::arrived(const std::vector<uint8_t>& bytes)
{
    const ReceivedSysExCorrelation correlation = host_.correlationAtArrival(bytes);

    // A front-panel Program Change is short and urgent: it overtakes the dumps still decoding.
    if (bytes.size() == 8) {
        try {
            // Runs right here on the main thread. Any other 8-byte message falls through and is
            // decoded again on the queue, so it keeps its place in arrival order.
            const PCM91Message message = PCM91SysEx::decode(bytes);
            if (std::holds_alternative<PCMProgramChange>(message)) {
                host_.dispatch(message, 8, correlation);
                return;
            }
        } catch (const std::exception&) {
            // decoded again below, where the error reaches the rejected path
        }
    }

    // Counted before the work is posted, so isBusy stays true through the delay, the decode and
    // the wait for the main queue.
    ++pendingDecodes_;
    // The hand-back is fetched here because the work runs on the decode queue; there it calls only
    // decode, which is static and touches no member.
    auto work = [this, handBack = host_.mainQueueHandBack(), bytes, correlation] {
        SysExDecodeOutcome outcome = decode(bytes);
        handBack([this, outcome = std::move(outcome), bytes, correlation] { deliver(outcome, bytes, correlation); });
    };
    const double delay = host_.decodeDelay();
    if (delay > 0) {
        // The decode still starts in arrival order: every message waits the same delay.
        context_.after(
            delay, [queue = decodeQueue_.get(), work = std::move(work)]() mutable { queue->async(std::move(work)); });
    } else {
        decodeQueue_->async(std::move(work));
    }
}

// Turns a thrown std::exception into a value, so it does not escape on the decode queue. A
// PCMProtocolError is copied as its own type and stays recognisable to the host; other exceptions
// keep only their text.
SysExDecodeOutcome SysExIngress::decode(const std::vector<uint8_t>& bytes)
{
    SysExDecodeOutcome outcome;
    try {
        outcome.message = PCM91SysEx::decode(bytes);
    } catch (const PCMProtocolError& error) {
        outcome.error = std::make_shared<const PCMProtocolError>(error);
    } catch (const std::exception& error) {
        outcome.error = std::make_shared<const std::runtime_error>(error.what());
    }
    return outcome;
}

void SysExIngress::deliver(const SysExDecodeOutcome& outcome, const std::vector<uint8_t>& bytes,
                           const ReceivedSysExCorrelation& correlation)
{
    // Lowered before the host is called, so a handler that asks isBusy does not count the message
    // it is handling.
    pendingDecodes_ = std::max<int64_t>(pendingDecodes_ - 1, 0);
    if (outcome.message)
        host_.dispatch(*outcome.message, bytes.size(), correlation);
    else if (outcome.error)
        host_.reject(*outcome.error, bytes, correlation);
}

bool SysExIngress::isBusy() const
{
    return host_.transportIsReceiving() || pendingDecodes_ > 0;
}

bool SysExIngress::discardStalledMessage(Seconds silence)
{
    const int64_t dropped = host_.discardStalledSysEx(silence);
    if (dropped <= 0)
        return false;
    context_.log(fmt::format("Discarded an incomplete SysEx message of {} bytes: no MIDI byte arrived for {:.2f} s, "
                             "so its end will never come; the input is quiet again · {}",
                             dropped, silence, link_.inputFramingDiagnostics()));
    return true;
}

void SysExIngress::channelMessage(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    const uint8_t status = bytes[0];
    // The low four bits count channels from 0, the session from 1: status C2 gives 2 + 1 = channel
    // 3.
    const int channel = (status & 0x0F) + 1;
    // Offline, only a Program Change on the session's channel is passed on; a Bank Select received
    // now is not remembered.
    if (link_.isOffline()) {
        if ((status & 0xF0) == 0xC0 && bytes.size() == 2 && channel == context_.midiChannel())
            host_.programChangedWhileOffline(fmt::format("Program Change {:02X} {:02X}", status, bytes[1]));
        return;
    }
    if (channel != context_.midiChannel()) {
        context_.log(
            fmt::format("Ignored channel MIDI on channel {}; editor listens on {}", channel, context_.midiChannel()));
        return;
    }

    if ((status & 0xF0) == 0xC0 && bytes.size() == 2) {
        const uint8_t program = bytes[1];
        std::optional<uint8_t> bank;
        std::string source;
        // A Bank Select stays in force after use: CC32 = 1 followed by programs 5 and 9 gives bank
        // 1 for both. The preset's bank counts only while none is stored.
        if (incomingBankSelect_) {
            bank = incomingBankSelect_;
            source = "Bank Select";
        } else if (const auto presetBank = host_.devicePresetBank()) {
            bank = presetBank;
            source = "the current preset";
        }
        if (!bank) {
            context_.showStatus(fmt::format("PCM sent Program Change {}, but no Bank Select was received.", program));
            context_.log(fmt::format("Received Program Change {} without a known bank", program));
            host_.programChangeWithoutBank(program);
            return;
        }
        host_.frontPanelProgramChange(
            *bank, program,
            fmt::format("Program Change {:02X} {:02X}, bank {} from {}", status, program, *bank, source));
        return;
    }

    if ((status & 0xF0) == 0xB0 && bytes.size() == 3) {
        const uint8_t controller = bytes[1];
        const uint8_t value = bytes[2];
        if (controller == 32)
            incomingBankSelect_ = value;
        // Asked before the follow and time checks, so an echo that comes while feedback is ignored
        // is still offered for matching.
        if (controller == host_.adjustFeedbackCC() && host_.consumeAdjustEcho(value))
            return;
        if (!host_.followsDevice() || context_.now() < ignoreFeedbackUntil_ || controller != host_.adjustFeedbackCC())
            return;
        host_.adjustReceived(value);
        context_.showStatus(fmt::format("Follow PCM · ADJUST received as CC{} = {}.", controller, value));
        context_.log(fmt::format("Follow PCM · ADJUST CC{} = {}", controller, value));
    }
}

std::string SysExIngress::hexText(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return "none";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += ' ';
        text += fmt::format("{:02X}", bytes[i]);
    }
    return text;
}

std::string SysExIngress::edgesText(std::span<const uint8_t> bytes)
{
    // Up to 31 bytes the two halves overlap: for 20 bytes, first covers bytes 0 to 15 and last
    // covers 4 to 19.
    const size_t count = std::min<size_t>(bytes.size(), 16);
    return "first=" + hexText(bytes.first(count)) + ", last=" + hexText(bytes.last(count));
}

bool SysExIngress::isLexiconMessage(std::span<const uint8_t> bytes, uint8_t messageID)
{
    // The length test comes first so that index 4 exists; shorter input is no match.
    return bytes.size() >= 5 && bytes[0] == 0xF0 && bytes[1] == PCM91SysEx::lexiconManufacturerID &&
           bytes[4] == messageID;
}

} // namespace ostrel
