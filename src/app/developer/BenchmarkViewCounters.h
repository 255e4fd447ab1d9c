#pragma once

#include "editor/benchmarks/ResizeTrafficBenchmarkReport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace ostrel {

// How often the probed views of one window are drawn and laid out: the root view, the connection
// chrome, the Soft Row grid, the Soft Row cards together, the Library and the Device page. A view
// is probed once it is found in the window (pages and cards come and go, so `probe` runs again
// after each change); a kind never found reads "n/a". A view that draws from its own cached image
// is not probed. Main thread only.
class BenchmarkViewCounters final {
public:
    explicit BenchmarkViewCounters(juce::Component& window);
    ~BenchmarkViewCounters();
    BenchmarkViewCounters(const BenchmarkViewCounters&) = delete;
    BenchmarkViewCounters& operator=(const BenchmarkViewCounters&) = delete;

    // Finds the probed views the window holds now and counts them from here on.
    void probe();
    // Starts every count again from zero; the views stay probed.
    void reset();
    ResizeTrafficBenchmark::Counts draws() const;
    ResizeTrafficBenchmark::Counts layouts() const;

    enum Kind { contentView, topBar, softRowGrid, softRowCard, library, device, kindCount };

private:
    struct Tally {
        std::array<int, kindCount> draws{}, layouts{};
        std::array<bool, kindCount> probed{};
    };
    class Probe;
    void probe(juce::Component& view);
    ResizeTrafficBenchmark::Counts counts(const std::array<int, kindCount>& values) const;

    juce::Component& window_;
    std::shared_ptr<Tally> tally_ = std::make_shared<Tally>();
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, Probe*>> probed_;
};

} // namespace ostrel
