#pragma once

#include "editor/session/EditorSession.h"

namespace ostrel {

// The composed concerns of a session, for the tests of one concern inside the whole session and
// for the developer benchmarks: they arrange states the program only reaches through device
// replies, or time one concern's work. Nothing the program runs goes through here; the views use
// the session's view (EditorSessionViewAdapter).
struct EditorSessionPartsAccess {
    static EditorSessionParts& of(EditorSession& session) { return session.parts(); }
    static const EditorSessionParts& of(const EditorSession& session) { return session.parts(); }
};

inline EditorSessionParts& partsOf(EditorSession& session)
{
    return EditorSessionPartsAccess::of(session);
}

inline const EditorSessionParts& partsOf(const EditorSession& session)
{
    return EditorSessionPartsAccess::of(session);
}

} // namespace ostrel
