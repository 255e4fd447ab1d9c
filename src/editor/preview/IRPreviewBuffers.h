#pragma once

#include "editor/preview/IRPreviewClip.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ostrel {

// Large sample buffers handed back by finished clips and taken again by the next render. Fresh
// memory of a preview's size costs a page fault every few kilobytes and zeroing by the system;
// whether the allocator returns it from its heap or as new pages depends on what else the process
// did, so without this a render's time varied by half with no change of its own. Thread-safe;
// holds a bounded amount, the rest goes back to the allocator.
namespace IRPreviewBuffers {

// A channel of `frames` zeros, in a kept buffer when one fits.
IRPreviewClip::Channel take(size_t frames);
// A channel of `frames` values left as the kept buffer had them, for a caller that writes every one:
// zeroing what is written over anyway costs a pass over the memory.
IRPreviewClip::Channel overwritten(size_t frames);
// A channel holding [first, last), in a kept buffer when one fits.
IRPreviewClip::Channel copyOf(const float* first, const float* last);
// Keeps the channel's memory for a later take().
void give(IRPreviewClip::Channel&& channel);
void give(std::vector<IRPreviewClip::Channel>&& channels);
// The clip, shared; its channels are kept for later renders when the last owner lets go.
std::shared_ptr<const IRPreviewClip> share(IRPreviewClip&& clip);

} // namespace IRPreviewBuffers

} // namespace ostrel
