/*
 * Pairs measured figures with their limits and writes the verdicts into a benchmark's label:
 * atMost and atLeast build the goals, and labelGoals joins their texts.
 */
#pragma once

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <initializer_list>
#include <string>

namespace ostrel::bench {

// A figure the user waits for and its goal, printed in the benchmark's label beside the counters:
// "renderFloorRatio 1.18 (goal ≤ 1.3, met)".
struct Goal {
    enum class Bound { atMost, atLeast };
    const char* counter;
    double value;
    Bound bound;
    double limit;

    // Both bounds are inclusive; a NaN value compares false and so is never met.
    bool met() const { return bound == Bound::atMost ? value <= limit : value >= limit; }
    std::string text() const
    {
        // The verdict uses the unrounded value: 1.304 against at most 1.3 prints "1.3 (goal ≤ 1.3,
        // not met)".
        return fmt::format("{} {:.3g} (goal {} {:.3g}, {})", counter, value, bound == Bound::atMost ? "≤" : "≥", limit,
                           met() ? "met" : "not met");
    }
};

// The goal keeps the pointer, not a copy, so the name must outlive it, as a literal does.
inline Goal atMost(const char* counter, double value, double limit)
{
    return {counter, value, Goal::Bound::atMost, limit};
}
inline Goal atLeast(const char* counter, double value, double limit)
{
    return {counter, value, Goal::Bound::atLeast, limit};
}

template <class Goals> void labelGoals(benchmark::State& state, const Goals& goals)
{
    std::string label;
    for (const auto& goal : goals)
        label += (label.empty() ? "" : " · ") + goal.text();
    state.SetLabel(label);
}
// A braced list cannot deduce the template's Goals, so this overload accepts it.
inline void labelGoals(benchmark::State& state, std::initializer_list<Goal> goals)
{
    // The explicit template argument selects the template; a plain call would choose this overload
    // again and recurse without end.
    labelGoals<std::initializer_list<Goal>>(state, goals);
}

} // namespace ostrel::bench
