#pragma once

#include "editor/session/snapshots/ScalarFades.h"

namespace ostrel {

// The link and the timings as a test sets them.
class FakeScalarFadesEditor : public ScalarFades::Editor {
public:
    MIDIOutputLinkKind kind = MIDIOutputLinkKind::wiredOrUSB;
    EditorSessionTimings sessionTimings;

    MIDIOutputLinkKind linkKind() const override { return kind; }
    const EditorSessionTimings& timings() const override { return sessionTimings; }
};

} // namespace ostrel
