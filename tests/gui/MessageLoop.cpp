/*
 * Waits by alternating condition checks with 2 ms slices of event dispatch.
 */
#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <chrono>

namespace ostrel::test {

bool runMessageLoopUntil(const std::function<bool()>& done, double seconds)
{
    // Counting in double lets an infinite `seconds` mean no deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Checked after done(), so zero seconds can still succeed.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}

void runMessageLoopFor(double seconds)
{
    runMessageLoopUntil([] { return false; }, seconds);
}

} // namespace ostrel::test
