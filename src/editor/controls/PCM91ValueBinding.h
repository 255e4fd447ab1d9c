#pragma once

#include <functional>

namespace ostrel {

// A two-way binding to a number that a control reads and writes: whoever holds the value decides
// where it lives.
struct PCM91ValueBinding {
    std::function<double()> get;
    std::function<void(double)> set;

    bool isComplete() const { return get && set; }
};

} // namespace ostrel
