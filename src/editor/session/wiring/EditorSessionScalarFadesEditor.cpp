/*
 * Answers the fades' question from the transport's selected destination, asked afresh on each
 * call.
 */
#include "editor/session/wiring/EditorSessionScalarFadesEditor.h"

#include "editor/session/EditorSession.h"

namespace ostrel {

MIDIOutputLinkKind EditorSessionScalarFadesEditor::linkKind() const
{
    return session_.transport().selectedDestinationLinkKind();
}

} // namespace ostrel
