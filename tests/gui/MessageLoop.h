#pragma once

#include <functional>

namespace ostrel::test {

// Runs the JUCE message loop on this (the message) thread until done() holds or `seconds` have
// passed; returns whether done() held.
bool runMessageLoopUntil(const std::function<bool()>& done, double seconds = 10.0);
// Runs the JUCE message loop for `seconds`.
void runMessageLoopFor(double seconds);

} // namespace ostrel::test
