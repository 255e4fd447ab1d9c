#pragma once

#include "midi/MIDIInputStreamDecoder.h"
#include "platform/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// Carries the raw input of the selected source to the main thread as complete messages. Bytes
// are counted at once on the thread that delivers them, decoded on the box's own serial queue,
// and handed on in one batch per delivery. Raising the source generation makes everything of the
// old source, queued or already decoded, stale.
class MIDIInputBox {
public:
    static constexpr const char* queueLabel = "com.cantorel.midi.input";

    struct Batch {
        int64_t rawByteCount = 0;
        int64_t packetCount = 0;
        int64_t bufferedSysExByteCount = 0;
        bool isReceivingSysEx = false;
        std::vector<std::vector<uint8_t>> messages; // SysEx (first byte F0) and channel messages
        bool countsPendingHandoff = true;           // release it exactly once with finishMainHandoff()
        uint64_t sourceGeneration = 0;
    };
    using BatchConsumer = std::function<void(Batch)>;

    // Without a queue the box decodes on a worker thread of its own.
    explicit MIDIInputBox(std::shared_ptr<SerialQueue> queue = nullptr);
    ~MIDIInputBox();
    MIDIInputBox(const MIDIInputBox&) = delete;
    MIDIInputBox& operator=(const MIDIInputBox&) = delete;

    // Set once, before any input can arrive; called on the box's queue.
    void setOnBatch(BatchConsumer consumer);

    // Any thread. Every call makes one batch, also an empty one.
    void enqueue(std::vector<uint8_t> bytes, int64_t packetCount);

    // Drops the partial SysEx message the decoder holds, on the box's queue, provided the input
    // is still where the caller judged it dead: `rawByteCount` bytes (exactRawByteCount() then),
    // from the same source. A message that went on meanwhile is kept.
    void discardPartialSysEx(int64_t rawByteCount);

    // A consumer is done with a batch (delivered or dropped).
    void finishMainHandoff();
    // A new source (or a fresh start of the same one): input of older generations is dropped.
    uint64_t raiseSourceGeneration();
    uint64_t sourceGeneration() const;
    bool isCurrent(uint64_t generation) const { return sourceGeneration() == generation; }

    int64_t exactRawByteCount() const;
    int64_t exactPacketCount() const;
    int64_t exactSysExMessageCount() const;
    int64_t pendingMainHandoffCount() const;

private:
    struct Core;
    static void decodeBatch(Core& core, std::vector<uint8_t> bytes, int64_t packetCount, uint64_t generation,
                            int64_t rawByteCountThrough);

    std::shared_ptr<Core> core_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace ostrel
