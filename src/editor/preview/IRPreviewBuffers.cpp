#include "editor/preview/IRPreviewBuffers.h"

#include <algorithm>
#include <mutex>

namespace ostrel::IRPreviewBuffers {

namespace {

using Channel = IRPreviewClip::Channel;

// Below this a buffer comes from the allocator's own free lists anyway.
constexpr size_t smallestKept = size_t(1) << 16; // floats
// Enough for the buffers of two of the longest previews (sample, response, wet and output, both
// sides each): no more than the renders had in use just before.
constexpr size_t mostKept = size_t(24) << 20; // floats
// A buffer more than this much larger than asked for is left for a larger request.
constexpr size_t wasteAllowed = 2;

struct Kept {
    std::mutex mutex;
    std::vector<Channel> buffers;
    size_t floats = 0;
};

Kept& kept()
{
    static Kept instance; // outlives every clip: clips die on threads that end before exit
    return instance;
}

// The smallest kept buffer that holds `frames` without wasting much, as it was given back; else an
// empty channel.
Channel fitting(size_t frames)
{
    if (frames < smallestKept)
        return {};
    auto& pool = kept();
    const std::lock_guard lock(pool.mutex);
    auto best = pool.buffers.end();
    for (auto it = pool.buffers.begin(); it != pool.buffers.end(); ++it)
        if (it->capacity() >= frames && it->capacity() <= frames * wasteAllowed &&
            (best == pool.buffers.end() || it->capacity() < best->capacity()))
            best = it;
    if (best == pool.buffers.end())
        return {};
    Channel channel = std::move(*best);
    pool.buffers.erase(best);
    pool.floats -= channel.capacity();
    return channel;
}

} // namespace

Channel take(size_t frames)
{
    Channel channel = fitting(frames);
    channel.clear();
    channel.resize(frames, 0.0f);
    return channel;
}

Channel overwritten(size_t frames)
{
    Channel channel = fitting(frames);
    channel.resize(frames); // only what the old contents did not reach is zeroed
    return channel;
}

Channel copyOf(const float* first, const float* last)
{
    Channel channel = fitting(size_t(last - first));
    channel.assign(first, last);
    return channel;
}

void give(Channel&& channel)
{
    const size_t capacity = channel.capacity();
    if (capacity < smallestKept)
        return;
    auto& pool = kept();
    const std::lock_guard lock(pool.mutex);
    // The oldest go first when the newest would not fit.
    while (!pool.buffers.empty() && pool.floats + capacity > mostKept) {
        pool.floats -= pool.buffers.front().capacity();
        pool.buffers.erase(pool.buffers.begin());
    }
    if (capacity > mostKept)
        return;
    pool.floats += capacity;
    pool.buffers.push_back(std::move(channel));
}

void give(std::vector<Channel>&& channels)
{
    for (auto& channel : channels)
        give(std::move(channel));
    channels.clear();
}

std::shared_ptr<const IRPreviewClip> share(IRPreviewClip&& clip)
{
    return std::shared_ptr<const IRPreviewClip>(new IRPreviewClip(std::move(clip)), [](IRPreviewClip* done) {
        give(std::move(done->channels));
        delete done;
    });
}

} // namespace ostrel::IRPreviewBuffers
