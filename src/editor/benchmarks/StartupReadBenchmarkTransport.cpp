/*
 * Wraps a simulated transport so that a captured startup read can be fed in as if it had arrived
 * over MIDI. Selections and sends are forwarded to the wrapped transport, and what it reports back
 * is relayed to this object's own handlers. Captured input takes another path:
 * recordCapturedIngress updates the counters held here and calls the SysEx handler directly. State
 * changes are announced through sendWillChange before they happen.
 */
#include "editor/benchmarks/StartupReadBenchmarkTransport.h"

namespace ostrel {

std::shared_ptr<StartupReadBenchmarkTransport> StartupReadBenchmarkTransport::create(MainQueue& queue)
{
    // Relays are installed only after the shared pointer exists, because weak_from_this is empty
    // during construction and every relay would then silently do nothing.
    std::shared_ptr<StartupReadBenchmarkTransport> transport(new StartupReadBenchmarkTransport(queue));
    transport->installRelays();
    return transport;
}

StartupReadBenchmarkTransport::StartupReadBenchmarkTransport(MainQueue& queue)
    : base_(FakePCM91Transport::create(queue, true))
{
    // The replay publishes each captured batch itself; the simulated route must not do it twice.
    base_->publishesIngressTelemetryImmediately = false;
}

void StartupReadBenchmarkTransport::installRelays()
{
    // The wrapped transport belongs to this object and stores these callbacks, so a strong capture
    // would form a cycle that keeps both alive.
    std::weak_ptr<StartupReadBenchmarkTransport> weak = weak_from_this();
    base_->onSend = [weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock(); self && self->onSend)
            self->onSend(bytes);
    };
    base_->setOnSysEx([weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock(); self && self->onSysEx_) {
            // Calling a copy lets the handler replace or clear onSysEx_ while it runs without
            // destroying the function being executed.
            auto callback = self->onSysEx_;
            callback(bytes);
        }
    });
    base_->setOnChannelMessage([weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock(); self && self->onChannelMessage_) {
            auto callback = self->onChannelMessage_;
            callback(bytes);
        }
    });
}

void StartupReadBenchmarkTransport::recordCapturedIngress(int64_t rawByteCount, int64_t packetCount,
                                                          int64_t bufferedByteCount,
                                                          const std::optional<std::vector<uint8_t>>& completeMessage)
{
    sendWillChange();
    // Exact and published totals advance together for every batch, but message counts only on the
    // completing one. Batches of 100, 100 and 56 bytes add 256 raw bytes and one message.
    exactRawBytes_ += rawByteCount;
    exactPackets_ += packetCount;
    publishedRawBytes_ += rawByteCount;
    publishedPackets_ += packetCount;
    currentBufferedByteCount_ = bufferedByteCount;
    currentlyReceivingSysEx_ = true;
    if (!completeMessage)
        return; // the message is still under way; a later batch completes it
    ++exactSysExMessages_;
    ++publishedSysExMessages_;
    // This is the size of the whole message, not of the last batch, and it is stored before the
    // handler runs so that the handler sees the finished message.
    receivedByteCount_ = int64_t(completeMessage->size());
    receivedSysEx_ = *completeMessage;
    // As on a real route, the handler runs while the input still counts as receiving.
    if (onSysEx_) {
        auto callback = onSysEx_;
        callback(*completeMessage);
    }
    currentBufferedByteCount_ = 0;
    currentlyReceivingSysEx_ = false;
}

void StartupReadBenchmarkTransport::selectSource(const std::optional<std::string>& id)
{
    sendWillChange();
    base_->selectSource(id);
}

void StartupReadBenchmarkTransport::selectDestination(const std::optional<std::string>& id)
{
    sendWillChange();
    base_->selectDestination(id);
}

void StartupReadBenchmarkTransport::send(std::vector<uint8_t> message, MIDISendCompletion completion)
{
    sendWillChange();
    base_->send(std::move(message), std::move(completion));
}

void StartupReadBenchmarkTransport::sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                                                    MIDISendCompletion completion)
{
    // An unpublished scalar goes out without an announcement from here, so observers aren't
    // notified for each paced step.
    if (publishTelemetry)
        sendWillChange();
    base_->sendPacedScalar(std::move(message), publishTelemetry, std::move(completion));
}

void StartupReadBenchmarkTransport::sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                                                         MIDISendCompletion completion)
{
    sendWillChange();
    base_->sendProgramSelection(bank, program, channel, std::move(completion));
}

} // namespace ostrel
