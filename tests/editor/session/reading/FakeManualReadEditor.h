#pragma once

#include "editor/session/reading/ManualRead.h"

namespace ostrel {

// Offline mode, the device's program and the Library load around Read PCM, as a test sets them.
class FakeManualReadEditor : public ManualRead::Editor {
public:
    bool offline = false;
    std::optional<PCMLibraryPreset> playing;
    int libraryLoadsDropped = 0;

    bool offlineMode() const override { return offline; }
    const std::optional<PCMLibraryPreset>& devicePreset() const override { return playing; }
    void dropPendingLibraryLoad() override { ++libraryLoadsDropped; }
};

} // namespace ostrel
