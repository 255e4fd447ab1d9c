#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace ostrel {
namespace {

bool sameRoute(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a == b; // an absent identifier equals only an absent one
}

} // namespace

ReceivedSysExCorrelation EditorSession::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    ReceivedSysExCorrelation c;
    c.productProofHeaderAtArrival = productProofHeader(bytes);
    c.productProofRouteAtArrival = selectedRouteKey();
    c.productProofDeviceIDAtArrival = deviceID();

    const auto source = transport->selectedSourceID();
    const auto destination = transport->selectedDestinationID();
    auto selected = [&](const VerboseSuppressionRoute& route) {
        return sameRoute(route.sourceID, source) && sameRoute(route.destinationID, destination);
    };

    const auto& r = reading;
    if (r.activeReadToken && r.activeReadRequestSentToken == r.activeReadToken &&
        activeReadRouteIsSelected(r.activeReadRequestRoutes)) {
        c.activeReadTokenAtArrival = r.activeReadToken;
        if (bytes.size() >= 4) {
            // The route whose product the reply carries; any agreeing one when none does.
            std::optional<VerboseSuppressionRoute> any;
            for (const auto& route : r.activeReadRequestRoutes) {
                if (!selected(route) || !deviceIDsAgree(route.deviceID, bytes[3]))
                    continue;
                if (rawValue(route.product) == bytes[2]) {
                    c.activeReadRouteAtArrival = route;
                    break;
                }
                if (!any)
                    any = route;
            }
            if (!c.activeReadRouteAtArrival)
                c.activeReadRouteAtArrival = any;
        }
    }

    const auto& l = library;
    c.libraryTokenAtArrival = libraryScans_.tokenAtArrival(source, destination);
    if (l.libraryLoadToken && l.libraryLoadRequestSentToken == l.libraryLoadToken && l.libraryLoadRequestRoute &&
        routeIsStillSelected(*l.libraryLoadRequestRoute))
        c.libraryLoadTokenAtArrival = l.libraryLoadToken;
    c.registerBankRequestTokenAtArrival = registerBanks_.tokenAtArrival();
    c.externalSelectionAwaitingReadbackAtArrival = programSelection_.isAwaitingReadback();
    return c;
}

void EditorSession::handleSysExArrival(const std::vector<uint8_t>& bytes)
{
    const ReceivedSysExCorrelation correlation = correlationAtArrival(bytes);

    // A front-panel Program Change is short and urgent: it overtakes the dumps still decoding.
    if (bytes.size() == 8) {
        try {
            const PCM91Message message = PCM91SysEx::decode(bytes);
            if (std::holds_alternative<PCMProgramChange>(message)) {
                dispatchMessage(message, 8, correlation);
                return;
            }
        } catch (const std::exception&) {
            // decoded again below, where the error reaches the rejected path
        }
    }

    ++reading.pendingSysExDecodeCount;
    auto deliver = [weak = weak_from_this(), queue = &mainQueue(), bytes, correlation] {
        SysExDecodeOutcome outcome = decodeSysEx(bytes);
        queue->async([weak, outcome = std::move(outcome), bytes, correlation] {
            if (auto self = weak.lock())
                self->deliverDecodedSysEx(outcome, bytes, correlation);
        });
    };
    const double delay = timings.sysExDecodeDelay;
    if (delay > 0) {
        // The decode still starts in arrival order: every message waits the same delay.
        mainQueue().asyncAfter(delay, [queue = reading.sysexDecodeQueue.get(), weak = weak_from_this(),
                                       deliver = std::move(deliver)]() mutable {
            if (weak.lock())
                queue->async(std::move(deliver));
        });
    } else {
        reading.sysexDecodeQueue->async(std::move(deliver));
    }
}

SysExDecodeOutcome EditorSession::decodeSysEx(const std::vector<uint8_t>& bytes)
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

void EditorSession::deliverDecodedSysEx(const SysExDecodeOutcome& outcome, const std::vector<uint8_t>& bytes,
                                        const ReceivedSysExCorrelation& correlation)
{
    reading.pendingSysExDecodeCount = std::max<int64_t>(reading.pendingSysExDecodeCount - 1, 0);
    if (outcome.message)
        dispatchMessage(*outcome.message, bytes.size(), correlation);
    else if (outcome.error)
        handleRejectedSysEx(*outcome.error, bytes, correlation);
}

bool EditorSession::inboundLaneIsBusy() const
{
    return transport->isReceivingSysEx() || transport->bufferedSysExByteCount() > 0 ||
           reading.pendingSysExDecodeCount > 0;
}

void EditorSession::handleChannelMessage(const std::vector<uint8_t>& bytes)
{
    if (commands.offlineMode || bytes.empty())
        return;
    const uint8_t status = bytes[0];
    const int channel = (status & 0x0F) + 1;
    if (channel != midiChannel()) {
        log(fmt::format("Ignored channel MIDI on channel {}; editor listens on {}", channel, midiChannel()));
        return;
    }

    if ((status & 0xF0) == 0xC0 && bytes.size() == 2) {
        const uint8_t program = bytes[1];
        std::optional<uint8_t> bank;
        std::string source;
        if (reading.incomingBankSelectLSB) {
            bank = reading.incomingBankSelectLSB;
            source = "Bank Select";
        } else if (identity_.devicePreset()) {
            bank = identity_.devicePreset()->bank;
            source = "the current preset";
        }
        if (!bank) {
            setReadStatus(fmt::format("PCM sent Program Change {}, but no Bank Select was received.", program));
            log(fmt::format("Received Program Change {} without a known bank", program));
            programSelection_.awaitReadback();
            programSelection_.follow(std::nullopt, fmt::format("program {}", program), false);
            return;
        }
        const std::string description =
            fmt::format("Program Change {:02X} {:02X}, bank {} from {}", status, program, *bank, source);
        programSelection_.frontPanelChanged(*bank, program, *bank, *bank == 5 || *bank == 6, std::nullopt,
                                            std::nullopt, description);
        return;
    }

    if ((status & 0xF0) == 0xB0 && bytes.size() == 3) {
        const uint8_t controller = bytes[1];
        const uint8_t value = bytes[2];
        if (controller == 32)
            reading.incomingBankSelectLSB = value;
        if (controller == adjustFeedbackCC() && consumeAdjustEcho(value))
            return;
        if (!followHardwareChanges() || mainQueue().now() < reading.ignoreHardwareFeedbackUntil ||
            controller != adjustFeedbackCC())
            return;
        if (const auto& current = effect()) {
            PCMEffect changed = *current;
            changed.adjust.lastValue = value;
            setEffect(changed);
            refreshDirtyState();
            refreshControlDisplays(PCMCustomControl::adjustID, value);
        }
        setReadStatus(fmt::format("Follow PCM · ADJUST received as CC{} = {}.", controller, value));
        log(fmt::format("Follow PCM · ADJUST CC{} = {}", controller, value));
    }
}

std::string EditorSession::hexText(std::span<const uint8_t> bytes)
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

std::string EditorSession::sysExEdgesText(std::span<const uint8_t> bytes)
{
    const size_t count = std::min<size_t>(bytes.size(), 16);
    return "first=" + hexText(bytes.first(count)) + ", last=" + hexText(bytes.last(count));
}

bool EditorSession::isLexiconMessage(std::span<const uint8_t> bytes, uint8_t messageID)
{
    return bytes.size() >= 5 && bytes[0] == 0xF0 && bytes[1] == PCM91SysEx::lexiconManufacturerID &&
           bytes[4] == messageID;
}

} // namespace ostrel
