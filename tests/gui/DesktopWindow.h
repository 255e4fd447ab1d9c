#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::test {

// The first window of type `T` on the desktop (an alert, a file panel), or none.
template <typename T> T* desktopWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<T*>(desktop.getComponent(i)))
            return window;
    return nullptr;
}

} // namespace ostrel::test
