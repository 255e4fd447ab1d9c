#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/ManualRead.h"

namespace ostrel {

// Offline mode, the device's program and the Library load around Read PCM, as a test sets them.
class FakeManualReadEditor : public ManualRead::Editor, public FakeDeviceLink {
public:
    int libraryLoadsDropped = 0;

    void dropPendingLibraryLoad() override { ++libraryLoadsDropped; }
};

} // namespace ostrel
