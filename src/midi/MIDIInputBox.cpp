/*
 * Counts raw input under a lock on the calling thread, then decodes it on a serial queue and
 * passes each batch to the consumer. Each delivery is stamped with the source generation and the
 * byte total at that moment, and the queued work uses these stamps to tell stale input from
 * current. Each enqueue also opens a pending handoff, which is closed here if the batch is dropped
 * and otherwise by finishMainHandoff().
 */
#include "midi/MIDIInputBox.h"

#include <algorithm>
#include <mutex>

namespace ostrel {

// Kept apart from the box so that queued work can hold it weakly. A batch being decoded holds a
// strong reference, so this state lasts until that batch ends even if the box is destroyed
// meanwhile.
struct MIDIInputBox::Core {
    // handoffLock guards exactly these five; each hold is a few loads and stores.
    mutable std::mutex handoffLock;
    int64_t pendingMainHandoffCount = 0;
    int64_t exactRawByteCount = 0;
    int64_t exactPacketCount = 0;
    int64_t exactSysExMessageCount = 0;
    uint64_t sourceGeneration = 0;

    // Touched only on the queue.
    MIDIInputStreamDecoder decoder;
    uint64_t decoderSourceGeneration = 0;
    int64_t rawByteCountSeenByDecoder = 0; // exactRawByteCount as of the last batch taken
    BatchConsumer onBatch;

    void finishHandoff()
    {
        std::lock_guard lock(handoffLock);
        // Stops at zero, so a surplus release cannot make the count negative.
        pendingMainHandoffCount = std::max<int64_t>(0, pendingMainHandoffCount - 1);
    }
};

MIDIInputBox::MIDIInputBox(std::shared_ptr<SerialQueue> queue)
    : core_(std::make_shared<Core>()),
      queue_(queue ? std::move(queue) : std::make_shared<ThreadSerialQueue>(queueLabel))
{
}

MIDIInputBox::~MIDIInputBox()
{
    // Work still queued finds the box gone and does nothing.
    core_.reset();
    queue_.reset();
}

void MIDIInputBox::setOnBatch(BatchConsumer consumer)
{
    core_->onBatch = std::move(consumer);
}

void MIDIInputBox::enqueue(std::vector<uint8_t> bytes, int64_t packetCount)
{
    uint64_t generation = 0;
    int64_t through = 0;
    {
        std::lock_guard lock(core_->handoffLock);
        core_->exactRawByteCount += int64_t(bytes.size());
        core_->exactPacketCount += packetCount;
        core_->pendingMainHandoffCount += 1;
        generation = core_->sourceGeneration;
        // Taken under the same lock as the addition, so the total includes this delivery: 100
        // bytes before and 20 now give 120.
        through = core_->exactRawByteCount;
    }
    std::weak_ptr<Core> weak = core_;
    queue_->async([weak, bytes = std::move(bytes), packetCount, generation, through]() mutable {
        if (auto core = weak.lock())
            decodeBatch(*core, std::move(bytes), packetCount, generation, through);
    });
}

void MIDIInputBox::decodeBatch(Core& core, std::vector<uint8_t> bytes, int64_t packetCount, uint64_t generation,
                               int64_t rawByteCountThrough)
{
    // Updated before the generation check, because stale bytes are in the exact total too and
    // discardPartialSysEx() compares against that total.
    core.rawByteCountSeenByDecoder = rawByteCountThrough;
    {
        std::unique_lock lock(core.handoffLock);
        if (core.sourceGeneration != generation) {
            // finishHandoff() takes the same non-recursive mutex, so holding it here would
            // deadlock.
            lock.unlock();
            core.finishHandoff(); // counted, never decoded
            return;
        }
    }
    // The decoder belongs to the queue, so a new generation resets it here, at its first batch,
    // and not in raiseSourceGeneration(). Otherwise a half message of the old source could join
    // bytes of the new one.
    if (core.decoderSourceGeneration != generation) {
        core.decoder.reset();
        core.decoderSourceGeneration = generation;
    }
    Batch batch;
    batch.rawByteCount = int64_t(bytes.size());
    batch.packetCount = packetCount;
    for (uint8_t byte : bytes)
        core.decoder.append(byte, batch.messages);
    const auto sysExCount = std::count_if(batch.messages.begin(), batch.messages.end(),
                                          [](const auto& m) { return !m.empty() && m.front() == 0xF0; });
    if (sysExCount > 0) {
        std::lock_guard lock(core.handoffLock);
        core.exactSysExMessageCount += sysExCount;
    }
    batch.bufferedSysExByteCount = int64_t(core.decoder.sysEx.bufferedByteCount());
    batch.isReceivingSysEx = core.decoder.sysEx.isReceiving();
    batch.countsPendingHandoff = true;
    // The generation can rise after the check above, so the consumer needs this stamp to recognise
    // a batch that went stale on the way.
    batch.sourceGeneration = generation;
    if (core.onBatch)
        core.onBatch(std::move(batch));
    else
        core.finishHandoff();
}

void MIDIInputBox::discardPartialSysEx(int64_t rawByteCount)
{
    const uint64_t generation = sourceGeneration();
    std::weak_ptr<Core> weak = core_;
    // Queued behind every byte enqueued so far: when it runs, the decoder has taken exactly those.
    queue_->async([weak, rawByteCount, generation] {
        auto core = weak.lock();
        // If the caller saw 120 bytes and 3 more were decoded before this runs, 123 differs from
        // 120 and the partial message stays. A generation the decoder has not reached yet needs no
        // reset here, since its first batch brings one.
        if (!core || core->rawByteCountSeenByDecoder != rawByteCount || core->decoderSourceGeneration != generation)
            return;
        core->decoder.reset();
    });
}

void MIDIInputBox::finishMainHandoff()
{
    core_->finishHandoff();
}

uint64_t MIDIInputBox::raiseSourceGeneration()
{
    std::lock_guard lock(core_->handoffLock);
    // Only the number changes; queued batches find out when they compare their own stamp.
    return ++core_->sourceGeneration;
}

uint64_t MIDIInputBox::sourceGeneration() const
{
    std::lock_guard lock(core_->handoffLock);
    return core_->sourceGeneration;
}

int64_t MIDIInputBox::exactRawByteCount() const
{
    std::lock_guard lock(core_->handoffLock);
    return core_->exactRawByteCount;
}

int64_t MIDIInputBox::exactPacketCount() const
{
    std::lock_guard lock(core_->handoffLock);
    return core_->exactPacketCount;
}

int64_t MIDIInputBox::exactSysExMessageCount() const
{
    std::lock_guard lock(core_->handoffLock);
    return core_->exactSysExMessageCount;
}

int64_t MIDIInputBox::pendingMainHandoffCount() const
{
    std::lock_guard lock(core_->handoffLock);
    return core_->pendingMainHandoffCount;
}

} // namespace ostrel
