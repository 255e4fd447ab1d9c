#pragma once

#include "SessionReach.h"
#include "editor/session/core/PCMLibraryPreset.h"

#include <functional>

namespace ostrel::sessiontest {

// The Library load waiting for the device's Current Edit Buffer, as the session tests of the other
// concerns set it up. Its calls reach the Library in PresetLoadsOf.cpp, so a change to the
// Library's classes rebuilds that file and the Library's own tests, not the tests of every concern.
class PresetLoadsOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    // The Library loaded `preset` and waits for the buffer the device sends for it.
    void awaitBuffer(const PCMLibraryPreset& preset, std::function<void()> completion);
    void dropAwaitedBuffer();
};

} // namespace ostrel::sessiontest
