#pragma once

#include <cstddef>
#include <future>

namespace ostrel {

// Runs `work(0)` … `work(count - 1)`; a long stereo clip does its two sides on two threads, since
// each side's pass is bound by touching memory or by its own transform, not shared with the other.
template <class Work> void forEachChannel(size_t count, size_t length, const Work& work)
{
    constexpr size_t worthAThread = size_t(1) << 18;
    if (count == 2 && length >= worthAThread) {
        auto second = std::async(std::launch::async, [&work] { work(size_t(1)); });
        try {
            work(size_t(0));
        } catch (...) {
            second.wait();
            throw;
        }
        second.get();
        return;
    }
    for (size_t c = 0; c < count; ++c)
        work(c);
}

} // namespace ostrel
