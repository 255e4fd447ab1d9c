#pragma once

#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The link and the timings as the scalar fades see them: the root owns one and hands it to the
// fades.
class EditorSessionScalarFadesEditor final : public ScalarFades::Editor {
public:
    EditorSessionScalarFadesEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    MIDIOutputLinkKind linkKind() const override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
