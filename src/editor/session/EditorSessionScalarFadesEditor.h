#pragma once

#include "editor/session/snapshots/ScalarFades.h"

namespace ostrel {

class EditorSession;

// The link and the timings as the scalar fades see them: the root owns one and hands it to the
// fades.
class EditorSessionScalarFadesEditor final : public ScalarFades::Editor {
public:
    explicit EditorSessionScalarFadesEditor(EditorSession& session) : session_(session) {}

    MIDIOutputLinkKind linkKind() const override;

private:
    EditorSession& session_;
};

} // namespace ostrel
