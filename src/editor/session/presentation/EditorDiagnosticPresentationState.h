#pragma once

#include "platform/Published.h"

#include <cstdint>

namespace ostrel {

// Raised by one per publication of the event log; only the log views observe it.
class EditorDiagnosticPresentationState : public ObservableObject {
public:
    Published<uint64_t> revision{this, 0};

    // One more, wrapping to 0 after the largest value.
    void raiseRevision() { revision = revision.get() + 1; }
};

} // namespace ostrel
