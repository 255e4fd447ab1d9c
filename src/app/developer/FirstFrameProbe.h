#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace ostrel {

// The start benchmark's probe: a transparent point in a window's corner, drawn with the window's
// first frame. It prints the time from the launch the benchmark stamped (nanoseconds of the system
// clock) to that frame, "first frame N ms", and quits the program.
class FirstFrameProbe final : public juce::Component {
public:
    explicit FirstFrameProbe(int64_t launchedNanoseconds) : launched_(launchedNanoseconds)
    {
        setInterceptsMouseClicks(false, false);
        setOpaque(false);
        setSize(1, 1);
    }

    void paint(juce::Graphics&) override
    {
        if (drawn_)
            return;
        drawn_ = true;
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        std::printf("first frame %.1f ms\n", double(now - launched_) / 1e6);
        std::fflush(stdout);
        juce::MessageManager::callAsync([] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }

private:
    int64_t launched_;
    bool drawn_ = false;
};

} // namespace ostrel
