#pragma once

#include <functional>
#include <limits>

namespace ostrel::test {

// Runs the JUCE message loop on this (the message) thread until done() holds or `seconds` have
// passed; returns whether done() held.
bool runMessageLoopUntil(const std::function<bool()>& done, double seconds = 10.0);
// The deadline of a wait for work that ends by itself, done or failed on one of its own time-outs:
// the wait ends with it, however slow the build; only the test's time-out stops a program that hangs.
constexpr double untilTheWorkEnds = std::numeric_limits<double>::infinity();
// Runs the JUCE message loop for `seconds`.
void runMessageLoopFor(double seconds);

} // namespace ostrel::test
