#pragma once

#include "platform/Published.h"

#include <cstdint>

namespace ostrel {

// Raised by one whenever the session's parameter display texts change; views then re-read them.
class EditorParameterDisplayState : public ObservableObject {
public:
    Published<int64_t> revision{this, 0};

    // One more, wrapping at the largest value.
    void raiseRevision() { revision = int64_t(uint64_t(revision.get()) + 1); }
};

} // namespace ostrel
