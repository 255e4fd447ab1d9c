#pragma once

#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

// The link and the timings as a test sets them.
class FakeScalarFadesEditor : public ScalarFades::Editor {
public:
    MIDIOutputLinkKind kind = MIDIOutputLinkKind::wiredOrUSB;

    MIDIOutputLinkKind linkKind() const override { return kind; }
};

} // namespace ostrel
