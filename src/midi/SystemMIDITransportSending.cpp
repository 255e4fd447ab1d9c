/*
 * Sends SysEx and channel messages to the selected destination, either through the BLE connector
 * or through the system's output port. The SysEx entry points share one path, which checks the
 * message and destination, starts the send and reports through the completion. Program selection
 * chains two channel messages with a pause between them. Completions may run before the call
 * returns, as they do when a check fails, so callers must be ready for that. Callbacks that can
 * outlive the transport hold it weakly.
 */
#include "midi/SystemMIDITransport.h"

#include <fmt/format.h>

namespace ostrel {

void SystemMIDITransport::send(std::vector<uint8_t> message, MIDISendCompletion completion)
{
    sendSysEx(std::move(message), true, std::move(completion));
}

// Adds no delay of its own. With publishTelemetry false a successful send leaves the status and
// last-sent fields alone, but a failure reported after the send has started still replaces the
// status text.
void SystemMIDITransport::sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                                          MIDISendCompletion completion)
{
    sendSysEx(std::move(message), publishTelemetry, std::move(completion));
}

namespace {
void finish(const MIDISendCompletion& completion, const MIDISendResult& result)
{
    if (completion)
        completion(result);
}
} // namespace

MIDITransportError SystemMIDITransport::missingDestinationError() const
{
    // If some online destination could have been chosen, the user has merely not selected one.
    // With automatic reconnect on, only an MD-BT01 counts, so other online ports lead to the
    // unreachable error instead.
    for (const auto& d : *destinations_)
        if (!d.isOffline && (!bleAutoReconnectEnabled_ || d.isYamahaMDBT01()))
            return MIDITransportError::destinationNotSelected();
    return unreachableError();
}

MIDITransportError SystemMIDITransport::unreachableError() const
{
    // An error from setting up takes precedence, since it explains why no destination can be
    // reached.
    if (creationError_)
        return *creationError_;
    return MIDITransportError::destinationUnavailable(bleAutoReconnectEnabled_, bluetoothUnavailableReason());
}

void SystemMIDITransport::sendSysEx(std::vector<uint8_t> message, bool publishStatus, MIDISendCompletion completion)
{
    if (message.empty())
        return finish(completion, MIDISendResult::failure(MIDITransportError::emptyMessage()));
    const auto* destination = findByID(destinations_, selectedDestinationID_, false);
    if (!destination)
        return finish(completion, MIDISendResult::failure(missingDestinationError()));

    const auto length = message.size();
    std::weak_ptr<SystemMIDITransport> weak = weak_from_this();
    // A transport that is gone when a send ends has no output any more.
    const auto gone = MIDISendResult::failure(unreachableError());

    if (destination->isDirectBluetooth) {
        if (publishStatus)
            statusText_ = fmt::format("Sending {}-byte SysEx directly over BLE\u2026", length);
        if (!bleConnector_)
            return finish(completion, gone);
        // The message itself is moved into the connector, so the callback needs its own copy to
        // record what was sent.
        auto sent = message;
        bleConnector_->sendDirect(std::move(message), [weak, publishStatus, completion, gone,
                                                       sent = std::move(sent)](const MIDISendResult& result) {
            auto self = weak.lock();
            if (!self)
                return finish(completion, gone);
            // Failures are shown even when publishStatus is false; only progress and success are
            // kept quiet.
            if (result.failed()) {
                self->statusText_ = result.errorDescription();
            } else if (publishStatus) {
                self->lastSentByteCount_ = int64_t(sent.size());
                self->lastSentSysEx_ = sent;
                self->statusText_ = fmt::format("Sent {}-byte SysEx directly over BLE", sent.size());
            }
            finish(completion, result);
        });
        return;
    }

    // The system cannot say when the last byte left the wire: a DIN or USB link is done no
    // earlier than 31,250 baud allows, so watchdogs and fade pacing measure real wire time.
    const Seconds started = queue_.now();
    // MIDI's serial frames take ten bits a byte, so 31,250 baud carries 3,125 bytes a second and a
    // 1,000-byte dump takes 0.32 s. Other link kinds get no added wait.
    const Seconds wireTime = linkKind(*destination) == MIDIOutputLinkKind::wiredOrUSB
                                 ? wiredSecondsPerByte * double(length)
                                 : 0.0;
    // Held by address so that the completion can still be queued after the transport has gone; the
    // queue must outlive pending sends.
    MainQueue* queue = &queue_;
    // Shared, so that copying the nested callbacks does not copy a long dump each time.
    auto sent = std::make_shared<std::vector<uint8_t>>(message);
    auto done = [queue, weak, publishStatus, completion, gone, sent, started, wireTime](MidiStatus status) {
        // The send result is handled on the queue, whichever thread reports it, because the code
        // below writes transport state.
        queue->async([=] {
            auto self = weak.lock();
            if (status) {
                if (!self)
                    return finish(completion, gone);
                // Accepted but not written: never reported as sent.
                auto error = MIDITransportError::osStatus("SysEx send", status->code, status->description);
                self->statusText_ = error.what();
                return finish(completion, MIDISendResult::failure(error));
            }
            // The transport is locked again here because the wait for the wire may outlast it. The
            // completion runs either way; only the last-sent fields and status need a live
            // transport.
            auto succeed = [weak, publishStatus, completion, sent] {
                if (auto transport = weak.lock(); transport && publishStatus) {
                    transport->lastSentByteCount_ = int64_t(sent->size());
                    transport->lastSentSysEx_ = *sent;
                    transport->statusText_ = fmt::format("Sent {}-byte SysEx", sent->size());
                }
                finish(completion, {});
            };
            // Time already spent counts towards the wire time: with 0.32 s needed and the result
            // handled at 0.05 s, success is reported 0.27 s later. If the time is used up, it is
            // reported at once.
            const Seconds remaining = started + wireTime - queue->now();
            if (remaining > 0)
                queue->asyncAfter(remaining, succeed);
            else
                succeed();
        });
    };
    if (!outputPortReady_)
        return finish(completion, gone);
    if (auto refused = system_->sendSysEx(destination->reference, std::move(message), std::move(done)))
        return finish(completion, MIDISendResult::failure(
                                      MIDITransportError::osStatus("SysEx send", refused->code, refused->description)));
    // Set only once the system has accepted the message, so a refusal leaves the earlier status in
    // place.
    if (publishStatus)
        statusText_ = fmt::format("Sending {}-byte SysEx\u2026", length);
}

void SystemMIDITransport::sendChannelMessage(std::vector<uint8_t> bytes, MIDISendCompletion completion)
{
    if (bytes.empty())
        return finish(completion, MIDISendResult::failure(MIDITransportError::emptyMessage()));
    const auto* destination = findByID(destinations_, selectedDestinationID_, false);
    if (!destination)
        return finish(completion, MIDISendResult::failure(missingDestinationError()));
    if (destination->isDirectBluetooth) {
        if (!bleConnector_)
            return finish(completion,
                          MIDISendResult::failure(unreachableError()));
        std::weak_ptr<SystemMIDITransport> weak = weak_from_this();
        bleConnector_->sendDirect(std::move(bytes), [weak, completion](const MIDISendResult& result) {
            // Success is not announced here; a caller such as sendProgramSelection writes its own
            // status for the whole sequence.
            if (auto self = weak.lock(); self && result.failed())
                self->statusText_ = result.errorDescription();
            finish(completion, result);
        });
        return;
    }
    if (!outputPortReady_)
        return finish(completion,
                      MIDISendResult::failure(unreachableError()));
    if (auto error = system_->sendNow(destination->reference, bytes))
        return finish(completion, MIDISendResult::failure(MIDITransportError::osStatus(
                                      "MIDI channel message send", error->code, error->description)));
    // Unlike SysEx, these few bytes get no wire-time wait: success means that the system took
    // them.
    finish(completion, {});
}

void SystemMIDITransport::sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                                               MIDISendCompletion completion)
{
    if (channel < 1 || channel > 16 || bank > 127 || program > 127)
        return finish(completion, MIDISendResult::failure(MIDITransportError::invalidChannelMessage()));
    // Channels are 1 to 16 for callers and 0 to 15 on the wire. Channel 10, bank 5, program 12
    // gives B9 20 05 and then C9 0C, where controller 0x20 is the low byte of Bank Select.
    const auto c = uint8_t(channel - 1);
    std::vector<uint8_t> bankSelect{uint8_t(0xB0 + c), 0x20, bank};
    std::vector<uint8_t> programChange{uint8_t(0xC0 + c), program};
    std::weak_ptr<SystemMIDITransport> weak = weak_from_this();
    MainQueue* queue = &queue_;
    const auto gone = MIDISendResult::failure(unreachableError());
    sendChannelMessage(bankSelect, [=](const MIDISendResult& selected) {
        // Without its bank the program number could load a sound from whichever bank was active,
        // so the Program Change is not sent.
        if (selected.failed())
            return finish(completion, selected);
        // The device needs a moment after Bank Select before it takes the Program Change.
        queue->asyncAfter(programChangeDelay, [=] {
            auto self = weak.lock();
            if (!self)
                return finish(completion, gone);
            self->sendChannelMessage(programChange, [=](const MIDISendResult& changed) {
                // Both messages are recorded as one only after the second has succeeded. Channel
                // 1, bank 2, program 5 leaves B0 20 02 C0 05 as the last sent bytes.
                if (auto transport = weak.lock(); transport && changed.succeeded()) {
                    auto both = bankSelect;
                    both.insert(both.end(), programChange.begin(), programChange.end());
                    transport->lastSentChannelMessages_ = both;
                    transport->statusText_ =
                        fmt::format("Loaded MIDI bank {}, program {}, channel {}", bank, program, channel);
                }
                finish(completion, changed);
            });
        });
    });
}

} // namespace ostrel
