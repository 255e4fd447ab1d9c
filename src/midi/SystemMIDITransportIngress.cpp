/*
 * Takes decoded MIDI batches onto the transport and gives up on a SysEx message that stopped
 * arriving. A batch first updates the receive state and running totals, then its messages go to
 * the callbacks, and SysEx goes on to the verifier. The generation stamped on the batch is checked
 * again around the callbacks, since they can change the source. The stall check relies on the
 * arrival time and buffered count that batch delivery leaves behind.
 */
#include "midi/SystemMIDITransport.h"

#include <fmt/format.h>

namespace ostrel {

namespace {
// The channel nibble is masked off and not shown: B3 07 64 reads as CC7 = 100. A message too short
// for its kind falls through to the byte count.
std::string channelMessageText(const std::vector<uint8_t>& m)
{
    const uint8_t kind = m.empty() ? 0 : (m[0] & 0xF0);
    if (m.size() >= 3 && kind == 0xB0)
        return fmt::format("Received MIDI CC{} = {}", m[1], m[2]);
    if (m.size() >= 2 && kind == 0xC0)
        return fmt::format("Received MIDI Program Change {}", m[1]);
    return fmt::format("Received {}-byte channel MIDI", m.size());
}
} // namespace

void SystemMIDITransport::deliverInputBatch(MIDIInputBox::Batch batch, const std::weak_ptr<SystemMIDITransport>& weakSelf,
                                            const std::weak_ptr<MIDIInputBox>& weakBox)
{
    auto box = weakBox.lock();
    // Released exactly once, however the delivery ends.
    struct Handoff {
        // The raw pointer stays valid because the shared pointer it comes from is declared earlier
        // and so destroyed later.
        MIDIInputBox* box;
        bool counted;
        ~Handoff()
        {
            if (box && counted)
                box->finishMainHandoff();
        }
    } handoff{box.get(), batch.countsPendingHandoff};

    auto self = weakSelf.lock();
    if (!self || !box)
        return;
    const uint64_t generation = batch.sourceGeneration;
    if (!box->isCurrent(generation))
        return; // decoded from a source that has since been replaced or reset

    self->bufferedSysExByteCount_ = batch.bufferedSysExByteCount;
    // Stays true while complete messages wait in this batch; the end of the function lowers it to
    // what the batch left unfinished.
    self->mainActorIsReceivingSysEx_ = batch.isReceivingSysEx || !batch.messages.empty();
    if (batch.rawByteCount > 0)
        self->lastInputAt_ = self->queue_.now();
    self->pendingActivityBytes_ += batch.rawByteCount;
    self->pendingActivityPackets_ += batch.packetCount;

    // While a dump streams in, the totals move at most about ten times a second.
    const Seconds now = self->queue_.now();
    // Bytes held back 0.04 s after a publication are added together with those of a batch at 0.12
    // s. A batch that ends outside a SysEx message publishes at once.
    if (!batch.isReceivingSysEx || now - self->lastActivityPublication_ >= 0.1) {
        const int64_t published = self->pendingActivityBytes_;
        self->lastActivityPublication_ = now;
        self->totalRawBytesReceived_ = *self->totalRawBytesReceived_ + self->pendingActivityBytes_;
        self->totalPacketsReceived_ = *self->totalPacketsReceived_ + self->pendingActivityPackets_;
        self->pendingActivityBytes_ = 0;
        self->pendingActivityPackets_ = 0;
        if (batch.isReceivingSysEx)
            self->statusText_ =
                fmt::format("Receiving SysEx\u2026 {} bytes buffered", batch.bufferedSysExByteCount);
        else if (published > 0)
            self->statusText_ = fmt::format("MIDI input active \u00B7 {} raw bytes", published);
    }

    for (const auto& message : batch.messages) {
        // A callback may have switched the source: the rest of the old batch is not delivered.
        if (!box->isCurrent(generation))
            return;
        self->lastReceivedByteCount_ = int64_t(message.size());
        if (message.empty() || message.front() != 0xF0) {
            self->lastReceivedChannelMessage_ = message;
            self->statusText_ = channelMessageText(message);
            // The local copy lets the handler replace onChannelMessage_ while it runs.
            if (auto callback = self->onChannelMessage_)
                callback(message);
            continue;
        }
        self->lastReceivedSysEx_ = message;
        self->totalSysExMessagesReceived_ = *self->totalSysExMessagesReceived_ + 1;
        self->statusText_ = fmt::format("Received {}-byte SysEx", message.size());
        if (auto callback = self->onSysEx_)
            callback(message);
        // onSysEx_ may have switched sources, and the verifier must not take a reply from the old
        // one.
        if (!box->isCurrent(generation))
            return;
        self->verifier().receive(message);
    }
    if (!box->isCurrent(generation))
        return; // the new source's reset receive state stands
    self->bufferedSysExByteCount_ = batch.bufferedSysExByteCount;
    self->mainActorIsReceivingSysEx_ = batch.isReceivingSysEx;
}

int64_t SystemMIDITransport::discardStalledSysEx(double silence)
{
    // Bytes still on their way to the main thread may be the message's next ones.
    const int64_t seen = inputBox_->exactRawByteCount();
    // With a silence of 2.0 and the last input at 10.0, a call at 11.5 returns 0 and one at 12.0
    // drops the message.
    if (!mainActorIsReceivingSysEx_ || inputBox_->pendingMainHandoffCount() > 0 ||
        queue_.now() - lastInputAt_ < silence)
        return 0;
    const int64_t dropped = bufferedSysExByteCount_;
    inputBox_->discardPartialSysEx(seen);
    bufferedSysExByteCount_ = 0;
    mainActorIsReceivingSysEx_ = false;
    statusText_ = fmt::format("Dropped an unfinished {}-byte SysEx message", dropped);
    return dropped;
}

} // namespace ostrel
